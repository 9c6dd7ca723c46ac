/*
 * Locks on construction and unlocks in the destructor, so an early return or exception also
 * releases the mutex.
 */
#pragma once
#include "common/WinMutex.h"

// Holds a CWinMutex for a scope.
class CWinMutexLock {
public:
    explicit CWinMutexLock(CWinMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~CWinMutexLock() { m_mutex.Unlock(); }
    CWinMutexLock(const CWinMutexLock&) = delete;
    CWinMutexLock& operator=(const CWinMutexLock&) = delete;

private:
    CWinMutex& m_mutex;
};
