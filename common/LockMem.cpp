/*
 * Keeps the whole lock state in a shared block of integers that is read and changed only under the
 * region's own short lock, taken by Guard. Each attempt takes the guard, finds the calling
 * thread's row through Block, and either raises the totals and that row together or lets go,
 * sleeps and tries again until its time is up. A writer counts itself as waiting, which holds back
 * threads without a hold, and moves its own reads aside; UnlockWrite or a timed-out LockWrite
 * returns them through ReacquireReads.
 */
#include "common/LockMem.h"

#include "platform/SharedRegion.h"
#include "platform/ThreadUtil.h"

#include <algorithm>
#include <string>

namespace {

// Kept short so that a lock call stuck behind the guard still gets to check its own time limit.
constexpr uint32_t kGuardWaitMs = 10;
constexpr uint32_t kRetrySleepMs = 1;

}  // namespace

// The shared block: four totals, then per-thread rows sorted by thread id.
// Every value read from it is treated as outside data: the row count is
// clamped to the table before it indexes anything.
class CLockMem::Block {
public:
    explicit Block(void* memory) : m_ints(static_cast<int32_t*>(memory)) {}

    int32_t& WaitingWriters() { return m_ints[0]; }
    int32_t& WriteHolds() { return m_ints[1]; }
    int32_t& ReadHolds() { return m_ints[2]; }

    int Rows() {
        int32_t rows = m_ints[3];
        // The clamped count is also written back: -5 becomes 0 and 0x7FFFFFFF becomes 1024.
        if (rows < 0 || rows > kMaxRows) rows = m_ints[3] = std::clamp<int32_t>(rows, 0, kMaxRows);
        return rows;
    }
    // The table is stored by column, 1024 entries each. Row 2 has its thread id at index 6, writes
    // at 1030, reads at 2054 and set-aside reads at 3078; the last column ends at 4100, the size
    // of the block.
    int32_t& ThreadId(int row) { return m_ints[4 + row]; }
    int32_t& RowWrites(int row) { return m_ints[4 + kMaxRows + row]; }
    int32_t& RowReads(int row) { return m_ints[4 + 2 * kMaxRows + row]; }
    int32_t& RowSetAside(int row) { return m_ints[4 + 3 * kMaxRows + row]; }

    // The row of `tid`, or -1.
    int Find(int32_t tid) {
        // The binary search depends on the ascending ids that Insert and Remove maintain.
        int low = 0;
        int high = Rows() - 1;
        while (low <= high) {
            int mid = low + (high - low) / 2;
            if (ThreadId(mid) == tid) return mid;
            if (ThreadId(mid) < tid)
                low = mid + 1;
            else
                high = mid - 1;
        }
        return -1;
    }

    // A new zeroed row at the sorted place of `tid`; -1 when the table is full.
    int Insert(int32_t tid) {
        int rows = Rows();
        if (rows >= kMaxRows) return -1;
        int at = 0;
        while (at < rows && ThreadId(at) < tid) ++at;
        // Copies from the end downwards so that no row is overwritten before it has moved. With
        // ids 10, 20, 40, adding 30 moves row 2 to row 3 and takes row 2.
        for (int r = rows; r > at; --r) CopyRow(r - 1, r);
        ThreadId(at) = tid;
        RowWrites(at) = RowReads(at) = RowSetAside(at) = 0;
        m_ints[3] = rows + 1;
        return at;
    }

    void Remove(int row) {
        int rows = Rows();
        // Closes the gap upwards from the removed row, again reading each row before it is
        // overwritten.
        for (int r = row; r + 1 < rows; ++r) CopyRow(r + 1, r);
        m_ints[3] = rows - 1;
    }

    // A thread that already has a row needs no new one, so a full table does not turn it away.
    bool HasRoomFor(int row) { return row >= 0 || Rows() < kMaxRows; }
    // Set-aside reads do not count as a hold, but in Empty they keep the row alive, as the count
    // to give back is stored there.
    bool Holds(int row) { return row >= 0 && (RowReads(row) > 0 || RowWrites(row) > 0); }
    bool Empty(int row) { return RowReads(row) <= 0 && RowWrites(row) <= 0 && RowSetAside(row) <= 0; }

    // Removes or zeroes a row that holds nothing.
    void Release(int row, int remove) {
        if (!Empty(row)) return;
        if (remove != 0)
            Remove(row);
        else
            RowReads(row) = RowWrites(row) = RowSetAside(row) = 0;
    }

private:
    void CopyRow(int from, int to) {
        ThreadId(to) = ThreadId(from);
        RowWrites(to) = RowWrites(from);
        RowReads(to) = RowReads(from);
        RowSetAside(to) = RowSetAside(from);
    }

    int32_t* m_ints;
};

CLockMem::CLockMem(IClock& clock) : m_clock(clock) {}

CLockMem::~CLockMem() = default;

int CLockMem::Create(const char* name) {
    // The old region goes first, so after a failed Create the lock and unlock methods find no
    // region and do nothing.
    m_region.reset();
    constexpr size_t size = kBlockInts * sizeof(int32_t);
    if (name == nullptr)
        m_region = SharedRegion::CreatePrivate(size);
    else
        m_region = SharedRegion::Open("lockmem", std::string(name) + "TavWINLOCKMEM", size);
    return m_region ? 0 : 254;
}

bool CLockMem::Guard(uint32_t ms) { return m_region->Lock(ms); }
void CLockMem::Unguard() { m_region->Unlock(); }

