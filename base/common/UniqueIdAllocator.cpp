#include "common/UniqueIdAllocator.h"

#include "common/CWinMutexLock.h"

#include <climits>

int32_t CUniqueIdAllocator::AllocId() {
    CWinMutexLock lock(m_mutex);
    // With every positive id in use there is none to give.
    if (m_inUse.size() >= static_cast<size_t>(INT32_MAX)) return -1;
    do {
        m_lastId = (m_lastId >= INT32_MAX || m_lastId < 0) ? 1 : m_lastId + 1;
    } while (m_inUse.count(m_lastId) != 0);
    m_inUse.insert(m_lastId);
    return m_lastId;
}

int32_t CUniqueIdAllocator::FreeId(int32_t id) {
    CWinMutexLock lock(m_mutex);
    m_inUse.erase(id);
    return 0;
}

CUniqueIdAllocator& GetUniqueIdAllocator() {
    // Never destroyed: objects of static life that outlast it (a device search
    // left open when the program ends) give their ids back during exit.
    static CUniqueIdAllocator* const allocator = new CUniqueIdAllocator;
    return *allocator;
}
