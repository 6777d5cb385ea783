#include "common/storedtextbox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolTip>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "common/texts.h"
#include "platform/codepage.h"

namespace common {

namespace {

// How long the note stays when the mouse does not take it away, in ms.
constexpr int noteMilliseconds = 6000;

bool fitsLogbook(const QString& text) {
    return platform::fitsCp1250(text.toStdString());
}

// The places (start, length in UTF-16 units) of the characters of text that code page 1250 lacks;
// a character outside the Basic Multilingual Plane is one surrogate pair.
std::vector<std::pair<int, int>> lostCharacters(const QString& text) {
    std::vector<std::pair<int, int>> lost;
    for (int i = 0; i < text.size();) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const int length = pair ? 2 : 1;
        if (text.at(i).unicode() >= 0x80 && !fitsLogbook(text.mid(i, length))) lost.emplace_back(i, length);
        i += length;
    }
    return lost;
}

}  // namespace

QString logbookTextForm(const QString& text) {
    const std::string utf8 = text.toStdString();
    if (platform::fitsCp1250(utf8)) return text;
    return QString::fromStdString(platform::cp1250Stored(utf8));
}

void showStoredTextNote(QWidget* box, const Texts& texts, const char* noteKey) {
    const QString note = QString::fromStdString(texts.GetLangText(noteKey));
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), note, box, QRect(), noteMilliseconds);
}

StoredFormValidator::StoredFormValidator(QLineEdit* box, const Texts& texts, const char* noteKey,
                                         std::function<QString(const QString&)> form)
    : QValidator(box),
      box_(box),
      inner_(const_cast<QValidator*>(box->validator())),
      texts_(texts),
      noteKey_(noteKey),
      form_(std::move(form)) {}

QValidator::State StoredFormValidator::validate(QString& input, int& pos) const {
    const State state = inner_ ? inner_->validate(input, pos) : Acceptable;
    if (state == Invalid) return state;
    const QString stored = form_(input);
    if (stored == input) return state;
    // The cursor keeps its place among the characters that remain.
    pos = std::min(static_cast<int>(form_(input.left(pos)).size()), static_cast<int>(stored.size()));
    input = stored;
    showStoredTextNote(box_, texts_, noteKey_);
    return state;
}

void keepStoredForm(QLineEdit* box, const Texts& texts, const char* noteKey,
                    std::function<QString(const QString&)> form) {
    box->setValidator(new StoredFormValidator(box, texts, noteKey, std::move(form)));
}

void keepLogbookText(QLineEdit* box, const Texts& texts) {
    keepStoredForm(box, texts, logbookTextNoteKey, logbookTextForm);
}

void keepLogbookText(QPlainTextEdit* box, const Texts& texts) {
    // The document is mended in place, from the last lost character back so that the earlier
    // places stay valid; the mending itself changes the text again, which must not start over.
    auto mending = std::make_shared<bool>(false);
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, &texts, mending] {
        if (*mending) return;
        const QString text = box->toPlainText();
        if (fitsLogbook(text)) return;
        const std::vector<std::pair<int, int>> lost = lostCharacters(text);
        if (lost.empty()) return;
        *mending = true;
        QTextCursor edit(box->document());
        edit.beginEditBlock();
        for (auto it = lost.rbegin(); it != lost.rend(); ++it) {
            edit.setPosition(it->first);
            edit.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
            edit.insertText(QStringLiteral("?"));
        }
        edit.endEditBlock();
        *mending = false;
        showStoredTextNote(box, texts, logbookTextNoteKey);
    });
}

}  // namespace common