int CLockMem::LockRead(uint32_t timeoutMs) {
    if (!m_region) return 0;
    const int32_t tid = CurrentThreadId();
    const uint32_t start = m_clock.TickMs();
    // An elapsed time equal to the limit is still allowed, so a limit of 0 permits an immediate
    // attempt. When the guard is not obtained, its own wait serves as the pause.
    while (timeoutMs == kWaitForever || TickDiff(m_clock.TickMs(), start) <= timeoutMs) {
        if (!Guard(kGuardWaitMs)) continue;
        Block block(m_region->Payload());
        int row = block.Find(tid);
        // A thread with a hold gets in even past a waiting writer. Otherwise it would wait for the
        // writer while the writer waits for its hold.
        if (block.Holds(row) || (block.HasRoomFor(row) && block.WriteHolds() <= 0 && block.WaitingWriters() <= 0)) {
            if (row < 0) row = block.Insert(tid);
            ++block.ReadHolds();
            ++block.RowReads(row);
            Unguard();
            return 1;
        }
        Unguard();
        m_clock.SleepMs(kRetrySleepMs);
    }
    return 0;
}

int CLockMem::LockWrite(uint32_t timeoutMs) {
    if (!m_region) return 0;
    const int32_t tid = CurrentThreadId();
    const uint32_t start = m_clock.TickMs();
    // Makes one call add one waiting writer however many passes it takes; the success and time-out
    // paths each take it off again.
    bool counted = false;
    while (timeoutMs == kWaitForever || TickDiff(m_clock.TickMs(), start) <= timeoutMs) {
        if (!Guard(kGuardWaitMs)) continue;
        Block block(m_region->Payload());
        if (!counted) {
            ++block.WaitingWriters();
            counted = true;
        }
        int row = block.Find(tid);
        bool proceed = row >= 0 && block.RowWrites(row) > 0;
        if (!proceed) {
            // With two reads of ours and one of another thread, ReadHolds drops from 3 to 1 and
            // only the other read is waited for. The row's reads are 0 afterwards, so later passes
            // move nothing twice.
            if (row >= 0 && block.RowReads(row) > 0) {
                // Our own reads must not block us: set them aside.
                block.RowSetAside(row) += block.RowReads(row);
                block.ReadHolds() -= block.RowReads(row);
                block.RowReads(row) = 0;
            }
            proceed = block.HasRoomFor(row) && block.ReadHolds() <= 0 && block.WriteHolds() <= 0;
        }
        if (proceed) {
            if (row < 0) row = block.Insert(tid);
            ++block.WriteHolds();
            ++block.RowWrites(row);
            --block.WaitingWriters();
            Unguard();
            return 1;
        }
        Unguard();
        m_clock.SleepMs(kRetrySleepMs);
    }
    // A writer that gives up must withdraw its count, or new readers would stay blocked; hence the
    // unlimited wait for the guard. Its set-aside reads are returned after Unguard because
    // ReacquireReads takes the guard itself.
    if (counted && Guard(kWaitForever)) {
        Block block(m_region->Payload());
        --block.WaitingWriters();
        int row = block.Find(tid);
        int32_t setAside = row >= 0 ? block.RowSetAside(row) : 0;
        if (setAside > 0) block.RowSetAside(row) = 0;
        Unguard();
        if (setAside > 0) ReacquireReads(tid, setAside);
    }
    return 0;
}

void CLockMem::UnlockRead(int remove) {
    if (!m_region || !Guard(kWaitForever)) return;
    Block block(m_region->Payload());
    int row = block.Find(CurrentThreadId());
    // An unlock without a matching hold changes nothing, so the totals cannot drop below the holds
    // in the rows.
    if (row >= 0 && block.RowReads(row) > 0) {
        --block.RowReads(row);
        --block.ReadHolds();
        block.Release(row, remove);
    }
    Unguard();
}

void CLockMem::UnlockWrite(int remove) {
    if (!m_region || !Guard(kWaitForever)) return;
    const int32_t tid = CurrentThreadId();
    Block block(m_region->Payload());
    int row = block.Find(tid);
    if (row < 0 || block.RowWrites(row) <= 0) {
        Unguard();
        return;
    }
    --block.RowWrites(row);
    --block.WriteHolds();
    int32_t setAside = 0;
    // Only the outermost release returns the reads; with two write holds, the first unlock leaves
    // them set aside.
    if (block.RowWrites(row) == 0 && block.RowSetAside(row) > 0) {
        setAside = block.RowSetAside(row);
        block.RowSetAside(row) = 0;
    }
    // The row is kept when reads are due back, so ReacquireReads finds it even if the table has
    // filled up meanwhile.
    block.Release(row, setAside > 0 ? 0 : remove);
    Unguard();
    if (setAside > 0) ReacquireReads(tid, setAside);
}

// Gives a thread back the reads it set aside, waiting like a new reader unless
// it still holds the lock.
void CLockMem::ReacquireReads(int32_t tid, int32_t count) {
    // Has no time limit, as the caller relies on its reads being back. Another writer can get in
    // before that, so data read before an upgrade may have changed after it.
    while (true) {
        if (Guard(kGuardWaitMs)) {
            Block block(m_region->Payload());
            int row = block.Find(tid);
            if (block.Holds(row) || (block.HasRoomFor(row) && block.WriteHolds() <= 0 && block.WaitingWriters() <= 0)) {
                if (row < 0) row = block.Insert(tid);
                block.RowReads(row) += count;
                block.ReadHolds() += count;
                Unguard();
                return;
            }
            Unguard();
        }
        m_clock.SleepMs(kRetrySleepMs);
    }
}
