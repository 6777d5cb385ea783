/*
 * Raises the C library's mmap and trim thresholds once, so that blocks freed by repeated large
 * allocations stay in the heap for reuse.
 */
#include "platform/memorytuning.h"

#include <malloc.h>

namespace platform {

void keepFreedMemoryForReuse() {
    constexpr int fromHeapBelow = 32 * 1024 * 1024;
    // A refused mallopt setting keeps the library default, and the function reports nothing.
    constexpr int keptAtTop = 64 * 1024 * 1024;
    (void)mallopt(M_MMAP_THRESHOLD, fromHeapBelow);
    (void)mallopt(M_TRIM_THRESHOLD, keptAtTop);
}

}  // namespace platform
