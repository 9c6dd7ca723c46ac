// Peer connections between two clients behind NAT routers (namespaces of the
// benchmark's own): time to a connected peer by probing and through the relay,
// 100 connections at once (threads, CPU while idle), and bytes through a
// tunnel to a TCP echo service beside a plain TCP connection to an echo
// service over the same routed path, in the same run. Needs root (or a user
// namespace of its own), iproute2, nftables and socat.
//   PeerConnectionBenchmark [KiB through the tunnel, default 1024]
#include "CNatNetwork.h"
#include "CP2PTestDevice.h"
#include "CP2PTestServer.h"
#include "ChildProcess.h"
#include "NamespaceRights.h"
#include "p2p/CPeerConnections.h"
#include "p2p/CTunnelPorts.h"
#include "tests/support/PollUntil.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace p2p;
using Clock = std::chrono::steady_clock;

namespace {

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) { return PollUntil(condition, timeoutMs, 2); }

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Each thread of the process has one directory here; the names starting with a dot are not
// threads. Gives -1 when the directory cannot be opened.
int ThreadCount() {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

// User and system time of the whole process, all its threads together, so a difference of two
// calls covers both clients at once.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

ServerLinkOptions FastLink() {
    ServerLinkOptions options;
    options.receiveWaitMs = 20;
    return options;
}

PeerConnectionOptions Options(int incomingSlots) {
    PeerConnectionOptions options;
    options.localAddresses = std::string();
    options.incomingSlots = incomingSlots;
    return options;
}

// One end of a connection. `link` is declared before `peers` because `peers` is constructed with a
// reference to it, and the destructor stops them in the opposite order, so the connections never
// outlive the running link.
struct Client {
    CServerLink link{SystemClock(), FastLink()};
    CPeerConnections peers;
    explicit Client(int incomingSlots) : peers(link, Options(incomingSlots)) {}
    ~Client() {
        peers.Stop();
        link.Stop();
    }
    // Call it inside the client's network namespace. True only once the link reports status 1, for
    // which it waits up to 15 seconds; the callbacks stay empty, so this client ignores incoming
    // data.
    bool Start(const CP2PTestServer& server) {
        return link.Start(server.Address(0), server.Port(0), nullptr, 0) && peers.Start(PeerCallbacks{}) &&
               WaitUntil([&] { return link.Status() == 1; }, 15000);
    }
};

// The routed network with its server; false with the reason printed.
bool StartNetwork(CNatNetwork& network, CP2PTestServer& server, bool randomPorts) {
    std::string error;
    if (network.CreateWithServer(randomPorts, server, error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

// Median seconds to a connected peer over `rounds` connections, and whether they were relayed.
void TimeToConnected(bool randomPorts) {
    // Declared first so that they are destroyed last: both clients stop while the server and the
    // routed network still exist.
    CNatNetwork network;
    CP2PTestServer server;
    if (!StartNetwork(network, server, randomPorts)) return;
    Client device(8);
    Client viewer(8);
    {
        // The inner braces end this scope once the device has started, before the thread enters
        // the viewer's namespace below.
        CNetNamespaceScope inside(network.ClientB());
        if (!device.Start(server)) return;
    }
    CNetNamespaceScope inside(network.ClientA());
    if (!viewer.Start(server)) return;
    std::vector<double> times;
    int relayed = 0;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        int number = viewer.peers.Connect(device.link.State().clientId, nullptr, true);
        // A failed round adds no time, so the median covers successful rounds only; the printed
        // count shows how many there were.
        if (number < 1) continue;
        times.push_back(SecondsSince(start));
        PeerConnectionInfo info;
        if (viewer.peers.Info(number, &info) == 1 && info.relayed) ++relayed;
        // Closed before the next round, so that each round times a new connection.
        viewer.peers.Close(number);
    }
    std::sort(times.begin(), times.end());
    // With an even count this takes the upper of the two middle values: of 4 sorted times, index
    // 2, the third. Without any time it prints 0.
    std::printf("time to a connected peer, %-28s %8.3f s median of %zu (%d relayed)\n",
                randomPorts ? "relayed (random ports):" : "probing (kept ports):",
                times.empty() ? 0.0 : times[times.size() / 2], times.size(), relayed);
}

// Blocks one way on the message channel of one connection (no tunnel), by probing.
void MessageChannel(size_t bytes) {
    CNatNetwork network;
    CP2PTestServer server;
    if (!StartNetwork(network, server, false)) return;
    Client device(8);
    Client viewer(8);
    // Atomic because the callback adds to it while this function polls it.
    std::atomic<size_t> received{0};
    PeerCallbacks counting;
    counting.onChannelData = [&](int, uint16_t, uint16_t, const uint8_t*, size_t length) {
        received += length;
        return static_cast<int>(length);
    };
    {
        CNetNamespaceScope inside(network.ClientB());
        // Started step by step rather than with Client::Start, which would pass empty callbacks
        // and leave nothing to count the bytes.
        if (!device.link.Start(server.Address(0), server.Port(0), nullptr, 0) || !device.peers.Start(counting) ||
            !WaitUntil([&] { return device.link.Status() == 1; }, 15000)) {
            return;
        }
    }
    CNetNamespaceScope inside(network.ClientA());
    if (!viewer.Start(server)) return;
    int number = viewer.peers.Connect(device.link.State().clientId, nullptr, true);
    if (number < 1) return;
    std::vector<uint8_t> data(bytes, 0x77);
    auto start = Clock::now();
    // The last block may be shorter: 1 MiB makes 100 blocks of 10400 bytes and one of 8576.
    for (size_t done = 0; done < bytes; done += 10400) {
        viewer.peers.Send(number, 3, 0, data.data() + done, std::min<size_t>(10400, bytes - done));
    }
    WaitUntil([&] { return received >= bytes; }, 60000);
    // The clock runs until the receiver has counted every byte, not just until the last Send
    // returns. If some are still missing after 60 seconds, the rate is printed as 0.
    std::printf("message channel, %zu KiB one way in blocks of 10400 bytes: %.2f MiB/s\n", bytes >> 10,
                received >= bytes ? bytes / 1048576.0 / SecondsSince(start) : 0.0);
}

void HundredConnections() {
    CNatNetwork network;
    CP2PTestServer server;
    if (!StartNetwork(network, server, false)) return;
    // Taken after the network and the server are up, so that their threads are not charged to the
    // clients.
    const int before = ThreadCount();
    // The device takes all the calls and needs a slot for each; the viewer only places them.
    Client device(kPeerSlots);
    Client viewer(8);
    {
        CNetNamespaceScope inside(network.ClientB());
        if (!device.Start(server)) return;
    }
    CNetNamespaceScope inside(network.ClientA());
    if (!viewer.Start(server)) return;
    auto start = Clock::now();
    // The results are not looked at here; the poll below finds out which connections came up.
    for (int i = 0; i < kPeerSlots; ++i) viewer.peers.Connect(device.link.State().clientId, nullptr, false);
    int connected = 0;
    WaitUntil(
        [&] {
            // Counted afresh on each poll, so a connection that drops again does not stay in the
            // total.
            connected = 0;
            for (int number = 1; number <= kPeerSlots; ++number) connected += viewer.peers.Info(number, nullptr) == 1;
            return connected == kPeerSlots;
        },
        60000);
    // After a timeout this is about 60 seconds, and `connected` tells how many made it.
    const double allUp = SecondsSince(start);
    const double cpuBefore = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(3));  // idle: only keep-alives and syncs
    // Share of one core: 0.3 CPU seconds over the 3 seconds slept would be 10 %.
    const double idleCpu = (CpuSeconds() - cpuBefore) / 3.0 * 100.0;
    std::printf("%d of %d connections up in %.2f s; threads for both clients: %d; CPU while idle: %.1f %%\n", connected,
                kPeerSlots, allUp, ThreadCount() - before, idleCpu);
}

// Bytes written and echoed back over one TCP connection to `to`; MiB/s.
double EchoThroughput(const sockaddr_in& to, size_t bytes) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0) {
        if (fd >= 0) close(fd);
        return 0;
    }
    // Limits each single recv, not the whole transfer: a path that echoes nothing for 30 seconds
    // ends the loop below.
    timeval wait{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    std::vector<uint8_t> data(bytes, 0x5A);
    auto start = Clock::now();
    // Writing needs its own thread because the echo comes back meanwhile. If one thread wrote
    // everything first, the buffers in both directions would fill and both ends would wait for
    // each other.
    std::thread writer([&] {
        for (size_t done = 0; done < data.size();) {
            // MSG_NOSIGNAL turns a connection closed by the other end into an error here instead
            // of a SIGPIPE that ends the process. A send may take only part, so `done` advances by
            // what it took.
            ssize_t sent = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (sent <= 0) break;
            done += static_cast<size_t>(sent);
        }
    });
    std::vector<uint8_t> buffer(65536);
    size_t got = 0;
    while (got < bytes) {
        ssize_t read = recv(fd, buffer.data(), buffer.size(), 0);
        if (read <= 0) break;
        got += static_cast<size_t>(read);
    }
    const double seconds = SecondsSince(start);
    // Wakes the writer if it is still blocked in send after the reader gave up; without it the
    // join could hang. The descriptor is closed only after the join, when no other thread uses it.
    shutdown(fd, SHUT_RDWR);
    writer.join();
    close(fd);
    // Counts each byte once although it travels both ways: 1 MiB echoed in 0.5 s gives 2 MiB/s. An
    // incomplete echo gives 0.
    return got == bytes ? bytes / 1048576.0 / seconds : 0;
}

sockaddr_in Address(const char* text, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, text, &address.sin_addr);
    return address;
}

