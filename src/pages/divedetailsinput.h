// The edit controls of the dive-details page with rules of their own: a text limit
// that restricts typing only (a text the program sets is never cut), digits-only boxes, and the
// multi-line box whose text carries soft line-break marks at its wrap points, and the group box.
#pragma once

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QValidator>
#include <string>

class QLineEdit;

namespace pages {

// Refuses an edit by the user that makes the text longer than the limit (or longer than it was,
// when the program set a longer one), and in a digits-only box one that brings in a character
// other than a digit. Texts set through setText are taken as they are.
class TypingLimit final : public QValidator {
    Q_OBJECT
public:
    TypingLimit(QLineEdit* edit, int limit, bool digitsOnly);

    State validate(QString& input, int& pos) const override;

    // Sets a text the program chose into a box with or without a TypingLimit.
    static void setText(QLineEdit* edit, const QString& text);

private:
    QString previous_;  // the text before the edit being validated
    int limit_;
    bool digitsOnly_;
    bool acceptAll_ = false;
};

// A multi-line box for a stored text with soft line-break marks. The text reads back unchanged
// while the user has not edited it, so showing and committing a dive never rewraps its text.
class DetailsTextBox final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DetailsTextBox(QWidget* parent = nullptr);

    void setTypingLimit(int limit) { limit_ = limit; }
    void setStoredText(const std::string& stored);
    // The text with a soft mark at every place where the box wraps a line.
    std::string storedText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Length as stored, a hard line break counting as CR LF.
    static int storedLength(const QString& text);
    bool allowsInsert(const QString& text) const;

    std::string shown_;
    int limit_ = 0;  // 0: no limit
};

// A group box whose title sits on the top line of the frame, and the
// frame's inside starts at the title's middle.
class DetailsGroupBox final : public QGroupBox {
    Q_OBJECT
public:
    explicit DetailsGroupBox(const QString& title, QWidget* parent = nullptr) : QGroupBox(title, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace pages
