// The preview of a file in a set of three controls laid over a preview area: a picture box for
// BMP and JPEG pictures (scaled down to fit, never enlarged), a read-only text box for ".txt" and
// ".rtf" files, and a placeholder label for anything that cannot be shown. Used by the
// attached-files page, its add-files dialog and the quick view.
#pragma once

#include <QSize>
#include <QString>
#include <functional>

class QLabel;
class QTextEdit;
class QWidget;

namespace common {
class PictureDecoder;
}

namespace pages {

// The picture box is visible exactly when showPicture, the text box exactly when showText, the
// placeholder exactly when neither.
void ShowPreviewControls(QLabel* pictureBox, QTextEdit* richText, QLabel* placeholder, bool showPicture,
                         bool showText);

// Loads `path` into the fitting control and shows only that one. A text (its beginning only, an
// RTF document's text up to the same length, very long lines cut) is read and a picture decoded at
// the size shown by decoder off the window's thread; meanwhile the placeholder says loadingText,
// and a load still running for an earlier preview through the same decoder is dropped. The picture box is
// placed at the area's top-left corner with topLeft, else centred in it. shown, when given, runs once the
// preview is in place (at once for texts and files that cannot be shown) with the picture's shown size, or
// the area's size for texts and failures.
void ShowFilePreview(const QString& path, const QWidget* area, QLabel* pictureBox, QTextEdit* richText,
                     QLabel* placeholder, bool topLeft, common::PictureDecoder& decoder,
                     const QString& loadingText, const std::function<void(QSize shown)>& shown = {});

}  // namespace pages
