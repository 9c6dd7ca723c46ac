#pragma once
// A reader-writer lock whose state lives in shared memory, so that threads of
// the processes of one user that create it with the same name share one lock.
// Recursive per thread; waiting writers go before new readers; a thread that
// holds read locks may take the write lock (its reads are set aside and given
// back when it releases the write lock). Serves at most 1024 threads at once.
#include "platform/Clock.h"

#include <cstdint>
#include <memory>

class SharedRegion;

class CLockMem {
public:
    explicit CLockMem(IClock& clock = SystemClock());
    ~CLockMem();
    CLockMem(const CLockMem&) = delete;
    CLockMem& operator=(const CLockMem&) = delete;

    // Opens or creates the lock `name` (null: a lock private to this process).
    // 0 on success, 254 when the shared block cannot be created.
    int Create(const char* name);
    // 1 when acquired within `timeoutMs` (INFINITE: without limit), 0 on time-out
    // or when the lock was never created.
    int LockRead(uint32_t timeoutMs);
    int LockWrite(uint32_t timeoutMs);
    // Release one hold of the calling thread; a row left empty is removed
    // (`remove` non-zero) or kept with zero counts.
    void UnlockRead(int remove = 1);
    void UnlockWrite(int remove = 1);

    // Size of the shared block: 4100 signed 32-bit integers.
    static constexpr int kBlockInts = 4100;
    static constexpr int kMaxRows = 1024;

private:
    class Block;
    bool Guard(uint32_t ms);
    void Unguard();
    void ReacquireReads(int32_t tid, int32_t count);

    IClock& m_clock;
    std::unique_ptr<SharedRegion> m_region;
};
