#include "logbook/bytestream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

namespace logbook {

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::size_t kFirstMemorySize = 64 * 1024;
// An overlapped writer's buffers: large enough that handing one over is rare, small enough that
// the last one's write, which nothing overlaps, is short.
constexpr std::size_t kOverlappedChunk = 1024 * 1024;

// An empty span may carry a null pointer; memcpy must never see one, even for 0 bytes.
constexpr std::uint8_t kNoBytes[1] = {};

// An overlapped writer's buffers, kept for the next writer: fresh memory costs a page fault a
// page, which on some machines costs more than writing the page to the file.
class KeptChunks {
public:
    static std::vector<std::uint8_t> take() {
        std::lock_guard lock(mutex());
        std::vector<std::vector<std::uint8_t>>& kept = chunks();
        if (kept.empty()) return std::vector<std::uint8_t>(kOverlappedChunk);
        std::vector<std::uint8_t> chunk = std::move(kept.back());
        kept.pop_back();
        return chunk;
    }
    static void give(std::vector<std::uint8_t>&& chunk) {
        constexpr std::size_t most = 8;
        if (chunk.size() != kOverlappedChunk) return;
        std::lock_guard lock(mutex());
        if (chunks().size() < most) chunks().push_back(std::move(chunk));
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::vector<std::uint8_t>>& chunks() {
        static std::vector<std::vector<std::uint8_t>> kept;
        return kept;
    }
};

}  // namespace

ByteReader::ByteReader(std::span<const std::uint8_t> bytes)
    : begin_(bytes.empty() ? kNoBytes : bytes.data()), pos_(begin_), end_(pos_ + bytes.size()) {}

ByteReader::ByteReader(std::FILE* file) : file_(file), buffer_(kBufferSize) {
    pos_ = buffer_.data();
    end_ = pos_;
    const off_t position = ftello(file_);
    fileAt_ = position > 0 ? static_cast<std::uint64_t>(position) : 0;
}

std::size_t ByteReader::readSlow(void* out, std::size_t n) {
    auto* dest = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < n) {
        const std::size_t buffered = static_cast<std::size_t>(end_ - pos_);
        if (buffered > 0) {
            const std::size_t take = std::min(buffered, n - done);
            std::memcpy(dest + done, pos_, take);
            pos_ += take;
            done += take;
            continue;
        }
        if (!file_ || error_) break;
        // Large requests bypass the buffer: one copy fewer.
        if (n - done >= buffer_.size()) {
            const std::size_t wanted = n - done;
            const std::size_t got = std::fread(dest + done, 1, wanted, file_);
            fileAt_ += got;
            done += got;
            if (got < wanted && std::ferror(file_)) error_ = true;
            break;
        }
        if (!refill()) break;
    }
    if (done < n) atEnd_ = true;
    return done;
}

bool ByteReader::refill() {
    const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    fileAt_ += got;
    pos_ = buffer_.data();
    end_ = pos_ + got;
    if (got < buffer_.size() && std::ferror(file_)) error_ = true;
    return got > 0;
}

std::uint64_t ByteReader::remaining() const {
    const std::uint64_t buffered = static_cast<std::uint64_t>(end_ - pos_);
    if (!file_) return buffered;
    struct stat info {};
    if (fstat(fileno(file_), &info) != 0) return buffered;
    const off_t position = ftello(file_);
    if (position < 0 || info.st_size <= position) return buffered;
    return buffered + static_cast<std::uint64_t>(info.st_size - position);
}

std::uint64_t ByteReader::size() const {
    if (!file_) return static_cast<std::uint64_t>(end_ - begin_);
    struct stat info {};
    if (fstat(fileno(file_), &info) != 0 || info.st_size < 0) return tell() + remaining();
    return static_cast<std::uint64_t>(info.st_size);
}

