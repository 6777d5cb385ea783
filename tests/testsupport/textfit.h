// Whether a label shows the whole of its text in its own font: on one line within its width, or,
// with word wrap, every line within its width and all lines within its height.
#pragma once

#include <QFontMetrics>
#include <QLabel>

namespace testsupport {

inline bool showsWholeText(const QLabel& label) {
    const QFontMetrics metrics = label.fontMetrics();
    const QRect room = label.contentsRect();
    if (!label.wordWrap()) {
        return metrics.horizontalAdvance(label.text()) <= room.width() && metrics.height() <= room.height();
    }
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label.text());
    return needed.width() <= room.width() && needed.height() <= room.height();
}

}  // namespace testsupport
