/*
 * Implements the input rules of the details page. TypingLimit checks each user edit of a line edit
 * against the text before it, which the textChanged connection keeps current; setText lets text
 * the program sets pass unchecked. DetailsTextBox returns its stored text unchanged until the user
 * edits it. After an edit, it rebuilds that text from the box's own line layout, so the soft marks
 * fall where the box wraps. It refuses typed, pasted or input-method text that would push the
 * stored length past its limit. DetailsGroupBox paints its frame and title itself.
 */
#include "pages/divedetailsinput.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "common/storedtextbox.h"
#include "pages/logic/divedetailsmultiline.h"

namespace pages {

namespace {

int nonDigitCount(const QString& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](QChar c) { return !c.isDigit(); }));
}

}  // namespace

TypingLimit::TypingLimit(QLineEdit* edit, int limit, bool digitsOnly)
    : QValidator(edit), previous_(edit->text()), limit_(limit), digitsOnly_(digitsOnly) {
    // textChanged comes after every accepted change, so previous_ is always the text an edit
    // starts from.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { previous_ = text; });
    edit->setValidator(this);
}

QValidator::State TypingLimit::validate(QString& input, int&) const {
    if (acceptAll_) return Acceptable;
    // For example, with a limit of 10 and a previous text of 12 characters set by the program,
    // edits of up to 12 characters pass and 13 are refused.
    if (input.size() > std::max<qsizetype>(limit_, previous_.size())) return Invalid;
    // The count of non-digits may not grow: non-digits the program set survive, but the user
    // cannot add new ones.
    if (digitsOnly_ && nonDigitCount(input) > nonDigitCount(previous_)) return Invalid;
    return Acceptable;
}

void TypingLimit::setText(QLineEdit* edit, const QString& text) {
    auto* validator = const_cast<QValidator*>(edit->validator());
    // The edit's validator may be wrapped in a StoredFormValidator; the TypingLimit is then its
    // inner one.
    if (auto* stored = qobject_cast<common::StoredFormValidator*>(validator)) validator = stored->inner();
    auto* limit = qobject_cast<TypingLimit*>(validator);
    // acceptAll_ makes validate accept anything while this setText runs, and it is cleared right
    // after.
    if (limit) limit->acceptAll_ = true;
    edit->setText(text);
    if (limit) limit->acceptAll_ = false;
}

DetailsTextBox::DetailsTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The box always shows its scroll bar, so the wrap width does not depend on the text.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
}

void DetailsTextBox::setStoredText(const std::string& stored) {
    shown_ = stored;
    setPlainText(QString::fromStdString(details::editorText(stored)));
    // Cleared so that storedText returns shown_ until the user changes something.
    document()->setModified(false);
}

std::string DetailsTextBox::storedText() const {
    if (!document()->isModified()) return shown_;
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    std::vector<details::WrappedParagraph> paragraphs;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // Lays out blocks not yet laid out, so their lines match the box's current width.
        if (layout) layout->ensureBlockLayout(block);
        const QString text = block.text();
        details::WrappedParagraph lines;
        const QTextLayout* lineLayout = block.layout();
        const int count = lineLayout ? lineLayout->lineCount() : 0;
        for (int i = 0; i < count; ++i) {
            const QTextLine line = lineLayout->lineAt(i);
            lines.push_back(text.mid(line.textStart(), line.textLength()).toStdString());
        }
        // A block without lines, such as an empty paragraph, is kept as one line of its whole
        // text.
        if (lines.empty()) lines.push_back(text.toStdString());
        paragraphs.push_back(std::move(lines));
    }
    return details::storedText(paragraphs);
}

int DetailsTextBox::storedLength(const QString& text) {
    int length = 0;
    for (QChar c : text) {
        const bool lineBreak = c == QLatin1Char('\n') || c == QChar::ParagraphSeparator;
        // For example, "ab\nc" counts 5: a, b, CR LF and c.
        length += lineBreak ? 2 : 1;
    }
    return length;
}

bool DetailsTextBox::allowsInsert(const QString& text) const {
    if (limit_ <= 0) return true;
    const int current = storedLength(toPlainText());
    const int after = current - storedLength(textCursor().selectedText()) + storedLength(text);
    // An insert that replaces a selection counts only the net growth. For example, with a limit of
    // 100 and a text of 120 set by the program, swapping 5 characters for 5 passes, but adding 1
    // is refused.
    return after <= std::max(limit_, current);
}

void DetailsTextBox::keyPressEvent(QKeyEvent* event) {
    QString inserted = event->text();
    // Return and Enter carry "\r" as their text; they are counted as a line break.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) inserted = QStringLiteral("\n");
    const bool typing = !inserted.isEmpty() && (inserted.at(0).isPrint() || inserted == QLatin1String("\n"));
    // Keys with Control pressed are shortcuts, not text, and are never refused here.
    if (typing && !(event->modifiers() & Qt::ControlModifier) && !allowsInsert(inserted)) {
        event->accept();  // refused: a character beyond the limit
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DetailsTextBox::insertFromMimeData(const QMimeData* source) {
    // A paste or drop over the limit is refused whole, not cut to fit.
    if (source && source->hasText() && !allowsInsert(source->text())) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void DetailsTextBox::inputMethodEvent(QInputMethodEvent* event) {
    // Input-method text is checked only when it is committed; preedit text passes unchecked.
    if (!event->commitString().isEmpty() && !allowsInsert(event->commitString())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void DetailsGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    // The frame's top line runs through the middle of the title's line height.
    const int titleTop = metrics.height() / 2;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(QRect(0, titleTop, width() - 1, height() - 1 - titleTop));
    if (title().isEmpty()) return;
    // The title covers the frame line, with a little room on either side, 6 pixels from the left.
    QString shown = title();
    // The ampersand is removed only to measure the width; drawItemText gets the full title, with
    // TextShowMnemonic, so it underlines the mnemonic letter instead.
    shown.remove(QLatin1Char('&'));
    const QRect titleRect(6, 0, metrics.horizontalAdvance(shown) + 4, metrics.height());
    painter.fillRect(titleRect, palette().color(backgroundRole()));
    style()->drawItemText(&painter, titleRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                          title(), QPalette::WindowText);
}

}  // namespace pages
