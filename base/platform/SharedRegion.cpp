/*
 * Creates or joins a named block of shared memory that starts with a Header and continues with the
 * caller's payload. Open races to create the object: the winner sets it up through MapNew, and the
 * others check its owner, size and header before they join. The ready flag hands the finished
 * block from creator to joiners, and the user count decides who removes the name. Lock and Unlock
 * work on the mutex inside the header, so they act across processes.
 */
#include "platform/SharedRegion.h"

#include "platform/Clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uint32_t kRegionMagic = 0x5A455631;  // "ZEV1"
constexpr size_t kPayloadAlign = 64;
constexpr int kOpenAttempts = 500;
// Counts sleeps of one millisecond, so each of the two waits in Open lasts at least about two
// seconds before it gives up.
constexpr int kReadyWaitMs = 2000;

}  // namespace

// Processes that share a region read this same layout from memory, so they must agree on its
// fields and their order.
struct SharedRegion::Header {
    // Stays 0 in the zero-filled memory until the creator has finished everything else.
    std::atomic<uint32_t> ready;
    uint32_t magic;
    uint64_t payloadSize;
    // Openers that have not closed it. Once it falls to 0 it never rises again:
    // the last user removes the name and later openers create a new region.
    std::atomic<int32_t> users;
    pthread_mutex_t guard;
};

namespace {

// Rounds the header size up to a multiple of 64, which aligns the payload: 64 bytes stay 64, while
// 65 give 128.
size_t PayloadOffset() { return (sizeof(SharedRegion::Header) + kPayloadAlign - 1) / kPayloadAlign * kPayloadAlign; }

// A shared memory name may not hold further slashes, so "a/b" becomes "a%2Fb". "%" is escaped as
// well, which keeps different names different.
std::string EncodeName(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The result becomes part of a system name, so cooperating processes must compute it identically.
// The multiplication wraps at 64 bits.
uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void SleepOneMs() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

}  // namespace

std::string SharedRegion::SystemName(const std::string& kind, const std::string& name) {
    // The user id in the name keeps the regions of different users apart.
    std::string full = "/zevo-" + std::to_string(geteuid()) + "-" + kind + "-" + EncodeName(name);
    if (full.size() > 200) {
        static const char hex[] = "0123456789abcdef";
        // Hashed before the cut, so long names that differ only near their end still get different
        // results.
        uint64_t h = Fnv1a(full);
        full.resize(180);
        full += '~';
        // Appends 16 hex digits, highest first, which makes 180 + 1 + 16 = 197 characters.
        for (int i = 60; i >= 0; i -= 4) full += hex[(h >> i) & 15];
    }
    return full;
}

std::unique_ptr<SharedRegion> SharedRegion::MapNew(int fd, size_t payloadSize, const Initializer& init, bool shared) {
    size_t total = PayloadOffset() + payloadSize;
    void* base;
    if (shared) {
        // Gives the new object its size and zero-filled content; a joiner takes a nonzero size as
        // the sign to map it.
        if (ftruncate(fd, static_cast<off_t>(total)) != 0) return nullptr;
        base = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    } else {
        // A shared anonymous mapping stays common to parent and child after fork, which a private
        // one would not.
        base = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    }
    if (base == MAP_FAILED) return nullptr;
    std::unique_ptr<SharedRegion> region(new SharedRegion);
    region->m_header = static_cast<Header*>(base);
    region->m_payload = static_cast<char*>(base) + PayloadOffset();
    region->m_mappedSize = total;
    region->m_created = true;

    Header* h = region->m_header;
    h->magic = kRegionMagic;
    h->payloadSize = payloadSize;
    h->users.store(1);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    // With a robust mutex, the death of its owner is reported to the next locker instead of
    // blocking it forever.
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    int rc = pthread_mutex_init(&h->guard, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0) {
        munmap(base, total);
        // The memory is already unmapped, and a null header keeps the destructor from touching it.
        region->m_header = nullptr;
        return nullptr;
    }
    if (init) init(region->m_payload);
    // Must come last: the release store makes the header, mutex and payload visible to whoever
    // reads 1 with acquire.
    h->ready.store(1, std::memory_order_release);
    return region;
}

std::unique_ptr<SharedRegion> SharedRegion::CreatePrivate(size_t payloadSize, const Initializer& init) {
    return MapNew(-1, payloadSize, init, false);
}

std::unique_ptr<SharedRegion> SharedRegion::Open(const std::string& kind, const std::string& name, size_t payloadSize,
                                                 const Initializer& init) {
    const std::string systemName = SystemName(kind, name);
    const size_t total = PayloadOffset() + payloadSize;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        // O_EXCL lets exactly one process create the object; the others get EEXIST and go on to
        // join it.
        int fd = shm_open(systemName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fchmod(fd, 0600);
            auto region = MapNew(fd, payloadSize, init, true);
            // The mapping stays valid without the descriptor.
            close(fd);
            if (!region) {
                // Removes the half-made object, which would otherwise keep later openers waiting
                // for it to become ready.
                shm_unlink(systemName.c_str());
                return nullptr;
            }
            region->m_systemName = systemName;
            return region;
        }
        if (errno != EEXIST) return nullptr;
        fd = shm_open(systemName.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd < 0) {
            if (errno == ENOENT) continue;  // removed meanwhile: create it anew
            return nullptr;
        }
        // Only our own, private object is trusted; the creator may still be sizing it.
        struct stat st {};
        bool ok = false;
        for (int waited = 0; waited < kReadyWaitMs; ++waited) {
            if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) break;
            if (st.st_size != 0) {  // 0 while the creator is still sizing it
                // A different size means another payload layout, and mapping more than the object
                // holds would crash on access.
                ok = static_cast<size_t>(st.st_size) == total;
                break;
            }
            SleepOneMs();
        }
        if (!ok) {
            close(fd);
            return nullptr;
        }
        void* base = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (base == MAP_FAILED) return nullptr;
        auto* h = static_cast<Header*>(base);
        int waited = 0;
        while (h->ready.load(std::memory_order_acquire) != 1 && waited++ < kReadyWaitMs) SleepOneMs();
        // magic and payloadSize are written before ready is set, so they can be relied on only
        // once it reads 1.
        if (h->ready.load(std::memory_order_acquire) != 1 || h->magic != kRegionMagic ||
            h->payloadSize != payloadSize) {
            munmap(base, total);
            return nullptr;
        }
        int32_t users = h->users.load();
        // A failed exchange reloads users, so the test for zero is made again before each try. A
        // plain increment could revive a region whose name is being removed.
        while (users > 0 && !h->users.compare_exchange_weak(users, users + 1)) {
        }
        if (users <= 0) {
            // The last user is removing it; a new one will be created.
            munmap(base, total);
            // Gives the last user time to unlink the name before the next attempt.
            SleepOneMs();
            continue;
        }
        std::unique_ptr<SharedRegion> region(new SharedRegion);
        region->m_header = h;
        region->m_payload = static_cast<char*>(base) + PayloadOffset();
        region->m_mappedSize = total;
        region->m_systemName = systemName;
        return region;
    }
    return nullptr;
}

