// The preview of a file in a set of three controls laid over a preview area: a picture box for
// BMP and JPEG pictures (scaled down to fit, never enlarged), a read-only text box for ".txt" and
// ".rtf" files, and a placeholder label for anything that cannot be shown. Used by the
// attached-files page and the quick view.
#pragma once

#include <QSize>
#include <QString>

class QLabel;
class QTextEdit;
class QWidget;

namespace pages {

// The picture box is visible exactly when showPicture, the text box exactly when showText, the
// placeholder exactly when neither.
void ShowPreviewControls(QLabel* pictureBox, QTextEdit* richText, QLabel* placeholder, bool showPicture,
                         bool showText);

// Loads `path` into the fitting control and shows only that one. The picture box is placed at the
// area's top-left corner with topLeft, else centred in it. Returns the picture's shown size, or
// the area's size for texts and failures.
QSize ShowFilePreview(const QString& path, const QWidget* area, QLabel* pictureBox, QTextEdit* richText,
                      QLabel* placeholder, bool topLeft);

}  // namespace pages
