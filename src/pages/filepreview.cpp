#include "pages/filepreview.h"

#include <unistd.h>

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QTextEdit>

#include "common/bitmapimage.h"
#include "common/filekinds.h"
#include "pages/logic/attachments.h"
#include "pages/logic/rtfreader.h"
#include "platform/readfile.h"

namespace pages {

namespace {

// Texts are read whole up to this size; a longer file shows its beginning.
constexpr qint64 textLimit = 4 * 1024 * 1024;

bool loadText(const QString& path, int kind, QTextEdit* richText) {
    // Any regular file, however long: only its beginning is read.
    int fd = -1;
    if (!platform::openRegularFile(path.toStdString(), platform::anySize, fd)) return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    const QByteArray bytes = file.read(textLimit);
    if (bytes.isEmpty()) return false;
    const std::string_view data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const bool cut = !file.atEnd();
    QString text;
    if (kind == common::FileKindRichText) {
        const RtfText rtf = ReadRtf(data);
        text = QString::fromStdString(rtf.isRtf ? rtf.text : PreviewText(data, cut));
    } else {
        text = QString::fromStdString(PreviewText(data, cut));
    }
    if (text.isEmpty()) return false;
    richText->setPlainText(text);
    return true;
}

}  // namespace

void ShowPreviewControls(QLabel* pictureBox, QTextEdit* richText, QLabel* placeholder, bool showPicture,
                         bool showText) {
    pictureBox->setVisible(showPicture);
    richText->setVisible(showText);
    placeholder->setVisible(!showPicture && !showText);
}

QSize ShowFilePreview(const QString& path, const QWidget* area, QLabel* pictureBox, QTextEdit* richText,
                      QLabel* placeholder, bool topLeft) {
    const QRect rect = area->geometry();
    const int kind = common::GetFileKind(path.toStdString());
    if (kind == common::FileKindText || kind == common::FileKindRichText) {
        if (loadText(path, kind, richText)) {
            ShowPreviewControls(pictureBox, richText, placeholder, false, true);
            return rect.size();
        }
    } else {
        // Comes back fitted into the area, never enlarged.
        const QImage picture = common::loadPicture(path, kind, rect.size());
        if (!picture.isNull()) {
            const common::PictureSize shown{picture.width(), picture.height()};
            const Point at =
                topLeft ? Point{0, 0} : CentreIn(shown, rect.x(), rect.y(), {rect.width(), rect.height()});
            pictureBox->setGeometry(at.x, at.y, shown.width, shown.height);
            pictureBox->setPixmap(QPixmap::fromImage(picture));
            ShowPreviewControls(pictureBox, richText, placeholder, true, false);
            return {shown.width, shown.height};
        }
    }
    ShowPreviewControls(pictureBox, richText, placeholder, false, false);
    return rect.size();
}

}  // namespace pages