std::size_t ByteReader::peek(std::uint64_t offset, void* out, std::size_t n) const {
    if (!file_) {
        const auto all = static_cast<std::uint64_t>(end_ - begin_);
        if (offset >= all) return 0;
        const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(n, all - offset));
        std::memcpy(out, begin_ + offset, got);
        return got;
    }
    // By offset, which leaves the stream's own position alone.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fileno(file_), static_cast<std::uint8_t*>(out) + done, n - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Counted, not asked of the file: a logbook's reader tells at every record.
std::uint64_t ByteReader::tell() const {
    if (!file_) return static_cast<std::uint64_t>(pos_ - begin_);
    return fileAt_ - static_cast<std::uint64_t>(end_ - pos_);
}

bool ByteReader::seek(std::uint64_t offset) {
    atEnd_ = false;
    if (!file_) {
        pos_ = begin_ + std::min<std::uint64_t>(offset, static_cast<std::uint64_t>(end_ - begin_));
        return true;
    }
    pos_ = buffer_.data();
    end_ = pos_;
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
        fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
        error_ = true;
        atEnd_ = true;
        return false;
    }
    fileAt_ = offset;
    return true;
}

bool ByteReader::seekPattern(std::span<const std::uint8_t> pattern) {
    if (pattern.empty()) return true;
    for (;;) {
        const std::uint8_t* found = std::search(pos_, end_, pattern.begin(), pattern.end());
        if (found != end_) {
            pos_ = found;
            return true;
        }
        // The pattern may start in the last bytes and go on in the next buffer: those are kept.
        const std::size_t keep = std::min(static_cast<std::size_t>(end_ - pos_), pattern.size() - 1);
        if (!file_ || error_) {
            pos_ = end_;
            atEnd_ = true;
            return false;
        }
        std::memmove(buffer_.data(), end_ - keep, keep);
        const std::size_t got = std::fread(buffer_.data() + keep, 1, buffer_.size() - keep, file_);
        fileAt_ += got;
        if (got < buffer_.size() - keep && std::ferror(file_)) error_ = true;
        pos_ = buffer_.data();
        end_ = pos_ + keep + got;
        if (got == 0) {
            pos_ = end_;
            atEnd_ = true;
            return false;
        }
    }
}

// The thread that writes an overlapped writer's full buffers into its file, in order. A few
// buffers take turns, so that neither side waits for the other to wake while the other has work.
class ByteWriter::FileThread {
public:
    static constexpr std::size_t spareChunks = 3;  // beside the one the caller fills

    explicit FileThread(std::FILE* file) : file_(file), thread_([this] { run(); }) {
        for (std::size_t i = 0; i < spareChunks; ++i) empty_.push_back(KeptChunks::take());
    }
    ~FileThread() {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        writerWakes_.notify_one();
        thread_.join();
        for (auto& chunk : empty_) KeptChunks::give(std::move(chunk));
        for (auto& [chunk, n] : full_) KeptChunks::give(std::move(chunk));
    }

