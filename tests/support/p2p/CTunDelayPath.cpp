/*
 * Carries IP packets between two TUN devices, each in its own network namespace. Start creates the
 * namespaces and devices, then one thread reads both devices, gives each packet a random due time
 * and writes it to the opposite device when that time comes. The held packets belong to the thread
 * alone; only the loss share may change while it runs. Stop joins the thread before it closes the
 * descriptors.
 */
#include "CTunDelayPath.h"

#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Packets held at once; more are dropped, as a router's full queue would.
constexpr size_t kHeldPacketsMax = 20000;

// `to` is the descriptor of the opposite device, borrowed from the path and not closed here.
struct HeldPacket {
    int to;
    std::vector<uint8_t> packet;
};

}  // namespace

CTunDelayPath::CTunDelayPath(uint32_t minDelayMs, uint32_t maxDelayMs)
    : m_minDelayMs(minDelayMs), m_maxDelayMs(maxDelayMs) {}

CTunDelayPath::~CTunDelayPath() { Stop(); }

bool CTunDelayPath::OpenTun(CNetNamespace& space, const char* address, const char* peer, int& fd, std::string& error) {
    {
        // A TUN device belongs to the namespace its descriptor was opened in, hence the inner
        // scope. The descriptor keeps working outside it, so one thread can serve both, and both
        // devices can be called tun0.
        CNetNamespaceScope inside(space);
        fd = open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ifreq request{};
        // IFF_NO_PI leaves out the extra header, so what is read from one device can be written to
        // the other as it is.
        request.ifr_flags = IFF_TUN | IFF_NO_PI;
        std::strncpy(request.ifr_name, "tun0", IFNAMSIZ - 1);
        if (!inside.Entered() || fd < 0 || ioctl(fd, TUNSETIFF, &request) != 0) {
            error = std::string("cannot make a TUN device (") + std::strerror(errno) + "): the test needs root";
            return false;
        }
    }
    return space.Run({"/usr/sbin/ip", "addr", "add", address, "peer", peer, "dev", "tun0"}, error) &&
           space.Run({"/usr/sbin/ip", "link", "set", "tun0", "mtu", "1500", "up"}, error);
}

bool CTunDelayPath::Start(std::string& error) {
    if (!m_near.Create(error) || !m_far.Create(error) ||
        !OpenTun(m_near, kNearAddress, kFarAddress, m_tunNear, error) ||
        !OpenTun(m_far, kFarAddress, kNearAddress, m_tunFar, error)) {
        // Descriptors opened so far stay in their members, and Stop closes them.
        return false;
    }
    return StartNamedThread("tun-delay", [this] { Loop(); });
}

void CTunDelayPath::Stop() {
    RequestStop();
    JoinThreads();
    if (m_tunNear >= 0) close(m_tunNear);
    if (m_tunFar >= 0) close(m_tunFar);
    m_tunNear = m_tunFar = -1;
}

void CTunDelayPath::Loop() {
    using Clock = std::chrono::steady_clock;
    std::multimap<Clock::time_point, HeldPacket> held;  // equal times keep their order
    std::uniform_int_distribution<uint32_t> delay(m_minDelayMs, m_maxDelayMs);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<uint8_t> buffer(65536);
    while (!WaitForStop(0)) {
        int timeout = 5;
        if (!held.empty()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(held.begin()->first - Clock::now());
            // Sleeps until the first packet is due, but 5 ms at most so that a stop is noticed:
            // due in 3 ms gives 3, in 40 ms gives 5, overdue gives 0.
            timeout = static_cast<int>(std::max<long>(0, std::min<long>(5, left.count())));
        }
        pollfd fds[2] = {{m_tunNear, POLLIN, 0}, {m_tunFar, POLLIN, 0}};
        poll(fds, 2, timeout);
        for (int side = 0; side < 2; ++side) {
            if (!(fds[side].revents & POLLIN)) continue;
            for (;;) {
                ssize_t length = read(fds[side].fd, buffer.data(), buffer.size());
                if (length <= 0) break;
                // The draw is 0 to 99, so a share of 0 drops nothing, 25 about a quarter and 100
                // everything. The packet has been read already, so `continue` discards it and goes
                // on draining.
                if (percent(m_random) < m_lossPercent || held.size() >= kHeldPacketsMax) continue;
                HeldPacket item{side == 0 ? m_tunFar : m_tunNear,
                                std::vector<uint8_t>(buffer.begin(), buffer.begin() + length)};
                // Sorted by due time: a packet that draws 50 ms is overtaken by one read 10 ms
                // later that draws 20 ms.
                held.emplace(Clock::now() + std::chrono::milliseconds(delay(m_random)), std::move(item));
            }
        }
        auto now = Clock::now();
        while (!held.empty() && held.begin()->first <= now) {
            const HeldPacket& item = held.begin()->second;
            ssize_t written = write(item.to, item.packet.data(), item.packet.size());
            (void)written;  // a full device queue drops the packet, as a link would
            held.erase(held.begin());
        }
    }
}
