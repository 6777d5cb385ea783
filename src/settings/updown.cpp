/*
 * Steps the number in a buddy line edit with two stacked, auto-repeating arrow buttons. Each click
 * calls stepBy, which reads the buddy's text, moves the number by step_, wraps it at the range
 * ends and writes it back to the box and to position_.
 */
#include "settings/updown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/logic/settingsvalues.h"

UpDown::UpDown(QLineEdit* buddy, int minimum, int maximum, int step, int position, QWidget* parent)
    : QWidget(parent),
      buddy_(buddy),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)),
      minimum_(minimum),
      maximum_(maximum),
      step_(step),
      position_(position) {
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        // The buttons take no focus, so the buddy keeps the caret while the arrows are clicked.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
    buddy_->setText(QString::number(position_));
}

void UpDown::stepBy(int direction) {
    const QString text = buddy_->text().trimmed();
    int value = text.isEmpty() ? position_ : settings::TextValue(text.toStdString());
    // The sum is formed in long long so extreme ints cannot overflow. Past an end the value jumps
    // to the other end: with range 0 to 10 and step 3, 9 stepped up gives 12, so the result is 0.
    const long long next = static_cast<long long>(value) + static_cast<long long>(direction) * step_;
    if (next > maximum_)
        value = minimum_;
    else if (next < minimum_)
        value = maximum_;
    else
        value = static_cast<int>(next);
    position_ = value;
    buddy_->setText(QString::number(value));
}
