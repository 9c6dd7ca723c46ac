/*
 * Checks shared memory regions from both sides: through SharedRegion and through the system object
 * behind it, found by SystemName. The tests follow a region from creation to removal with its last
 * user, plant an object with a wide mode to see it refused, compare encoded names, and try the
 * lock from two threads.
 */
#include "platform/Clock.h"
#include "platform/SharedRegion.h"

#include <gtest/gtest.h>

#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens without O_CREAT, so asking does not bring the object into being.
bool SystemObjectExists(const std::string& systemName) {
    int fd = shm_open(systemName.c_str(), O_RDONLY, 0);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace

TEST(SharedRegion, PrivateToTheUserAndRemovedByTheLastUser) {
    std::string name = "region-" + std::to_string(getpid());
    std::string systemName = SharedRegion::SystemName("test", name);
    {
        int calls = 0;
        // The callback fills the payload for the creator alone. The second opener's callback must
        // not run, so calls stays 1 and the 42 written here is what it reads; the untouched second
        // int reads 0.
        auto first = SharedRegion::Open("test", name, 64, [&](void* p) {
            ++calls;
            static_cast<int*>(p)[0] = 42;
        });
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->Created());
        auto second = SharedRegion::Open("test", name, 64, [&](void*) { ++calls; });
        ASSERT_NE(second, nullptr);
        EXPECT_FALSE(second->Created());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(static_cast<int*>(second->Payload())[0], 42);
        EXPECT_EQ(static_cast<int*>(second->Payload())[1], 0);
        EXPECT_EQ(SharedRegion::Open("test", name, 128), nullptr);  // another size is refused

        int fd = shm_open(systemName.c_str(), O_RDONLY, 0);
        ASSERT_GE(fd, 0);
        struct stat st {};
        fstat(fd, &st);
        close(fd);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_uid, geteuid());
        // The second user still holds the region, so the object must outlive the first. It goes
        // when the block ends and second is destroyed.
        first.reset();
        EXPECT_TRUE(SystemObjectExists(systemName));
    }
    EXPECT_FALSE(SystemObjectExists(systemName));
}

TEST(SharedRegion, RefusesAnObjectOpenToOthers) {
    std::string name = "open-" + std::to_string(getpid());
    std::string systemName = SharedRegion::SystemName("test", name);
    int fd = shm_open(systemName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // Widened after creation because fchmod, unlike the mode given to shm_open, is not cut down by
    // the umask.
    fchmod(fd, 0666);
    close(fd);
    EXPECT_EQ(SharedRegion::Open("test", name, 16), nullptr);
    // The test made this object itself, so it must remove it itself.
    shm_unlink(systemName.c_str());
}

TEST(SharedRegion, NamesAreEncodedAndBounded) {
    // The search starts at 1 to pass over the leading slash of a system name.
    EXPECT_EQ(SharedRegion::SystemName("k", "a/b c").find('/', 1), std::string::npos);
    EXPECT_NE(SharedRegion::SystemName("k", "a/b"), SharedRegion::SystemName("k", "a_b"));
    std::string longName(500, 'x');
    std::string other = longName;
    // The two names differ in their 500th character alone, so simply cutting them to the 200 limit
    // would make them equal.
    other.back() = 'y';
    EXPECT_LE(SharedRegion::SystemName("k", longName).size(), 200u);
    EXPECT_NE(SharedRegion::SystemName("k", longName), SharedRegion::SystemName("k", other));
}

TEST(SharedRegion, GuardIsRecursiveAndTimed) {
    auto region = SharedRegion::CreatePrivate(8);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->Lock(0));
    EXPECT_TRUE(region->Lock(kWaitForever));
    bool other = true;
    // Needs a second thread, since the owner would just enter again. The join comes before other
    // is read.
    std::thread([&] { other = region->Lock(10); }).join();
    EXPECT_FALSE(other);
    // One Unlock for each of the two successful Locks.
    region->Unlock();
    region->Unlock();
}
