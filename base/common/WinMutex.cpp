#include "common/WinMutex.h"

#include "platform/Clock.h"
#include "platform/SharedRegion.h"
#include "platform/ThreadUtil.h"

#include <chrono>

CWinMutex::CWinMutex(const char* name) {
    if (name != nullptr) {
        m_shared = SharedRegion::Open("mutex", name, 0);
        m_valid = m_shared != nullptr;
    }
}

CWinMutex::~CWinMutex() {
    // A named mutex closed by its owner is released, so other processes are not left waiting.
    if (m_shared && m_ownerThread.load() == CurrentThreadId()) {
        while (m_depth-- > 0) m_shared->Unlock();
    }
}

void CWinMutex::NoteAcquired() {
    m_ownerThread.store(CurrentThreadId());
    ++m_depth;
}

bool CWinMutex::IsValid() const { return m_valid; }

void CWinMutex::Lock() {
    if (!m_valid) return;
    if (m_shared) {
        if (m_shared->Lock(kWaitForever)) NoteAcquired();
    } else
        m_local.lock();
}

void CWinMutex::Unlock() {
    if (!m_valid) return;
    if (m_shared) {
        // The same named mutex may have been taken through another object of
        // this thread; the system mutex itself refuses a thread that does not own it.
        if (m_ownerThread.load() == CurrentThreadId() && m_depth > 0 && --m_depth == 0) m_ownerThread.store(0);
        m_shared->Unlock();
    } else
        m_local.unlock();
}

bool CWinMutex::TryLock(uint32_t ms) {
    if (!m_valid) return false;
    if (m_shared) {
        if (!m_shared->Lock(ms)) return false;
        NoteAcquired();
        return true;
    }
    if (ms == kWaitForever) {
        m_local.lock();
        return true;
    }
    return m_local.try_lock_for(std::chrono::milliseconds(ms));
}
