#include "settings/clicklabel.h"

#include <QMouseEvent>

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) {
    showColor(normalColor);
}

void ClickLabel::SetUnderline(bool on) {
    underline = on;
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void ClickLabel::UpdateColor() {
    showColor(visited ? visitedColor : pressed ? pressedColor : normalColor);
}

QColor ClickLabel::textColor() const {
    return palette().color(QPalette::WindowText);
}

void ClickLabel::showColor(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        showColor(pressedColor);
        pressed = true;
    }
    QLabel::mousePressEvent(event);
}

// Qt hands the release to the label that saw the press even when the pointer has left it; a
// release outside counts as no click, and the label returns to the colour of its state.
void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (!rect().contains(event->position().toPoint())) {
        pressed = false;
        UpdateColor();
        return;
    }
    if (pressed) {
        visited = true;
        pressed = false;
    }
    UpdateColor();
    emit released();
}