    // Takes n bytes of chunk to write and gives back an empty buffer for the caller to fill next.
    // Returns the errno of any failed write so far (nothing more is then written).
    int handOver(std::vector<std::uint8_t>& chunk, std::size_t n) {
        std::unique_lock lock(mutex_);
        if (error_ != 0) return error_;
        full_.emplace_back(std::move(chunk), n);
        if (writerWaits_) writerWakes_.notify_one();
        while (empty_.empty() && error_ == 0) {
            callerWaits_ = true;
            callerWakes_.wait(lock);
            callerWaits_ = false;
        }
        if (error_ != 0) return error_;
        chunk = std::move(empty_.back());
        empty_.pop_back();
        return 0;
    }
    // Waits for every write handed over; returns the errno of any failed write.
    int finish() {
        std::unique_lock lock(mutex_);
        while ((!full_.empty() || writing_) && error_ == 0) {
            callerWaits_ = true;
            callerWakes_.wait(lock);
            callerWaits_ = false;
        }
        return error_;
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            while (full_.empty() && !ending_) {
                writerWaits_ = true;
                writerWakes_.wait(lock);
                writerWaits_ = false;
            }
            if (full_.empty() || error_ != 0) return;
            auto [chunk, n] = std::move(full_.front());
            full_.pop_front();
            writing_ = true;
            lock.unlock();
            errno = 0;
            const bool written = std::fwrite(chunk.data(), 1, n, file_) == n;
            const int error = written ? 0 : (errno != 0 ? errno : EIO);
            lock.lock();
            writing_ = false;
            if (error_ == 0) error_ = error;
            empty_.push_back(std::move(chunk));
            if (callerWaits_) callerWakes_.notify_one();
        }
    }

    std::FILE* file_;
    std::mutex mutex_;
    std::condition_variable writerWakes_;
    std::condition_variable callerWakes_;
    std::deque<std::pair<std::vector<std::uint8_t>, std::size_t>> full_;  // to write, oldest first
    std::vector<std::vector<std::uint8_t>> empty_;
    bool writing_ = false;
    bool writerWaits_ = false;
    bool callerWaits_ = false;
    bool ending_ = false;
    int error_ = 0;
    std::thread thread_;  // last: it starts once the members it uses exist
};

ByteWriter::ByteWriter() = default;

ByteWriter::ByteWriter(std::vector<std::uint8_t> room) : buffer_(std::move(room)) {
    buffer_.resize(buffer_.capacity());
}

ByteWriter::ByteWriter(std::FILE* file) : file_(file), buffer_(kBufferSize) {}

ByteWriter::ByteWriter(std::FILE* file, Overlapped)
    : file_(file), thread_(std::make_unique<FileThread>(file)), buffer_(KeptChunks::take()) {}

ByteWriter::~ByteWriter() {
    if (thread_) {
        thread_.reset();
        KeptChunks::give(std::move(buffer_));
    }
}

bool ByteWriter::handOver() {
    if (used_ == 0) return !error_;
    if (thread_) {
        if (const int error = thread_->handOver(buffer_, used_); error != 0) fail(error);
    } else if (std::fwrite(buffer_.data(), 1, used_, file_) != used_) {
        fail();
    }
    used_ = 0;
    return !error_;
}

std::size_t ByteWriter::writeSlow(const void* data, std::size_t n) {
    if (error_) return 0;
    if (n == 0) return 0;
    const auto* src = static_cast<const std::uint8_t*>(data);
    if (!file_) {
        // Doubling keeps the copies of a growing logbook to about one per byte.
        buffer_.resize(std::max({used_ + n, 2 * buffer_.size(), kFirstMemorySize}));
        std::memcpy(buffer_.data() + used_, src, n);
        used_ += n;
        return n;
    }
    // The inline path only falls through here when the buffer cannot take n more bytes.
    if (!handOver()) return 0;
    if (n >= buffer_.size() && !thread_) {
        if (std::fwrite(src, 1, n, file_) != n) fail();
        return error_ ? 0 : n;
    }
    for (std::size_t done = 0; done < n;) {
        const std::size_t take = std::min(n - done, buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, src + done, take);
        used_ += take;
        done += take;
        if (done < n && !handOver()) return 0;
    }
    return n;
}

void ByteWriter::reserve(std::size_t n) {
    if (!file_ && n > buffer_.size()) buffer_.resize(n);
}

std::vector<std::uint8_t> ByteWriter::takeBytes() {
    if (file_) return {};
    buffer_.resize(used_);
    used_ = 0;
    return std::move(buffer_);
}

void ByteWriter::fail(int errorCode) {
    if (!error_) errorCode_ = errorCode != 0 ? errorCode : errno != 0 ? errno : EIO;
    error_ = true;
}

bool ByteWriter::flush() {
    if (!file_ || error_) return !error_;
    (void)handOver();
    if (thread_) {
        if (const int error = thread_->finish(); error != 0) fail(error);
        if (error_) return false;
    }
    if (std::fflush(file_) != 0) fail();
    return !error_;
}

}  // namespace logbook
