/*
 * Owns the stream instances and finds them by handle, with one mutex guarding the array. Starting
 * and destroying an instance happen outside that lock, so a slow stream does not hold up lookups
 * of the others.
 */
#include "stream/session/SessionIndexTable.h"

#include <atomic>

#include "stream/log/KsLog.h"

namespace {
std::atomic<ZStreamHandle> g_lastIndex{0};  // process-wide, never reused
}  // namespace

SessionIndexTable::~SessionIndexTable() {
    std::vector<std::unique_ptr<ZRTSPSessionInstance>> instances;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The array is emptied under the lock, and the instances are destroyed after it is
        // released.
        instances.swap(m_instances);
    }
    instances.clear();  // in array order
}

ZRTSPSessionInstance* SessionIndexTable::Open(bool nonBlocking) {
    // The number is taken before the start, so if stream 5 fails to start, the next one gets 6.
    const ZStreamHandle index = ++g_lastIndex;
    auto instance = std::make_unique<ZRTSPSessionInstance>(index, nonBlocking);
    if (!instance->Start()) {
        KsError("Failed to create ZRTSPSessionInstance thread GetLastError() = %d, session index = %d\n", errno, index);
        return nullptr;
    }
    KsTrace("Succeed to create ZRTSPSessionInstance, session index = %d\n", index);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Added after a successful start, so Find never returns an instance that is not yet started.
    // The pointer handed out survives growth of the array, because the array holds owning pointers
    // and not the objects.
    m_instances.push_back(std::move(instance));
    return m_instances.back().get();
}

// The table keeps ownership: the result is valid until Remove is called for this handle or the
// table is destroyed.
ZRTSPSessionInstance* SessionIndexTable::Find(ZStreamHandle handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& instance : m_instances)
        if (instance->Index() == handle) return instance.get();
    return nullptr;
}

void SessionIndexTable::Remove(ZStreamHandle handle) {
    std::unique_ptr<ZRTSPSessionInstance> removed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_instances.begin(); it != m_instances.end(); ++it) {
            if ((*it)->Index() == handle) {
                removed = std::move(*it);
                m_instances.erase(it);
                break;
            }
        }
    }
    // Destroyed outside the lock: it waits for the stream's thread.
}
