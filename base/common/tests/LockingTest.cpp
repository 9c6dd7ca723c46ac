/*
 * Checks the mutex, the event, the worker base and the guarded callback where they matter: between
 * threads, between processes and from inside a callback. Attempts on a lock run on a thread that
 * is joined before its result is read. Code run through InChild reports by its return value, 0 for
 * success, and meets the parent's objects by name.
 */
#include "TestSupport.h"
#include "common/GuardedCallback.h"
#include "common/WinEvent.h"
#include "common/WinMutex.h"
#include "common/WinTypes.h"
#include "common/ZThreadBase.h"
#include "platform/SharedRegion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

TEST(WinMutex, RecursiveForItsOwnerTimedForOthers) {
    CWinMutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock(0));  // the owner may take it again
    std::atomic<int> result{-1};
    auto start = std::chrono::steady_clock::now();
    // Tried from another thread, since the owner itself would get the mutex again.
    std::thread([&] { result = mutex.TryLock(0) ? 1 : 0; }).join();
    EXPECT_EQ(result, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));  // no waiting
    std::thread([&] { result = mutex.TryLock(30) ? 1 : 0; }).join();
    EXPECT_EQ(result, 0);
    // Lock and the successful TryLock each count as a hold, so it takes two calls to let another
    // thread in.
    mutex.Unlock();
    mutex.Unlock();
    std::thread([&] {
        result = mutex.TryLock(0) ? 1 : 0;
        if (result) mutex.Unlock();
    }).join();
    EXPECT_EQ(result, 1);
}

TEST(WinMutex, NamedMutexIsSharedWithAnotherProcessOfTheUser) {
    std::string name = UniqueName("mutex");
    CWinMutex mine(name.c_str());
    ASSERT_TRUE(mine.IsValid());
    mine.Lock();
    EXPECT_EQ(InChild([&] {
                  CWinMutex theirs(name.c_str());
                  // The parent keeps its hold until InChild returns, so the child must run into
                  // its time limit.
                  return theirs.IsValid() && !theirs.TryLock(20) ? 0 : 1;
              }),
              0);
    mine.Unlock();
    EXPECT_EQ(InChild([&] {
                  CWinMutex theirs(name.c_str());
                  if (!theirs.TryLock(1000)) return 1;
                  theirs.Unlock();
                  return 0;
              }),
              0);
}

TEST(WinMutex, TwoObjectsOfOneNameAreOneMutex) {
    std::string name = UniqueName("twins");
    CWinMutex first(name.c_str());
    CWinMutex second(name.c_str());
    first.Lock();
    EXPECT_TRUE(second.TryLock(0));  // the same owner
    // Gives back one of two holds; the one taken through `second` still keeps other threads out,
    // as the next attempt shows.
    first.Unlock();
    int other = -1;
    std::thread([&] { other = first.TryLock(0) ? 1 : 0; }).join();
    EXPECT_EQ(other, 0);
    second.Unlock();
    std::thread([&] {
        other = first.TryLock(0) ? 1 : 0;
        if (other) first.Unlock();
    }).join();
    EXPECT_EQ(other, 1);
}

TEST(WinMutex, NamedMutexLeftByADeadProcessCanBeTaken) {
    std::string name = UniqueName("abandoned");
    CWinMutex mine(name.c_str());
    EXPECT_EQ(InChild([&] {
                  CWinMutex theirs(name.c_str());
                  // _exit runs no destructors, so the child cannot give the hold back and the
                  // mutex stays marked as owned by a dead process.
                  if (theirs.TryLock(0)) _exit(0);  // dies holding it
                  return 1;
              }),
              0);
    EXPECT_TRUE(mine.TryLock(1000));
    mine.Unlock();
    // Closing a held mutex gives it back.
    EXPECT_EQ(InChild([&] {
                  CWinMutex theirs(name.c_str());
                  // Returns without Unlock, so only the destructor can release the hold; the
                  // parent then takes the mutex without waiting.
                  return theirs.TryLock(0) ? 0 : 1;
              }),
              0);
    EXPECT_TRUE(mine.TryLock(0));
    mine.Unlock();
    // The dead process never closed its use of the name: take the object away.
    shm_unlink(SharedRegion::SystemName("mutex", name).c_str());
}

