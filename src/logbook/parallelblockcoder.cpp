#include "logbook/parallelblockcoder.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "logbook/bytestream.h"
#include "logbook/logbookfile.h"

namespace logbook {

struct ParallelBlockCoder::Batch {
    // With a count given, counts this batch as alive and raises most to the peak; with none, it
    // does nothing.
    explicit Batch(BatchCount* count) : count_(count) {
        if (!count_) return;
        count_->most = std::max(count_->most, ++count_->alive);
    }
    ~Batch() {
        if (count_) --count_->alive;
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    BatchCount* count_;
    // Sized for batchBlocks blocks of Compressx::bufferSize bytes; allocated once per batch and
    // kept when the batch is reused.
    std::vector<std::uint8_t> items = std::vector<std::uint8_t>(batchBlocks * Compressx::bufferSize);
    std::size_t used = 0;  // bytes of items taken
    std::vector<std::size_t> sizes;
    std::vector<std::uint8_t> coded;
    // Set under mutex_ by the worker that filled coded; the writer reads it under the same lock.
    bool done = false;
};

ParallelBlockCoder::ParallelBlockCoder(ByteWriter& out, std::size_t threads, BatchCount* count)
    : out_(out), count_(count), most_(batchLimit(threads)) {
    for (std::size_t i = 0; i < threads; ++i) coders_.emplace_back([this] { code(); });
}

ParallelBlockCoder::~ParallelBlockCoder() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that a coder between its check and its wait cannot miss the
        // wake-up.
        ending_ = true;
    }
    workReady_.notify_all();
    for (auto& coder : coders_) coder.join();
}

std::size_t ParallelBlockCoder::threadsHere() {
    // hardware_concurrency may report 0; either 0 or 1 core gives 0, which codeBlocks reads as
    // coding on this thread. For example, 4 cores give 4 threads and batchLimit 9.
    const std::size_t cores = std::min<std::size_t>(std::thread::hardware_concurrency(), 8);
    return cores > 1 ? cores : 0;
}

std::uint8_t* ParallelBlockCoder::room() {
    if (!filling_) filling_ = freshBatch();
    return filling_->items.data() + filling_->used;
}

void ParallelBlockCoder::take(std::size_t n) {
    filling_->sizes.push_back(n);
    filling_->used += n;
    if (filling_->sizes.size() == batchBlocks) hand();
}

void ParallelBlockCoder::finish() {
    if (filling_) hand();
    while (!inOrder_.empty()) writeOldest();
}

// A written batch again, or a new one while fewer than most_ are made; at the limit, the oldest in
// flight is written first to free its batch.
std::unique_ptr<ParallelBlockCoder::Batch> ParallelBlockCoder::freshBatch() {
    // For example, with 2 threads most_ is 5: the sixth batch is never allocated, and the writer
    // frees one by writing the oldest.
    if (spare_.empty() && made_ == most_) writeOldest();
    if (spare_.empty()) {
        ++made_;
        return std::make_unique<Batch>(count_);
    }
    std::unique_ptr<Batch> batch = std::move(spare_.back());
    spare_.pop_back();
    // coded is not cleared here: code() moves it into a ByteWriter, so its storage is reused.
    batch->used = 0;
    batch->sizes.clear();
    batch->done = false;
    return batch;
}

// A wake-up costs a system call: each side wakes the other only when it waits.
void ParallelBlockCoder::hand() {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        // The batch enters both queues under one lock, so a worker never finishes a batch the
        // writer does not yet know of.
        todo_.push_back(filling_.get());
        inOrder_.push_back(std::move(filling_));
        wake = idleCoders_ > 0;
    }
    if (wake) workReady_.notify_one();
    // Batches done in order are written as soon as they are; the writer waits only when it is far
    // ahead of the coders.
    while (!inOrder_.empty() && (inOrder_.size() > 2 * coders_.size() || oldestDone())) writeOldest();
}

bool ParallelBlockCoder::oldestDone() {
    std::lock_guard lock(mutex_);
    return inOrder_.front()->done;
}

void ParallelBlockCoder::writeOldest() {
    {
        std::unique_lock lock(mutex_);
        // A loop, because a wake-up may be spurious or may come for a batch other than the front.
        while (!inOrder_.front()->done) {
            writerWaits_ = true;
            batchDone_.wait(lock);
            writerWaits_ = false;
        }
    }
    // Only this thread pops inOrder_, so the front cannot change between the two locks.
    std::unique_ptr<Batch> batch = std::move(inOrder_.front());
    {
        std::lock_guard lock(mutex_);
        inOrder_.pop_front();
    }
    out_.write(batch->coded.data(), batch->coded.size());
    spare_.push_back(std::move(batch));
}

void ParallelBlockCoder::code() {
    // Each worker has its own Compressx, reset once before its first batch.
    auto cx = std::make_unique<Compressx>();
    cx->ResetWriter();
    std::unique_lock lock(mutex_);
    for (;;) {
        while (!ending_ && todo_.empty()) {
            ++idleCoders_;
            workReady_.wait(lock);
            --idleCoders_;
        }
        // Reached only once ending_ is set and nothing is left to code.
        if (todo_.empty()) return;
        Batch* batch = todo_.front();
        todo_.pop_front();
        // Coding runs without the lock, so the writer and the other workers go on meanwhile.
        lock.unlock();
        ByteWriter coded(std::move(batch->coded));
        std::size_t at = 0;
        for (const std::size_t n : batch->sizes) {
            cx->CodeBlock(batch->items.data() + at, n, coded);
            at += n;
        }
        batch->coded = coded.takeBytes();
        lock.lock();
        batch->done = true;
        // The notify is skipped unless the writer is waiting, to save a system call.
        if (writerWaits_) batchDone_.notify_one();
    }
}

std::vector<std::uint8_t> codeBlocks(const std::vector<std::uint8_t>& items, std::size_t threads,
                                     ParallelBlockCoder::BatchCount* count) {
    // The signature and the 4 bytes after it are copied uncoded.
    constexpr std::size_t head = logbookSignature.size() + 4;
    ByteWriter out;
    out.reserve(items.size());
    out.write(items.data(), std::min(head, items.size()));
    std::optional<ParallelBlockCoder> coder;
    if (threads > 0) coder.emplace(out, threads, count);
    auto cx = std::make_unique<Compressx>();
    cx->ResetWriter();
    // Each block in items is a 2-byte little-endian count followed by that many bytes. For
    // example, 0x10 0x01 gives 272. The loop stops when fewer than 2 bytes remain.
    for (std::size_t at = head; at + 2 <= items.size();) {
        const std::size_t itemCount = items[at] | std::size_t{items[at + 1]} << 8;
        at += 2;
        // n is clipped to the bytes left and to blockLimit, but at still advances by the full
        // itemCount.
        const std::size_t n = std::min({itemCount, items.size() - at, Compressx::blockLimit});
        if (coder) {
            std::memcpy(coder->room(), items.data() + at, n);
            coder->take(n);
        } else {
            cx->CodeBlock(items.data() + at, n, out);
        }
        at += itemCount;
    }
    if (coder) coder->finish();
    return out.takeBytes();
}

}  // namespace logbook
