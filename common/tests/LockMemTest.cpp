/*
 * Tests the lock within a thread, between threads and between processes. Holds belong to a thread,
 * so whether others are shut out is probed from a second thread or a child process, often with a
 * limit of 0 to get an immediate answer. A probe that acquires the lock releases it on the same
 * thread, since an unlock elsewhere would not find its row.
 */
#include "TestSupport.h"
#include "common/LockMem.h"
#include "common/WinTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs `probe` on another thread and returns its result.
template <class F>
int OnOtherThread(F probe) {
    // The join orders the write before the return, so a plain int is enough.
    int result = -1;
    std::thread([&] { result = probe(); }).join();
    return result;
}

}  // namespace

// Without Create, locking fails and unlocking is a no-op rather than a crash.
TEST(LockMem, NotCreatedLocksNothing) {
    CLockMem lock;
    EXPECT_EQ(lock.LockRead(0), 0);
    EXPECT_EQ(lock.LockWrite(0), 0);
    lock.UnlockRead();
    lock.UnlockWrite();
}

TEST(LockMem, ReadersShareWritersExclude) {
    CLockMem lock;
    ASSERT_EQ(lock.Create(nullptr), 0);
    ASSERT_EQ(lock.LockRead(0), 1);
    EXPECT_EQ(OnOtherThread([&] {
                  int got = lock.LockRead(0);
                  if (got) lock.UnlockRead();
                  return got;
              }),
              1);
    // LockWrite(0) against another thread's read fails and leaves no waiting writer behind:
    EXPECT_EQ(OnOtherThread([&] { return lock.LockWrite(0); }), 0);
    // This read would be refused if the timed-out writer above still counted as waiting.
    EXPECT_EQ(OnOtherThread([&] {
                  int got = lock.LockRead(0);
                  if (got) lock.UnlockRead();
                  return got;
              }),
              1);
    lock.UnlockRead();
    EXPECT_EQ(OnOtherThread([&] {
                  int got = lock.LockWrite(0);
                  if (got) lock.UnlockWrite();
                  return got;
              }),
              1);
}

TEST(LockMem, RecursiveWriteAndReadUnderWrite) {
    CLockMem lock;
    lock.Create(nullptr);
    ASSERT_EQ(lock.LockWrite(0), 1);
    EXPECT_EQ(lock.LockWrite(0), 1);
    EXPECT_EQ(lock.LockRead(0), 1);  // a holder may read too
    EXPECT_EQ(OnOtherThread([&] { return lock.LockRead(5); }), 0);
    lock.UnlockRead();
    lock.UnlockWrite();
    // One of the two write holds is left, so other threads are still shut out.
    EXPECT_EQ(OnOtherThread([&] { return lock.LockRead(0); }), 0);
    lock.UnlockWrite();
    EXPECT_EQ(OnOtherThread([&] {
                  int got = lock.LockRead(0);
                  if (got) lock.UnlockRead();
                  return got;
              }),
              1);
}

TEST(LockMem, UpgradeGivesTheReadsBackAfterTheWrite) {
    CLockMem lock;
    lock.Create(nullptr);
    ASSERT_EQ(lock.LockRead(0), 1);
    ASSERT_EQ(lock.LockRead(0), 1);
    // Both reads are set aside, which takes ReadHolds from 2 to 0 and lets the write through.
    ASSERT_EQ(lock.LockWrite(0), 1);  // nobody else reads
    EXPECT_EQ(OnOtherThread([&] { return lock.LockRead(0); }), 0);
    lock.UnlockWrite();
    // Two reads again: a writer waits until both are released.
    EXPECT_EQ(OnOtherThread([&] { return lock.LockWrite(0); }), 0);
    lock.UnlockRead();
    // One of the two returned reads is still held; had only one come back, this write would
    // succeed.
    EXPECT_EQ(OnOtherThread([&] { return lock.LockWrite(0); }), 0);
    lock.UnlockRead();
    EXPECT_EQ(OnOtherThread([&] {
                  int got = lock.LockWrite(0);
                  if (got) lock.UnlockWrite();
                  return got;
              }),
              1);
}

TEST(LockMem, FailedUpgradeKeepsTheReads) {
    CLockMem lock;
    lock.Create(nullptr);
    ASSERT_EQ(lock.LockRead(0), 1);
    std::atomic<bool> release{false};
    std::atomic<bool> reading{false};
    // This second reader makes the upgrade fail, as only the caller's own reads can be set aside.
    std::thread other([&] {
        lock.LockRead(INFINITE);
        reading = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.UnlockRead();
    });
    while (!reading) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The writer gives up after 5 ms, withdraws its count and takes its read back; the other
    // thread's read does not hinder that.
    EXPECT_EQ(lock.LockWrite(5), 0);
    // Our read is back: a third thread cannot write even after the other reader leaves.
    release = true;
    other.join();
    // The other reader has been joined, so only the returned read can cause this refusal.
    EXPECT_EQ(OnOtherThread([&] { return lock.LockWrite(0); }), 0);
    lock.UnlockRead();
}