void TunnelBesideTcp(size_t bytes) {
    CNatNetwork network;
    CP2PTestServer server;
    if (!StartNetwork(network, server, false)) return;
    std::string error;
    // Both echo services can use this port, as they run in different namespaces and bind different
    // addresses.
    const uint16_t echoPort = 7700;
    ChildProcess deviceEcho;
    ChildProcess serverEcho;
    const std::vector<std::string> deviceEchoArgs = {
        "/usr/bin/socat", "TCP-LISTEN:" + std::to_string(echoPort) + ",bind=127.0.0.1,reuseaddr,fork", "PIPE"};
    const std::vector<std::string> serverEchoArgs = {
        "/usr/bin/socat", "TCP-LISTEN:" + std::to_string(echoPort) + ",bind=10.9.0.1,reuseaddr,fork", "PIPE"};
    CP2PTestDevice device;
    {
        // The child process inherits the namespace of the thread that starts it, so each echo
        // service must be started inside its own scope.
        CNetNamespaceScope inside(network.Server());
        if (!serverEcho.Start(serverEchoArgs, error)) return (void)std::fprintf(stderr, "%s\n", error.c_str());
    }
    {
        CNetNamespaceScope inside(network.ClientB());
        if (!deviceEcho.Start(deviceEchoArgs, error) || !device.Start(server.Port(0), error, server.Address(0))) {
            return (void)std::fprintf(stderr, "%s\n", error.c_str());
        }
    }
    CServerLink link{SystemClock(), FastLink()};
    CPeerConnections peers{link, Options(8)};
    CTunnelPorts tunnels{link, peers};
    CNetNamespaceScope inside(network.ClientA());
    // The connections are started with the tunnels' callbacks, which is how arriving channel data
    // reaches the tunnels.
    if (!link.Start(server.Address(0), server.Port(0), nullptr, 0) || !peers.Start(tunnels.Callbacks()) ||
        !tunnels.Start() || !WaitUntil([&] { return link.Status() == 1; }, 15000)) {
        return;
    }
    // The result is the local port to connect to, and also the key for asking the tunnel's state;
    // zero or less means it was not opened.
    int port = tunnels.Open(device.Id(), echoPort, 0);
    if (port <= 0 || !WaitUntil([&] { return tunnels.State(static_cast<uint16_t>(port)) == 1; }, 20000)) {
        std::fprintf(stderr, "the tunnel did not connect\n");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // both echo services listen by now
    // The two transfers run one after the other, so neither takes bandwidth or CPU from the other.
    const double tunnel = EchoThroughput(Address("127.0.0.1", static_cast<uint16_t>(port)), bytes);
    const double tcp = EchoThroughput(Address("10.9.0.1", echoPort), bytes);
    std::printf("echo of %zu KiB: through the tunnel %.2f MiB/s, plain TCP through the router %.2f MiB/s\n",
                bytes >> 10, tunnel, tcp);
    // Stopped from the top layer down, the reverse of the start, because the tunnels use the
    // connections and both use the link.
    tunnels.Stop();
    peers.Stop();
    link.Stop();
}

}  // namespace

int main(int argc, char** argv) {
    const size_t kib = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 1024;
    if (const int status = GainNamespaceRightsOrExitStatus()) return status;
    std::string error;
    // Only the last measurement needs socat, but checking here avoids running all the others first
    // and then failing.
    if (!RequireProgram("/usr/bin/socat", "socat", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Unbuffered, so each result shows as soon as it is measured, even when the output goes to a
    // pipe.
    setvbuf(stdout, nullptr, _IONBF, 0);
    TimeToConnected(false);
    TimeToConnected(true);
    HundredConnections();
    MessageChannel(kib << 10);
    TunnelBesideTcp(kib << 10);
    return 0;
}
