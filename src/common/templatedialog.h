// What every dialog of the program shares, as its dialog template gives it: the template's 8-point
// font, F1 for the dialog's help topic, Esc, the confirm and cancel buttons and their wiring,
// message boxes by language key, and the modal run over an owner window with its return code. A
// dialog derives from it, keeps its own controls and handlers, and reads its texts from the
// language texts it was handed, which must outlive it.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <string>
#include <string_view>

#include "common/objectname.h"
#include "platform/dialogservice.h"

class QLineEdit;

namespace common {

class Texts;

class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    // F1. The help file would open at the dialog's topic, but there is no viewer for its format
    // on this system, so the key is taken and nothing is shown.
    void OnHelp() {}

    const Texts& texts() const { return texts_; }

protected:
    TemplateDialog(const Texts& texts, const char* objectName, QWidget* parent = nullptr);
    // A dialog whose texts are its own, shown before any language is loaded: every key reads
    // "?" + key.
    explicit TemplateDialog(const char* objectName, QWidget* parent = nullptr);

    QString langText(std::string_view key) const;
    std::string langString(std::string_view key) const;

    // A caption bar without the system menu (closeBox adds the close button), as the templates
    // have it.
    void useCaptionBar(bool closeBox = false);

    // A control under its design name, at geometry in pixels (none: placed by a layout).
    template <class Control>
    static Control* control(QWidget* parent, std::string_view name, const QRect& geometry = {}) {
        auto* c = named(new Control(parent), name);
        if (geometry.isValid()) c->setGeometry(geometry);
        return c;
    }

    // Shows text in the box whole: the box takes limit typed characters, more when the text the
    // program puts there is longer.
    static void setTextWithin(QLineEdit* box, int limit, const std::string& text);

    // The confirm button is the default one; without a handler it closes the dialog with 1.
    void wireConfirm(QPushButton* button) { wireConfirm(button, &QDialog::accept); }
    template <class Dialog>
    void wireConfirm(QPushButton* button, void (Dialog::*handler)()) {
        button->setDefault(true);
        connect(button, &QPushButton::clicked, static_cast<Dialog*>(this), handler);
    }
    // Without a handler the cancel button closes the dialog as the close box does (reject).
    void wireCancel(QPushButton* button) { wireCancel(button, &QDialog::reject); }
    template <class Dialog>
    void wireCancel(QPushButton* button, void (Dialog::*handler)()) {
        connect(button, &QPushButton::clicked, static_cast<Dialog*>(this), handler);
    }

    // Shows the dialog application-modal, centred over owner when there is one, and returns the
    // code done() closed it with.
    int runModal(QWidget* owner);

    // A message box whose title and text come by key; tests match on the keys.
    platform::MessageAnswer showMessage(const char* titleKey, const char* textKey,
                                        platform::MessageIcon icon);

    // Esc: closes as the close box does unless the dialog gives Esc a meaning of its own.
    virtual void OnEscape() { reject(); }

    void keyPressEvent(QKeyEvent* event) override;

private:
    const Texts& texts_;
};

}  // namespace common
