#pragma once
// The stream threads of mode 1 by handle. Handles count up from 1 for the
// life of the process and are never reused, also when an open fails.
#include <memory>
#include <mutex>
#include <vector>

#include "stream/session/ZRTSPSessionInstance.h"

class SessionIndexTable {
public:
    ~SessionIndexTable();

    // Creates and starts the thread of a new stream; null when it cannot start.
    ZRTSPSessionInstance* Open(bool nonBlocking);
    ZRTSPSessionInstance* Find(ZStreamHandle handle);
    // Stops, awaits and destroys the stream's thread.
    void Remove(ZStreamHandle handle);

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<ZRTSPSessionInstance>> m_instances;
};
