#include "pages/filepreview.h"

#include <unistd.h>

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTextEdit>
#include <QVariant>
#include <atomic>
#include <string>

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

// The text a preview shows, empty when there is none; run off the window's thread.
std::string loadText(const std::string& path, int kind) {
    // Any regular file, however long: only its beginning is read.
    int fd = -1;
    if (!platform::openRegularFile(path, platform::anySize, fd)) return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    const QByteArray bytes = file.read(kind == common::FileKindRichText ? richTextLimit : plainTextLimit);
    if (bytes.isEmpty()) return {};
    const std::string_view data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const bool cut = !file.atEnd();
    std::string text;
    if (kind == common::FileKindRichText) {
        // A document's text is held no longer than a plain text's.
        RtfText rtf = ReadRtf(data, plainTextLimit);
        text = rtf.isRtf ? std::move(rtf.text) : PreviewText(data, cut);
    } else {
        text = PreviewText(data, cut);
    }
    return text.empty() ? text : CutPreviewText(text);
}

// The placeholder says that a preview is on its way, and afterwards what it said before.
const char* const idleTextProperty = "previewIdleText";

void showLoading(QLabel* placeholder, const QString& loadingText) {
    if (loadingText.isEmpty()) {
        placeholder->hide();
        return;
    }
    if (!placeholder->property(idleTextProperty).isValid())
        placeholder->setProperty(idleTextProperty, placeholder->text());
    placeholder->setText(loadingText);
    placeholder->show();
}

void endLoading(QLabel* placeholder) {
    const QVariant idle = placeholder->property(idleTextProperty);
    if (!idle.isValid()) return;
    placeholder->setText(idle.toString());
    placeholder->setProperty(idleTextProperty, QVariant());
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
                     const QString& loadingText, const std::function<void(QSize shown)>& shown) {
    decoder.Cancel();
    const QRect rect = area->geometry();
    const int kind = common::GetFileKind(path.toStdString());
    const bool isText = kind == common::FileKindText || kind == common::FileKindRichText;
    if (!isText && kind != common::FileKindBitmap && kind != common::FileKindJpeg) {
        endLoading(placeholder);
        ShowPreviewControls(pictureBox, richText, placeholder, false, false);
        if (shown) shown(rect.size());
        return;
    }
    pictureBox->hide();
    richText->hide();
    showLoading(placeholder, loadingText);
    // The controls may go before the preview comes: then it is dropped.
    const QPointer<QLabel> box(pictureBox);
    const QPointer<QTextEdit> text(richText);
    const QPointer<QLabel> label(placeholder);
    const auto deliver = [box, text, label, rect, topLeft, shown,
                          isText](const common::LoadedPicture& loaded) {
        if (!box || !text || !label) return;
        endLoading(label);
        if (isText) {
            if (!loaded.text.empty()) text->setPlainText(QString::fromStdString(loaded.text));
            ShowPreviewControls(box, text, label, false, !loaded.text.empty());
            if (shown) shown(rect.size());
            return;
        }
        const QImage& picture = loaded.image;
        if (picture.isNull()) {
            ShowPreviewControls(box, text, label, false, false);
            if (shown) shown(rect.size());
            return;
        }
        const common::PictureSize size{picture.width(), picture.height()};
        const Point at =
            topLeft ? Point{0, 0} : CentreIn(size, rect.x(), rect.y(), {rect.width(), rect.height()});
        box->setGeometry(at.x, at.y, size.width, size.height);
        box->setPixmap(QPixmap::fromImage(picture));
        ShowPreviewControls(box, text, label, true, false);
        if (shown) shown({size.width, size.height});
    };
    if (isText) {
        decoder.StartWork(
            [file = path.toStdString(), kind](const std::atomic<bool>*) {
                common::LoadedPicture loaded;
                loaded.text = loadText(file, kind);
                return loaded;
            },
            deliver);
        return;
    }
    decoder.Start(path, kind, rect.size(), deliver);
}

}  // namespace pages
