#pragma once
// Gives memory the process has freed back to the system. The allocator keeps
// freed blocks for reuse, so a burst of large documents that have gone would
// otherwise leave the process gigabytes bigger for good.
void ReturnFreedMemory();
