#pragma once

#include <cstddef>
#include <fstream>
#include <unistd.h>

// The resident memory of this process, for tests and benchmarks that show
// memory coming back or staying bounded.
inline size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}
