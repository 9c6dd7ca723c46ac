#pragma once
// A recursive mutex with a timed try-lock. A named one is shared by the
// processes of this user that open the same name (never by other users).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class SharedRegion;

class CWinMutex {
public:
    explicit CWinMutex(const char* name = nullptr);
    ~CWinMutex();
    CWinMutex(const CWinMutex&) = delete;
    CWinMutex& operator=(const CWinMutex&) = delete;

    void Lock();
    void Unlock();
    // True when the mutex was acquired within `ms` milliseconds.
    bool TryLock(uint32_t ms);
    // False when a named mutex could not be created (Lock and TryLock then fail).
    bool IsValid() const;

private:
    void NoteAcquired();
    std::recursive_timed_mutex m_local;
    std::unique_ptr<SharedRegion> m_shared;  // set for a named mutex
    // Holds of a named mutex through this object, so that closing it gives them back.
    std::atomic<int32_t> m_ownerThread{0};
    int m_depth = 0;  // touched by the owner only
    bool m_valid = true;
};
