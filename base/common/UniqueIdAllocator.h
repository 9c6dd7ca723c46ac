#pragma once
// Hands out positive 32-bit ids that are unique among the ids in use.
#include "common/WinMutex.h"

#include <cstdint>
#include <set>

class CUniqueIdAllocator {
public:
    // `lastId` is the id the next one follows (0: start at 1).
    explicit CUniqueIdAllocator(int32_t lastId = 0) : m_lastId(lastId) {}

    // A new id, skipping ids in use; after 2147483647 it starts again at 1.
    int32_t AllocId();
    // Gives an id back; always 0.
    int32_t FreeId(int32_t id);

private:
    CWinMutex m_mutex;
    std::set<int32_t> m_inUse;
    int32_t m_lastId;
};

// This library's own allocator.
CUniqueIdAllocator& GetUniqueIdAllocator();
