// The decoded pictures of the picture loader as Qt images, for the windows that show them, and
// the worker that decodes them off the window's thread.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/bitmap.h"
#include "common/wjpeg.h"

namespace common {

// Takes the bitmap over; the image uses its rows without copying them.
QImage toQImage(Bitmap&& bitmap);

struct LoadedPicture {
    QImage image;    // null when refused
    QSize fullSize;  // the picture's own size, before any scaling
    WJpeg::Refusal refusal = WJpeg::Refusal::None;
    std::string text;  // a text file's preview (UTF-8), loaded by the same worker
};

// A BMP file (Qt's reader) or a JPEG file (the program's loader) by the kind of the file
// (filekinds.h). The file's signature is checked before anything else is read; a JPEG is read as
// the decoder asks for it and refused from its header when the file cannot hold what it claims.
// With an area, the picture comes back scaled down to fit it (FitPicture); a large JPEG is then
// decoded at the smallest of 1/2, 1/4 or 1/8 size that still covers the fitted size. cancel, when
// set true from another thread, stops a JPEG decode soon (Refusal::Cancelled).
LoadedPicture loadPictureFile(const QString& path, int kind, QSize fitInto = QSize(),
                              const std::atomic<bool>* cancel = nullptr);

// A BMP file decoded by Qt's reader, which reads it through a device that fails every read once
// cancel is set: a cancelled decode ends within the row it reads (Refusal::Cancelled), also while
// the file is still coming from the disk. onRead, when given, is told after each read how many
// bytes the reader has taken.
LoadedPicture loadBitmapFile(const std::string& path, const std::atomic<bool>* cancel = nullptr,
                             const std::function<void(std::int64_t bytesRead)>& onRead = {});

// The image of loadPictureFile; a null image for other kinds and for files that cannot be read.
QImage loadPicture(const QString& path, int kind, QSize fitInto = QSize());

// Decodes one picture at a time on a worker thread, for a window that must stay live meanwhile.
// A new Start or a Cancel drops the decode before it: it is stopped, and its picture never
// delivered. Results arrive on the thread that owns the object (the window's thread).
class PictureDecoder : public QObject {
public:
    using Done = std::function<void(const LoadedPicture& picture)>;

    explicit PictureDecoder(QObject* parent = nullptr) : QObject(parent) {}
    ~PictureDecoder() override;
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // loadPictureFile(path, kind, fitInto) off the window's thread; done runs on the owner's
    // thread with the result, unless the decode was dropped first.
    void Start(const QString& path, int kind, QSize fitInto, Done done);
    // Any other loading of a preview (a text file's), with the same dropping and delivery.
    using Work = std::function<LoadedPicture(const std::atomic<bool>* cancel)>;
    void StartWork(Work work, Done done);
    void Cancel();
    // A decode has been started and not yet delivered or dropped.
    bool busy() const { return busy_; }

private:
    struct Job {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    void joinEnded();

    std::vector<Job> jobs_;
    std::uint64_t current_ = 0;  // the number of the decode whose result is wanted
    bool busy_ = false;
};

}  // namespace common
