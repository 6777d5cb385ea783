// Boxes whose text a file keeps in a narrower form than the box can show: the logbook's texts, kept
// in code page 1250, and the plan's repetitive group, one character of the plan file. What the user
// types or pastes is turned at once into what the file will hold (a character code page 1250 lacks
// becomes the '?' the logbook would give back), and a short note at the box says why, so the screen
// never shows a text the file will not give back.
#pragma once

#include <QPointer>
#include <QString>
#include <QValidator>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace common {

class Texts;

// The note shown when a logbook text lost characters on its way into a box.
inline constexpr const char* logbookTextNoteKey = "CODEPAGE_TEXT001";

// What text becomes once stored in code page 1250 and read back (platform::cp1250Stored).
QString logbookTextForm(const QString& text);

// Every edit of the user in box is turned into logbookTextForm at once, with the note
// logbookTextNoteKey. texts must outlive the box.
void keepLogbookText(QLineEdit* box, const Texts& texts);
void keepLogbookText(QPlainTextEdit* box, const Texts& texts);

// The same for a box whose file holds form(text): when an edit gives a text that form changes,
// the box shows form's result and the note of noteKey. Call it after the box has its own validator.
void keepStoredForm(QLineEdit* box, const Texts& texts, const char* noteKey,
                    std::function<QString(const QString&)> form);

// Shows the note of noteKey just below box, where the user is typing.
void showStoredTextNote(QWidget* box, const Texts& texts, const char* noteKey);

// The validator keepStoredForm gives a one-line box: it asks the box's own validator first (which
// keeps working, reached through inner()), then turns the text into its stored form. A validator
// that changes the text makes the box take the changed text before it announces any change, so
// every listener sees only the stored form.
class StoredFormValidator final : public QValidator {
    Q_OBJECT
public:
    StoredFormValidator(QLineEdit* box, const Texts& texts, const char* noteKey,
                        std::function<QString(const QString&)> form);

    State validate(QString& input, int& pos) const override;
    // The validator the box had before, or null.
    QValidator* inner() const { return inner_; }

private:
    QLineEdit* box_;
    QPointer<QValidator> inner_;
    const Texts& texts_;
    const char* noteKey_;
    std::function<QString(const QString&)> form_;
};

}  // namespace common
