/*
 * Decodes BMP and JPEG files into Qt images and runs such decodes on worker threads.
 * loadBitmapFile checks the signature and the header's claim itself, then hands the open file to
 * Qt's BMP reader through a device that fails once cancelled. JPEGs go through WJpeg and toQImage,
 * which hands the decoded rows to the image without copying. loadPictureFile chooses between the
 * two by kind and scales the result into a given area. PictureDecoder runs that, or any other
 * loading, on a thread per request, numbering each so that only the newest result still wanted
 * reaches done on the owner's thread.
 */
#include "common/bitmapimage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/filekinds.h"
#include "platform/readfile.h"

namespace common {

QImage toQImage(Bitmap&& bitmap) {
    if (bitmap.isNull()) return {};
    // Moved onto the heap so its rows stay in place for the image's whole life; the cleanup
    // function deletes it when the last copy of the image goes.
    auto owned = std::make_unique<Bitmap>(std::move(bitmap));
    const QImage::Format format = owned->bitsPerPixel == 8 ? QImage::Format_Indexed8 : QImage::Format_BGR888;
    QImage image(
        owned->pixels.data(), owned->width, owned->height, owned->rowBytes, format,
        [](void* info) { delete static_cast<Bitmap*>(info); }, owned.get());
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> colours;
        // Stored colours carry no alpha; 0xFF000000 makes every entry opaque.
        for (const std::uint32_t rgb : owned->palette) colours.push_back(0xFF000000u | rgb);
        image.setColorTable(colours);
    }
    // Zero means not known, and then Qt's own default is left in place.
    if (owned->xPixelsPerMetre > 0) image.setDotsPerMeterX(owned->xPixelsPerMetre);
    if (owned->yPixelsPerMetre > 0) image.setDotsPerMeterY(owned->yPixelsPerMetre);
    (void)owned.release();  // the image's cleanup frees it
    return image;
}

namespace {

bool cancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Qt refuses by default any picture over 128 MB of pixels (a 24-bit BMP of 33 million): the
// loader's own bound on the pixels, checked on the header first, takes its place.
constexpr int bitmapAllocationLimitMb = static_cast<int>(WJpeg::maxOutputPixels * 4 / (1024 * 1024)) + 1;

// The file as Qt's reader reads it, counted for onRead. Once cancel is set every read fails: the
// reader stops at the row it reads, with a picture cut short that is not used. Qt's reader gives
// such a picture for a read the disk failed as well: failed() tells it apart from a whole one.
class CancellableFile : public QFile {
public:
    CancellableFile(const std::atomic<bool>* cancel, const std::function<void(std::int64_t)>& onRead)
        : cancel_(cancel), onRead_(onRead) {}
    bool failed() const { return failed_; }

protected:
    // A cancelled read fails without touching the file and without setting failed_, so the caller
    // tells a cancel from a disk error by checking cancel first.
    qint64 readData(char* data, qint64 most) override {
        if (cancelled(cancel_)) return -1;
        const qint64 got = QFile::readData(data, most);
        if (got < 0) failed_ = true;
        if (got > 0) read_ += got;
        // The running total is passed after every call, including one that read nothing or failed.
        if (onRead_) onRead_(read_);
        return got;
    }

private:
    const std::atomic<bool>* cancel_;
    const std::function<void(std::int64_t)>& onRead_;
    std::int64_t read_ = 0;
    bool failed_ = false;
};

}  // namespace

LoadedPicture loadBitmapFile(const std::string& path, const std::atomic<bool>* cancel,
                             const std::function<void(std::int64_t bytesRead)>& onRead) {
    std::string start;
    const platform::ReadResult head = platform::readFileStart(path, 2, start);
    // Only two bytes are read before the signature is known, so a file of another kind costs
    // nothing more.
    if (!head) return {{}, {}, WJpeg::Refusal::CannotRead, {}};
    if (start != "BM") return {{}, {}, WJpeg::Refusal::WrongSignature, {}};
    if (cancelled(cancel)) return {{}, {}, WJpeg::Refusal::Cancelled, {}};
    int fd = -1;
    // Files over WJpeg::maxFileBytes come back as TooLarge; every other failure to open is
    // CannotRead.
    const platform::ReadResult opened = platform::openRegularFile(path, WJpeg::maxFileBytes, fd);
    if (!opened) {
        const bool large = opened.refusal == platform::ReadRefusal::TooLarge;
        return {{}, {}, large ? WJpeg::Refusal::TooLarge : WJpeg::Refusal::CannotRead, {}};
    }
    // The picture the opened file's header claims against the bytes it has, before Qt's reader
    // allocates it.
    std::uint8_t headBytes[bmpHeadBytes] = {};
    struct stat status {};
    // A file shorter than the head gives fewer bytes; the shorter span then makes CheckBmpClaim
    // answer Damaged when it lacks the fields it reads.
    const ssize_t got = ::pread(fd, headBytes, sizeof headBytes, 0);
    if (got < 0 || ::fstat(fd, &status) != 0) {
        ::close(fd);
        return {{}, {}, WJpeg::Refusal::CannotRead, {}};
    }
    const BmpClaim claim =
        CheckBmpClaim(std::span<const std::uint8_t>(headBytes, static_cast<std::size_t>(got)),
                      static_cast<std::uint64_t>(status.st_size));
    if (claim != BmpClaim::Fits) {
        ::close(fd);
        return {{}, {}, claim == BmpClaim::TooLarge ? WJpeg::Refusal::TooLarge : WJpeg::Refusal::Damaged, {}};
    }
    CancellableFile file(cancel, onRead);
    // Once open succeeds the file owns fd and closes it (AutoCloseHandle), so the returns below
    // need no close of their own.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {{}, {}, WJpeg::Refusal::CannotRead, {}};
    }
    QImageReader reader(&file, "BMP");
    // The reader's size comes from the header alone, so this refuses before any pixel memory is
    // allocated.
    const QSize declared = reader.size();
    if (declared.isValid() &&
        static_cast<std::int64_t>(declared.width()) * declared.height() > WJpeg::maxOutputPixels)
        return {{}, {}, WJpeg::Refusal::TooLarge, {}};
    // A static Qt setting that holds for every reader in the process, set here to the loader's own
    // pixel bound in place of Qt's default.
    QImageReader::setAllocationLimit(bitmapAllocationLimitMb);
    QImage picture = reader.read();
    // Cancel is checked before failed() and null: a cancelled read also leaves a cut-short or null
    // picture, which must not be reported as damaged.
    if (cancelled(cancel)) return {{}, {}, WJpeg::Refusal::Cancelled, {}};
    if (file.failed()) return {{}, {}, WJpeg::Refusal::CannotRead, {}};
    if (picture.isNull()) return {{}, {}, WJpeg::Refusal::Damaged, {}};
    // BMPs are never decoded at a reduced size, so the decoded size is also the full size.
    return {picture, picture.size(), WJpeg::Refusal::None, {}};
}

