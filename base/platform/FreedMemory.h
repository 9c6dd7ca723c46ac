#pragma once
// Gives memory the process has freed back to the system. The allocator keeps
// freed blocks for reuse, so a burst of large documents that have gone would
// otherwise leave the process gigabytes bigger for good.
#include <cstddef>

void ReturnFreedMemory();

// Blocks of this size and more come straight from the system and go back to
// it when freed. Left to itself the allocator raises that bound to the largest
// block freed so far (up to 32 MiB) and keeps twice as much free at the top of
// each thread's heap, where trimming cannot reach: every thread that once
// parsed a large message (its text grows through ever larger blocks) would
// keep its megabytes for the rest of the session.
constexpr size_t kLargeBlockBytes = 1u << 20;
// Sets that bound, and keeps at most twice it free at the top of a heap, for
// the whole process (once; later calls do nothing).
void KeepLargeBlocksOffTheHeap();
