// The coder a packed write codes its blocks with on threads of its own, and the coding of the
// blocks a write gathered uncoded (codeLogbookBlocks). The logbook library's own: its writer and its
// tests include it; everyone else writes through logbookfile.h.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "logbook/compressx.h"

namespace logbook {

class ByteWriter;

// Codes the blocks a writer emits on threads of its own and writes them into out in the order they
// came: the same bytes as coding each where it was emitted. Blocks go in batches, so a thread
// has work for a while; the coder owns its batches, holds no more of them than can be in flight
// (batchLimit), uses each again once it is written, and frees them all when it ends: a save of
// any size holds a few megabytes here, and none once its write has ended.
class ParallelBlockCoder final : public Compressx::BlockSink {
public:
    // The batches of one coder alive now and the most alive at once, for a caller that watches its
    // cap. Batches are made and freed on the thread that owns the coder, so the count needs no lock.
    struct BatchCount {
        std::size_t alive = 0;
        std::size_t most = 0;
    };

    // count, when given, outlives the coder.
    ParallelBlockCoder(ByteWriter& out, std::size_t threads, BatchCount* count = nullptr);
    ~ParallelBlockCoder();
    ParallelBlockCoder(const ParallelBlockCoder&) = delete;
    ParallelBlockCoder& operator=(const ParallelBlockCoder&) = delete;

    // The thread count worth using here, or 0 where one thread is all there is.
    static std::size_t threadsHere();
    // The batches in flight with that many threads: handed and not yet written (the writer waits
    // for the oldest beyond two a thread), and the one being filled.
    static constexpr std::size_t batchLimit(std::size_t threads) { return 2 * threads + 1; }

    std::uint8_t* room() override;
    void take(std::size_t n) override;

    // Writes every block taken; the caller then flushes out.
    void finish();

private:
    static constexpr std::size_t batchBlocks = 32;
    struct Batch;

    std::unique_ptr<Batch> freshBatch();
    void hand();
    bool oldestDone();
    void writeOldest();
    void code();

    ByteWriter& out_;
    BatchCount* count_;
    const std::size_t most_;  // batches this coder may make
    std::size_t made_ = 0;
    std::unique_ptr<Batch> filling_;
    std::vector<std::unique_ptr<Batch>> spare_;
    std::mutex mutex_;
    std::condition_variable workReady_;  // coders wait here for a batch
    std::condition_variable batchDone_;  // the writer waits here for the oldest batch
    std::size_t idleCoders_ = 0;
    bool writerWaits_ = false;
    std::deque<std::unique_ptr<Batch>> inOrder_;  // handed, not yet written, oldest first
    std::deque<Batch*> todo_;                     // handed, not yet taken by a coder
    bool ending_ = false;
    std::vector<std::thread> coders_;  // last: they start once the members they use exist
};

// The bytes of a packed logbook from the items encodeLogbookItems gave, its blocks coded by that
// many threads of a ParallelBlockCoder (counting its batches in count when given), or on this
// thread, one by one, for 0 threads.
std::vector<std::uint8_t> codeBlocks(const std::vector<std::uint8_t>& items, std::size_t threads,
                                     ParallelBlockCoder::BatchCount* count = nullptr);

}  // namespace logbook