TEST(WinEvent, ManualStaysSignalledAutomaticReleasesOne) {
    CWinEvent none;
    EXPECT_EQ(none.Wait(0), 0);  // not created: nothing to wait for
    // Set on an event that was not created must simply return.
    none.Set();

    CWinEvent manual;
    EXPECT_EQ(manual.Create(nullptr, 1), 0);
    EXPECT_EQ(manual.Wait(0), 0);
    manual.Set();
    EXPECT_EQ(manual.Wait(0), 1);
    EXPECT_EQ(manual.Wait(0), 1);
    manual.Reset();
    EXPECT_EQ(manual.Wait(10), 0);

    CWinEvent automatic;
    automatic.Create(nullptr, 0);
    automatic.Set();
    // The successful wait uses up the signal, so the next one finds the event clear.
    EXPECT_EQ(automatic.Wait(0), 1);
    EXPECT_EQ(automatic.Wait(0), 0);

    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        automatic.Set();
    });
    // The order of the two threads does not matter: a Set that comes first is kept until a wait
    // takes it.
    EXPECT_EQ(automatic.Wait(INFINITE), 1);
    setter.join();
}

TEST(WinEvent, NamedEventReachesAnotherProcess) {
    std::string name = UniqueName("event");
    CWinEvent mine;
    mine.Create(name.c_str(), 0);
    ASSERT_TRUE(mine.IsCreated());
    int code = InChild([&] {
        CWinEvent theirs;
        theirs.Create(name.c_str(), 1);  // the creator fixed it as automatic
        if (!theirs.IsCreated()) return 2;
        theirs.Set();
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(mine.Wait(1000), 1);
    // This would give 1 again if the child's request for a manual event had counted.
    EXPECT_EQ(mine.Wait(0), 0);
}

namespace {

// Each worker marks its index as a bit in `seen`, then counts passes until stop is asked.
class CountingWorkers : public CZThreadBase {
public:
    CountingWorkers() : CZThreadBase(3, "Counting") {}
    // Once the base destructor runs, ThreadProc is pure virtual again and the counters are gone,
    // so the workers must have ended here.
    ~CountingWorkers() override { Stop(); }
    void ThreadProc(int index) override {
        seen |= 1 << index;
        while (WaitForStop(1) == 0) ++passes;
    }
    std::atomic<int> seen{0};
    std::atomic<int> passes{0};
};

}  // namespace

TEST(ZThreadBase, RunsEveryIndexUntilStopped) {
    CountingWorkers workers;
    EXPECT_EQ(workers.WaitForStop(0), 0);
    ASSERT_EQ(workers.Start(), 0);
    EXPECT_EQ(workers.Start(), -1);  // already running
    while (workers.passes < 6) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    workers.Stop();
    // Indexes 0, 1 and 2 set the bits 1 + 2 + 4 = 7. A worker sets its bit before it looks at the
    // stop request, so even a late one is counted.
    EXPECT_EQ(workers.seen, 7);
    // The request outlives Stop; the next Start clears it.
    EXPECT_EQ(workers.WaitForStop(0), 1);
    int after = workers.passes;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(workers.passes, after);
    ASSERT_EQ(workers.Start(), 0);  // can run again
    workers.Stop();
}

namespace {

using CountProc = void (*)(int amount, void* user);

// Keeps the callback beside its total, so the one user pointer reaches both.
struct Counted {
    GuardedCallback<CountProc> callback;
    int total = 0;
};

}  // namespace

// The user pointer comes last, and a callback may replace itself while it runs:
// it is called outside the lock.
TEST(GuardedCallback, CallsWithTheUserLastAndMayBeReplacedFromInside) {
    Counted counted;
    EXPECT_FALSE(counted.callback.Call(1)) << "nothing set";
    counted.callback.Set(
        [](int amount, void* user) {
            auto* self = static_cast<Counted*>(user);
            self->total += amount;
            self->callback.Set(nullptr, nullptr);
        },
        &counted);
    // True because a callback was set when the call began, although it has cleared itself by the
    // time this returns.
    EXPECT_TRUE(counted.callback.Call(5));
    EXPECT_EQ(5, counted.total);
    EXPECT_FALSE(counted.callback.Call(7)) << "the callback cleared itself";
    EXPECT_EQ(5, counted.total);
}
