#include "pages/filepreview.h"

#include <unistd.h>

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTextEdit>

#include "common/bitmapimage.h"
#include "common/filekinds.h"
#include "pages/logic/attachments.h"
#include "pages/logic/rtfreader.h"
#include "platform/readfile.h"

namespace pages {

namespace {

// A plain text is read up to this size, more than its preview shows; an RTF file, whose text may
// follow a long run of picture data, up to the larger one.
constexpr qint64 plainTextLimit = 256 * 1024;
constexpr qint64 richTextLimit = 4 * 1024 * 1024;

bool loadText(const QString& path, int kind, QTextEdit* richText) {
    // Any regular file, however long: only its beginning is read.
    int fd = -1;
    if (!platform::openRegularFile(path.toStdString(), platform::anySize, fd)) return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    const QByteArray bytes = file.read(kind == common::FileKindRichText ? richTextLimit : plainTextLimit);
    if (bytes.isEmpty()) return false;
    const std::string_view data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const bool cut = !file.atEnd();
    std::string text;
    if (kind == common::FileKindRichText) {
        const RtfText rtf = ReadRtf(data);
        text = rtf.isRtf ? rtf.text : PreviewText(data, cut);
    } else {
        text = PreviewText(data, cut);
    }
    if (text.empty()) return false;
    richText->setPlainText(QString::fromStdString(CutLongLines(text)));
    return true;
}

}  // namespace

void ShowPreviewControls(QLabel* pictureBox, QTextEdit* richText, QLabel* placeholder, bool showPicture,
                         bool showText) {
    pictureBox->setVisible(showPicture);
    richText->setVisible(showText);
    placeholder->setVisible(!showPicture && !showText);
}

void ShowFilePreview(const QString& path, const QWidget* area, QLabel* pictureBox, QTextEdit* richText,
                     QLabel* placeholder, bool topLeft, common::PictureDecoder& decoder,
                     const std::function<void(QSize shown)>& shown) {
    decoder.Cancel();
    const QRect rect = area->geometry();
    const int kind = common::GetFileKind(path.toStdString());
    const auto done = [&shown](QSize size) {
        if (shown) shown(size);
    };
    if (kind == common::FileKindText || kind == common::FileKindRichText) {
        const bool loaded = loadText(path, kind, richText);
        ShowPreviewControls(pictureBox, richText, placeholder, false, loaded);
        done(rect.size());
        return;
    }
    if (kind != common::FileKindBitmap && kind != common::FileKindJpeg) {
        ShowPreviewControls(pictureBox, richText, placeholder, false, false);
        done(rect.size());
        return;
    }
    pictureBox->hide();
    richText->hide();
    placeholder->hide();
    // The controls may go before the picture comes: then it is dropped.
    const QPointer<QLabel> box(pictureBox);
    const QPointer<QTextEdit> text(richText);
    const QPointer<QLabel> label(placeholder);
    decoder.Start(path, kind, rect.size(),
                  [box, text, label, rect, topLeft, shown](const common::LoadedPicture& loaded) {
                      if (!box || !text || !label) return;
                      const QImage& picture = loaded.image;
                      if (picture.isNull()) {
                          ShowPreviewControls(box, text, label, false, false);
                          if (shown) shown(rect.size());
                          return;
                      }
                      const common::PictureSize size{picture.width(), picture.height()};
                      const Point at =
                          topLeft ? Point{0, 0}
                                  : CentreIn(size, rect.x(), rect.y(), {rect.width(), rect.height()});
                      box->setGeometry(at.x, at.y, size.width, size.height);
                      box->setPixmap(QPixmap::fromImage(picture));
                      ShowPreviewControls(box, text, label, true, false);
                      if (shown) shown({size.width, size.height});
                  });
}

}  // namespace pages
