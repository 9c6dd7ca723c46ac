#pragma once
// A block of memory shared by the processes of one user that open the same
// name, with a recursive guard mutex inside it. It stands in for named kernel
// objects: POSIX shared memory of mode 0600, refused when another user owns it.
// The object is removed when its last user closes it.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <pthread.h>
#include <string>

// The CLOCK_MONOTONIC time `ms` milliseconds from now, for the timed waits on
// process-shared mutexes and condition variables.
timespec DeadlineAfter(uint32_t ms);

class SharedRegion {
public:
    using Initializer = std::function<void(void* payload)>;

    // Opens or creates the region `name` of the given kind. A new region is
    // zero-filled and `init` runs on it before any other opener sees it.
    // Null on failure (including a payload size that differs from the existing one).
    static std::unique_ptr<SharedRegion> Open(const std::string& kind, const std::string& name, size_t payloadSize,
                                              const Initializer& init = nullptr);
    // A region without a name: private to this process and the children it forks.
    static std::unique_ptr<SharedRegion> CreatePrivate(size_t payloadSize, const Initializer& init = nullptr);

    // The system name of a region (for tests and diagnostics).
    static std::string SystemName(const std::string& kind, const std::string& name);

    SharedRegion(const SharedRegion&) = delete;
    SharedRegion& operator=(const SharedRegion&) = delete;
    ~SharedRegion();

    void* Payload() const { return m_payload; }
    // True when this opener created the region.
    bool Created() const { return m_created; }

    // Takes the guard within `ms` (kWaitForever: without limit); the owner may take it again.
    // A guard left by a dead owner is taken over.
    bool Lock(uint32_t ms);
    void Unlock();
    // The guard itself, for condition variables that wait on it.
    pthread_mutex_t* Guard();

    struct Header;  // at the start of the mapping, before the payload

private:
    SharedRegion() = default;
    static std::unique_ptr<SharedRegion> MapNew(int fd, size_t payloadSize, const Initializer& init, bool shared);
    Header* m_header = nullptr;
    void* m_payload = nullptr;
    size_t m_mappedSize = 0;
    std::string m_systemName;
    bool m_created = false;
};
