/*
 * Checks the id allocator, the reference count base and the atomic add, first with exact values on
 * one thread and then with several threads at once. The threaded cases join before they look at a
 * result, so the counts are final.
 */
#include "common/AtomicAddFetch.h"
#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "common/UniqueIdAllocator.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <thread>
#include <vector>

TEST(UniqueIdAllocator, CountsUpAndSkipsIdsInUse) {
    CUniqueIdAllocator ids;
    EXPECT_EQ(ids.AllocId(), 1);
    EXPECT_EQ(ids.AllocId(), 2);
    EXPECT_EQ(ids.FreeId(1), 0);
    EXPECT_EQ(ids.FreeId(12345), 0);  // not in use: nothing changes
    // The freed 1 is not handed out again at once: counting goes on from the last id.
    EXPECT_EQ(ids.AllocId(), 3);
}

TEST(UniqueIdAllocator, WrapsAfterTheLargestId) {
    // The argument counts as the last id given out, so the first one here is INT32_MAX - 1.
    CUniqueIdAllocator ids(INT32_MAX - 2);
    EXPECT_EQ(ids.AllocId(), INT32_MAX - 1);
    EXPECT_EQ(ids.AllocId(), INT32_MAX);
    EXPECT_EQ(ids.AllocId(), 1);
    EXPECT_EQ(ids.AllocId(), 2);
}

TEST(UniqueIdAllocator, ThreadsNeverShareAnId) {
    CUniqueIdAllocator& ids = GetUniqueIdAllocator();
    EXPECT_EQ(&ids, &GetUniqueIdAllocator());
    // One list per thread, so push_back needs no lock; the outer vector keeps its size while the
    // threads hold references into it.
    std::vector<std::vector<int32_t>> taken(4);
    std::vector<std::thread> threads;
    for (auto& mine : taken)
        threads.emplace_back([&ids, &mine] {
            for (int i = 0; i < 2000; ++i) mine.push_back(ids.AllocId());
        });
    for (auto& t : threads) t.join();
    std::set<int32_t> all;
    for (auto& mine : taken) all.insert(mine.begin(), mine.end());
    // The set drops duplicates, so 4 threads with 2000 ids each reach 8000 only if no id was given
    // twice.
    EXPECT_EQ(all.size(), 8000u);
    for (int32_t id : all) ids.FreeId(id);
}

namespace {

class ITestThing : public ITavUnknown {
public:
    virtual int Value() = 0;
};

class CTestThing : public TavUnknownImpl<ITestThing> {
public:
    explicit CTestThing(int* destroyed) : m_destroyed(destroyed) {}
    ~CTestThing() override { ++*m_destroyed; }
    int Value() override { return 7; }

private:
    int* m_destroyed;
};

}  // namespace

TEST(TavUnknown, LastReleaseReturnsOneAndDestroys) {
    int destroyed = 0;
    ITestThing* thing = new CTestThing(&destroyed);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->AddRef(), 2);
    // Release returns the count from before the call, while AddRef returns the one after it: 2
    // here means one reference is left.
    EXPECT_EQ(thing->Release(), 2);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(thing->Value(), 7);
    EXPECT_EQ(thing->Release(), 1);
    EXPECT_EQ(destroyed, 1);
}

TEST(TavUnknown, ConcurrentReleasesDestroyOnce) {
    int destroyed = 0;
    ITestThing* thing = new CTestThing(&destroyed);
    // Seven references on top of the creator's own make eight, one for each thread below.
    for (int i = 0; i < 7; ++i) thing->AddRef();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([thing] { thing->Release(); });
    for (auto& t : threads) t.join();
    // A plain int is enough: only the destructor writes it, and the joins order that write before
    // this read.
    EXPECT_EQ(destroyed, 1);
}

TEST(AtomicAddFetch, ReturnsTheValueAfterTheAddition) {
    int32_t counter = 5;
    EXPECT_EQ(AtomicAddFetch(&counter, 3), 8);
    EXPECT_EQ(AtomicAddFetch(&counter, -10), -2);
    std::atomic<int32_t> shared{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&shared] {
            for (int k = 0; k < 10000; ++k) AtomicAddFetch(shared, 1);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared.load(), 40000);
}