LoadedPicture loadPictureFile(const QString& path, int kind, QSize fitInto, const std::atomic<bool>* cancel) {
    LoadedPicture loaded;
    if (kind == FileKindBitmap) {
        // A BMP comes back at full size and is scaled only below.
        loaded = loadBitmapFile(path.toStdString(), cancel);
    } else if (kind == FileKindJpeg) {
        WJpeg loader;
        loader.cancel = cancel;
        if (fitInto.isValid()) {
            loader.fitWidth = fitInto.width();
            loader.fitHeight = fitInto.height();
        }
        Bitmap bitmap;
        if (!loader.DecodeFile(path.toStdString(), bitmap)) return {{}, {}, loader.refusal, {}};
        loaded.image = toQImage(std::move(bitmap));
        loaded.fullSize = QSize(loader.imageWidth, loader.imageHeight);
    } else {
        return {{}, {}, WJpeg::Refusal::WrongSignature, {}};
    }
    if (loaded.image.isNull() || !fitInto.isValid()) return loaded;
    // Smooth scaling of a large picture takes time, so a cancel that came during the decode stops
    // it here.
    if (cancelled(cancel)) return {{}, {}, WJpeg::Refusal::Cancelled, {}};
    QImage& picture = loaded.image;
    const PictureSize fitted =
        FitPicture({picture.width(), picture.height()}, {fitInto.width(), fitInto.height()});
    // When FitPicture keeps both sides, the image is returned as decoded.
    if (fitted.width == picture.width() && fitted.height == picture.height()) return loaded;
    picture = picture.scaled(fitted.width, fitted.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return loaded;
}

QImage loadPicture(const QString& path, int kind, QSize fitInto) {
    return loadPictureFile(path, kind, fitInto).image;
}

PictureDecoder::~PictureDecoder() {
    // Every job is told to stop before any is joined, so they all wind down together rather than
    // one after another; the threads use this, so all must be joined before the object goes.
    for (Job& job : jobs_) job.cancel->store(true);
    for (Job& job : jobs_) job.thread.join();
}

void PictureDecoder::Start(const QString& path, int kind, QSize fitInto, Done done) {
    StartWork([path, kind, fitInto](
                  const std::atomic<bool>* cancel) { return loadPictureFile(path, kind, fitInto, cancel); },
              std::move(done));
}

void PictureDecoder::StartWork(Work work, Done done) {
    // Cancel drops the result of every earlier decode; joinEnded then reaps only threads that have
    // already ended, so Start never waits on a decode still running.
    Cancel();
    joinEnded();
    // Each start gets a new number, and a result is delivered only while its number is still
    // current_, so a later Start silences every earlier one.
    const std::uint64_t number = ++current_;
    busy_ = true;
    Job job;
    job.cancel = std::make_shared<std::atomic<bool>>(false);
    job.ended = std::make_shared<std::atomic<bool>>(false);
    job.thread = std::thread([this, work = std::move(work), number, done = std::move(done),
                              cancel = job.cancel, ended = job.ended] {
        LoadedPicture loaded = work(cancel.get());
        // Delivered on the owner's thread; posted events die with the object.
        QMetaObject::invokeMethod(
            this,
            [this, number, done, loaded = std::move(loaded)] {
                // Runs on the owner's thread, where current_ and busy_ are read and written, so
                // neither needs a lock; busy_ false means Cancel came after this decode's Start.
                if (number != current_ || !busy_) return;
                busy_ = false;
                done(loaded);
            },
            Qt::QueuedConnection);
        // Set only after the result is posted, so joinEnded joins only a thread that has nothing
        // left to do.
        ended->store(true);
    });
    jobs_.push_back(std::move(job));
}

void PictureDecoder::Cancel() {
    // Clearing busy_ also drops a result already posted but not yet run, even though its number is
    // still current.
    busy_ = false;
    for (Job& job : jobs_) job.cancel->store(true);
}

void PictureDecoder::joinEnded() {
    // Jobs still running stay in jobs_ until a later Start or the destructor.
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (!it->ended->load()) {
            ++it;
            continue;
        }
        it->thread.join();
        it = jobs_.erase(it);
    }
}

}  // namespace common
