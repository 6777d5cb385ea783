/*
 * Gives line edits a typing limit and an optional digits-only key filter, and shows program text
 * in them without cutting it. limitBox keeps the limit in a widget property, which showInBox reads
 * to widen the length limit for a longer text and to narrow it back afterwards.
 */
#include "tools/treedialogs.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace treedialogs {
namespace {

const char* const typingLimitProperty = "typingLimit";

// Swallows typed characters other than digits; editing keys and shortcuts pass.
class DigitsOnly : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString typed = key->text();
            const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
            const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
            // A key is swallowed only when its text is printable, no Ctrl or Alt is held, and a
            // character falls outside 0 to 9. For example, "a" is swallowed, while backspace
            // passes because its text is not printable.
            if (printable && !shortcut && std::any_of(typed.begin(), typed.end(), [](QChar c) {
                    return c < QLatin1Char('0') || c > QLatin1Char('9');
                })) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void limitBox(QLineEdit* box, int limit, bool digitsOnly) {
    box->setProperty(typingLimitProperty, limit);
    box->setMaxLength(limit);
    if (digitsOnly) box->installEventFilter(new DigitsOnly(box));
}

void showInBox(QLineEdit* box, const std::string& text) {
    const QString value = QString::fromStdString(text);
    const int limit = box->property(typingLimitProperty).toInt();
    // Example: with limit 5, the text "1234567" sets the maximum to 7, and a later "12" sets
    // max(5, 2) = 5 again. A box never given to limitBox reads 0 and keeps its maximum.
    if (limit > 0) box->setMaxLength(std::max(limit, static_cast<int>(value.size())));
    box->setText(value);
}

}  // namespace treedialogs