SharedRegion::~SharedRegion() {
    if (m_header == nullptr) return;
    // fetch_sub returns the count before the subtraction, so 1 marks the last user. Private
    // regions have no name and skip this.
    if (!m_systemName.empty() && m_header->users.fetch_sub(1) == 1) shm_unlink(m_systemName.c_str());
    munmap(m_header, m_mappedSize);
}

timespec DeadlineAfter(uint32_t ms) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += ms / 1000;
    t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    // Carries full seconds, as tv_nsec must stay below one billion: 1500 ms after 10.7 s gives 11
    // s plus 1.2 billion ns, which becomes 12.2 s.
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

bool SharedRegion::Lock(uint32_t ms) {
    int rc;
    if (ms == kWaitForever) {
        rc = pthread_mutex_lock(&m_header->guard);
    } else if (ms == 0) {
        rc = pthread_mutex_trylock(&m_header->guard);
    } else {
        const timespec deadline = DeadlineAfter(ms);
        // Waits on the monotonic clock, the one DeadlineAfter reads, so changes to the system time
        // do not matter.
        rc = pthread_mutex_clocklock(&m_header->guard, CLOCK_MONOTONIC, &deadline);
    }
    if (rc == EOWNERDEAD) {
        // The owner died holding it: the state it guards is what it left.
        pthread_mutex_consistent(&m_header->guard);
        return true;
    }
    return rc == 0;
}

// The mutex is recursive, so each successful Lock needs its own Unlock before others can enter.
void SharedRegion::Unlock() { pthread_mutex_unlock(&m_header->guard); }

pthread_mutex_t* SharedRegion::Guard() { return &m_header->guard; }
