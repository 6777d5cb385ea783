/*
 * The shared dialog base, holding a reference to the language texts it is given. It falls back to
 * a single static NoTexts object when a dialog is built before any language exists. Its helpers
 * turn keys into QString or std::string, fix the caption bar flags, place and run the dialog
 * modally, and send F1 and Esc to OnHelp and to the virtual OnEscape before QDialog sees them.
 */
#include "common/templatedialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "common/langstore.h"
#include "common/telluser.h"
#include "common/texts.h"
#include "platform/qt/fonts.h"

namespace common {
namespace {

// It answers every key with LangStore::missingText, and its name tables are default-constructed.
class NoTexts final : public Texts {
public:
    std::string GetLangText(std::string_view key) const override { return LangStore::missingText(key); }
    const NameTables& names() const override { return names_; }

private:
    NameTables names_;
};

// A single static instance, so the texts_ reference held by a dialog built with the one-argument
// constructor never dangles.
const NoTexts noTexts;

}  // namespace

TemplateDialog::TemplateDialog(const char* objectName, QWidget* parent)
    : TemplateDialog(noTexts, objectName, parent) {}

TemplateDialog::TemplateDialog(const Texts& texts, const char* objectName, QWidget* parent)
    : QDialog(parent), texts_(texts) {
    setObjectName(QLatin1String(objectName));
    // Set before the controls exist, so that each inherits it; the layouts of the templates are
    // measured in dialog units of this font.
    setFont(platform::fontFromDescription("8.MS Sans Serif"));
}

QString TemplateDialog::langText(std::string_view key) const {
    return QString::fromStdString(texts_.GetLangText(key));
}

std::string TemplateDialog::langString(std::string_view key) const {
    return texts_.GetLangText(key);
}

void TemplateDialog::useCaptionBar(bool closeBox) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox) flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
}

void TemplateDialog::setTextWithin(QLineEdit* box, int limit, const std::string& text) {
    const QString value = QString::fromStdString(text);
    // With limit 20 and a 25-unit text the box takes 25, so setText does not cut the program's
    // text, and the user can type no further.
    box->setMaxLength(std::max(limit, static_cast<int>(value.size())));
    box->setText(value);
}

int TemplateDialog::runModal(QWidget* owner) {
    setWindowModality(Qt::ApplicationModal);
    // This moves the dialog so that its own centre, taken from its current size, lands on the
    // owner's centre in screen coordinates.
    if (owner) move(owner->mapToGlobal(owner->rect().center()) - rect().center());
    return exec();
}

platform::MessageAnswer TemplateDialog::showMessage(const char* titleKey, const char* textKey,
                                                    platform::MessageIcon icon) {
    // Brace initialisation leaves the buttons at Ok. With no values, the text is shown as the
    // language file has it, unformatted.
    return tellUser(texts_, {titleKey, textKey, icon});
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        event->accept();
        return;
    }
    // Esc goes to the virtual OnEscape instead of QDialog's own handling, so a derived dialog can
    // give it a meaning. Accepting the event stops it from reaching the parent.
    if (event->matches(QKeySequence::Cancel)) {
        OnEscape();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace common