TEST(LockMem, WaitingWriterHoldsBackNewReaders) {
    CLockMem lock;
    lock.Create(nullptr);
    ASSERT_EQ(lock.LockRead(0), 1);
    std::atomic<int> writerGot{-1};
    std::thread writer([&] {
        writerGot = lock.LockWrite(INFINITE);
        lock.UnlockWrite();
    });
    // A new reader gets in until the writer has started to wait; from then on it is held back.
    int newReader = 1;
    // The moment the writer starts to wait cannot be seen from outside, so it is polled for with
    // new readers. The bound of 5000 tries, 1 ms apart, ends the test if that never happens.
    for (int i = 0; i < 5000 && newReader == 1; ++i) {
        newReader = OnOtherThread([&] {
            int got = lock.LockRead(0);
            if (got) lock.UnlockRead();
            return got;
        });
        if (newReader == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(newReader, 0);
    EXPECT_EQ(OnOtherThread([&] { return lock.LockRead(10); }), 0);
    // Refusing this read would deadlock: the writer waits for this thread's first read.
    EXPECT_EQ(lock.LockRead(0), 1);  // a holder still gets in
    lock.UnlockRead();
    // The thread held two reads, so the writer can get in only after this second unlock.
    lock.UnlockRead();
    writer.join();
    EXPECT_EQ(writerGot, 1);
}

// Both the limit and the check use the simulated clock, so the 5000 ms are not measured in real
// time.
TEST(LockMem, TimeOutsRunOnTheGivenClock) {
    SimulatedClock clock;
    CLockMem lock(clock);
    lock.Create(nullptr);
    ASSERT_EQ(lock.LockWrite(0), 1);
    uint32_t before = clock.TickMs();
    EXPECT_EQ(OnOtherThread([&] { return lock.LockRead(5000); }), 0);
    EXPECT_GE(TickDiff(clock.TickMs(), before), 5000u);
    lock.UnlockWrite();
}

TEST(LockMem, SharedBetweenProcessesAndNotZeroedBySecondCreate) {
    std::string name = UniqueName("lockmem");
    CLockMem lock;
    ASSERT_EQ(lock.Create(name.c_str()), 0);
    ASSERT_EQ(lock.LockRead(0), 1);
    // The codes 2 to 4 tell which step failed in the child. Had its Create zeroed the block, the
    // parent's read would be lost and the write would succeed.
    EXPECT_EQ(InChild([&] {
                  CLockMem theirs;
                  if (theirs.Create(name.c_str()) != 0) return 2;
                  if (theirs.LockWrite(0) != 0) return 3;  // our read is seen
                  // Also shows that the child's failed write left no waiting writer in the shared
                  // block.
                  if (theirs.LockRead(0) != 1) return 4;
                  theirs.UnlockRead();
                  return 0;
              }),
              0);
    lock.UnlockRead();
    ASSERT_EQ(lock.LockWrite(0), 1);
    // The reverse case: the parent now holds the write lock, so the child's read must be refused.
    EXPECT_EQ(InChild([&] {
                  CLockMem theirs;
                  theirs.Create(name.c_str());
                  return theirs.LockRead(0) == 0 ? 0 : 1;
              }),
              0);
    lock.UnlockWrite();
}

TEST(LockMem, CorruptRowCountIsBoundedWhenRead) {
    std::string name = UniqueName("corrupt");
    CLockMem lock;
    ASSERT_EQ(lock.Create(name.c_str()), 0);
    // Another process of the user scribbles a huge row count into the block.
    std::string systemName = "/zevo-" + std::to_string(geteuid()) + "-lockmem-" + name + "TavWINLOCKMEM";
    int fd = shm_open(systemName.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    struct stat st {};
    fstat(fd, &st);
    auto* base = static_cast<char*>(mmap(nullptr, st.st_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    close(fd);
    ASSERT_NE(base, MAP_FAILED);
    // The lock's integers are the last 4100 * 4 = 16400 bytes of the mapping; index 3 is the row
    // count.
    auto* ints = reinterpret_cast<int32_t*>(base + st.st_size - CLockMem::kBlockInts * 4);
    ints[3] = 0x7FFFFFFF;
    // The count is clamped to 1024, and this thread has no row yet, so HasRoomFor refuses it.
    EXPECT_EQ(lock.LockRead(0), 0);  // the table counts as full: no room for a new row
    // A negative count is clamped to 0, so the table is empty and the read gets the first row.
    ints[3] = -5;
    EXPECT_EQ(lock.LockRead(0), 1);
    lock.UnlockRead();
    munmap(base, st.st_size);
}
