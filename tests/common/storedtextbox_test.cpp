// Boxes that show at once what their file will hold: characters code page 1250 lacks, typed or
// pasted, become '?' with a note at the box; what the code page holds stays as typed.
#include "common/storedtextbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolTip>
#include <map>
#include <string>

#include "common/texts.h"

namespace {

// Answers the note key with "Stored as ?", GROUP_NOTE001 with "A letter" and any other key with
// "?", so each test can tell which note appeared.
class NoteTexts : public common::Texts {
public:
    std::string GetLangText(std::string_view key) const override {
        return key == common::logbookTextNoteKey ? "Stored as ?" : key == "GROUP_NOTE001" ? "A letter" : "?";
    }
    const common::NameTables& names() const override { return names_; }
    common::NameTables names_;
};

// Sends a key press carrying only text, with key code 0, through sendEvent, which delivers it
// before returning, as a typed character would arrive.
void type(QWidget* box, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
}

// The tooltip's text, or empty while no tooltip shows.
QString note() {
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

class StoredTextBox : public testing::Test {
protected:
    // Hides any note still showing so the next test starts with none.
    void TearDown() override { QToolTip::hideText(); }
    NoteTexts texts;
};

TEST_F(StoredTextBox, ALineShowsWhatTheLogbookKeepsAsItIsTyped) {
    QLineEdit box;
    common::keepLogbookText(&box, texts);
    box.show();
    for (const char* typed : {"Vr", "á", "bel ", "Ž"}) type(&box, QString::fromUtf8(typed));
    EXPECT_EQ(box.text(), QStringLiteral("Vrábel Ž")) << "code page 1250 letters stay";
    EXPECT_TRUE(note().isEmpty());

    // ø is outside code page 1250, so it becomes '?' and the note appears.
    type(&box, QString::fromUtf8(" ø"));
    EXPECT_EQ(box.text(), QStringLiteral("Vrábel Ž ?"));
    EXPECT_EQ(note(), QStringLiteral("Stored as ?"));
    // Each character becomes one '?', the fish above U+FFFF included although it takes two UTF-16
    // units, and the cursor ends after them.
    type(&box, QString::fromUtf8("日本\U0001F41F"));
    EXPECT_EQ(box.text(), QStringLiteral("Vrábel Ž ????"));
    EXPECT_EQ(box.cursorPosition(), box.text().size());

    // In the middle of the text the cursor stays after what was typed.
    box.setText(QStringLiteral("ab"));
    box.setCursorPosition(1);
    // Typed at position 1, ñ becomes '?' between a and b, and the cursor moves to just after it.
    type(&box, QString::fromUtf8("ñ"));
    EXPECT_EQ(box.text(), QStringLiteral("a?b"));
    EXPECT_EQ(box.cursorPosition(), 2);

    // Pasted text likewise.
    QApplication::clipboard()->setText(QString::fromUtf8(" España"));
    box.end(false);
    box.paste();
    EXPECT_EQ(box.text(), QStringLiteral("a?b Espa?a"));
}

TEST_F(StoredTextBox, AMultiLineBoxIsMendedInPlace) {
    QPlainTextEdit box;
    common::keepLogbookText(&box, texts);
    box.show();
    type(&box, QStringLiteral("Vrak"));
    // Return arrives as a real key, and its line break survives the mending.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(&box, &enter);
    type(&box, QString::fromUtf8("kůň ø"));
    type(&box, QString::fromUtf8("\U0001F41F."));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("Vrak\nkůň ??."));
    EXPECT_EQ(note(), QStringLiteral("Stored as ?"));
    EXPECT_EQ(box.textCursor().position(), box.toPlainText().size());
}

TEST_F(StoredTextBox, ABoxWithItsOwnFormShowsItsOwnNote) {
    QLineEdit box;
    box.setMaxLength(1);
    // The form function returns the text to keep, here a single capital A to Z, or an empty string
    // to reject it. A rejection leaves the box empty and shows the GROUP_NOTE001 note.
    common::keepStoredForm(&box, texts, "GROUP_NOTE001", [](const QString& text) {
        return text.size() == 1 && text.at(0) >= QLatin1Char('A') && text.at(0) <= QLatin1Char('Z')
                   ? text
                   : QString();
    });
    box.show();
    type(&box, QStringLiteral("C"));
    EXPECT_EQ(box.text(), QStringLiteral("C"));
    EXPECT_TRUE(note().isEmpty());
    box.clear();
    type(&box, QString::fromUtf8("Ø"));
    EXPECT_EQ(box.text(), QString());
    EXPECT_EQ(note(), QStringLiteral("A letter"));
}

}  // namespace
