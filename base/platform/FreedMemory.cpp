/*
 * Wraps glibc's malloc_trim and mallopt; call_once lets several threads ask for the heap limits
 * without setting them twice.
 */
#include "platform/FreedMemory.h"

#include <malloc.h>

#include <mutex>

void ReturnFreedMemory() { malloc_trim(0); }

void KeepLargeBlocksOffTheHeap() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes));
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kLargeBlockBytes));
    });
}
