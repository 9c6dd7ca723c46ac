// What one upload costs while its peer stopped reading (a device with a full
// disk): the stream's and the peer's buffers full, the sender asking whether
// room came. Prints the CPU of the transport's thread (share of one core) and
// the datagrams both ends sent per second, directly on the loopback and
// through a relay that delays each datagram 20 ms; then the CPU of the whole
// process (this side's link, connections and tunnels, the device end and the
// test server) while a local client's upload through a tunnel is held by a
// device that takes nothing. Each beside the same path idle in the same run.
// Fails when it could not measure, or when a held upload costs 5 % of a core
// or more. Needs socat (the device's echo service).
//   StalledPeerBenchmark [seconds per measurement, default 3]
#include "CP2PTestDevice.h"
#include "CP2PTestServer.h"
#include "CUdpDelayRelay.h"
#include "ChildProcess.h"
#include "LoopbackTestHelpers.h"
#include "p2p/CTunnelPorts.h"
#include "p2p/tests/StreamPair.h"
#include "tests/support/CpuSeconds.h"

#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace p2p;
using namespace p2p::test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kTargetPercent = 5.0;

// Nanoseconds on a CPU of this process's threads named `name`; -1 when none runs.
int64_t ThreadCpuNanos(const std::string& name) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    int64_t total = -1;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        const std::string base = std::string("/proc/self/task/") + entry->d_name;
        std::string comm;
        std::ifstream(base + "/comm") >> comm;
        if (comm != name) continue;
        int64_t running = 0;
        if (std::ifstream(base + "/schedstat") >> running) total = (total < 0 ? 0 : total) + running;
    }
    closedir(tasks);
    return total;
}

uint64_t Datagrams(CStreamTransport& transport, int a, int b) {
    uint64_t total = 0;
    for (int handle : {a, b}) {
        StreamCounters counters = transport.Counters(handle);
        total += counters.segmentsSent + counters.ackRequests + counters.acks;
    }
    return total;
}

struct Figures {
    bool measured = false;
    double cpuPercent = 0;
    double datagramsPerSecond = 0;
};

// `cost`: what the held upload is judged by.
void PrintRow(const char* name, const Figures& held, const Figures& idle, double cost) {
    std::printf("%-22s %9.2f %% %14.1f %9.2f %% %14.1f %9.2f %%  %s\n", name, held.cpuPercent, held.datagramsPerSecond,
                idle.cpuPercent, idle.datagramsPerSecond, cost, cost < kTargetPercent ? "below 5 %" : "5 % OR MORE");
}

Figures Measure(StreamPair& pair, int seconds) {
    Figures figures;
    const int64_t cpuBefore = ThreadCpuNanos("p2p-stream");
    const uint64_t sentBefore = Datagrams(pair.transport, pair.a, pair.b);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const int64_t cpuAfter = ThreadCpuNanos("p2p-stream");
    if (cpuBefore < 0 || cpuAfter < cpuBefore || elapsed <= 0) return figures;
    figures.cpuPercent = (cpuAfter - cpuBefore) / 1e9 / elapsed * 100.0;
    figures.datagramsPerSecond = (Datagrams(pair.transport, pair.a, pair.b) - sentBefore) / elapsed;
    figures.measured = true;
    return figures;
}

// Writes on a until its stream takes nothing more for half a second (b never
// reads, so both ends' buffers fill); false when it never filled.
bool HoldUpload(StreamPair& pair) {
    std::vector<uint8_t> data = RandomBytes(65536, 3);
    const auto end = Clock::now() + std::chrono::seconds(20);
    auto fullSince = Clock::now();
    bool full = false;
    while (Clock::now() < end) {
        int written = pair.transport.Write(pair.a, data.data(), static_cast<int>(data.size()));
        if (written < 0) return false;
        if (written > 0 || !full) {
            full = written == 0;
            fullSince = Clock::now();
        } else if (Clock::now() - fullSince > std::chrono::milliseconds(500)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// One path: idle, then with the upload held. False when it could not measure.
bool RunPath(const char* name, uint32_t relayDelayMs, int seconds, bool& targetMet) {
    StreamPair pair;
    std::unique_ptr<CUdpDelayRelay> relay;
    bool joined = pair.Open();
    if (joined && relayDelayMs > 0) {
        relay = std::make_unique<CUdpDelayRelay>(relayDelayMs, relayDelayMs);
        joined = relay->Start(LoopbackAddress(pair.portA), LoopbackAddress(pair.portB)) &&
                 pair.Join(relay->PortForA(), relay->PortForB());
    } else if (joined) {
        joined = pair.Join(pair.portB, pair.portA);
    }
    if (!joined || !pair.WaitWritable(20000)) {
        std::fprintf(stderr, "%s: the streams did not open\n", name);
        return false;
    }
    const Figures idle = Measure(pair, seconds);
    if (!HoldUpload(pair)) {
        std::fprintf(stderr, "%s: the held upload never filled the stream\n", name);
        return false;
    }
    const Figures held = Measure(pair, seconds);
    if (!idle.measured || !held.measured) {
        std::fprintf(stderr, "%s: the transport's thread could not be measured\n", name);
        return false;
    }
    // The transport's thread serves these streams only: all it spends is theirs.
    targetMet = targetMet && held.cpuPercent < kTargetPercent;
    PrintRow(name, held, idle, held.cpuPercent);
    return true;
}

// The process's CPU (share of one core) and the datagrams `sent` counts per second over `seconds`.
Figures MeasureProcess(const std::function<uint64_t()>& sent, int seconds) {
    Figures figures;
    const double cpuBefore = CpuSeconds();
    const uint64_t sentBefore = sent();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuBefore;
    if (cpu <= 0 || elapsed <= 0) return figures;  // a live process never spends nothing
    figures.cpuPercent = cpu / elapsed * 100.0;
    figures.datagramsPerSecond = static_cast<double>(sent() - sentBefore) / elapsed;
    figures.measured = true;
    return figures;
}

// A local client's upload through a tunnel to a device that stops taking
// data (its service is an echo). False when it could not measure.
bool RunTunnel(int seconds, bool& targetMet) {
    const char* name = "tunnel, whole process";
    std::string error;
    P2PTestServerOptions serverOptions;
    serverOptions.servers = 1;
    serverOptions.keepAliveInterval = 1;
    ServerLinkOptions linkOptions;
    linkOptions.receiveWaitMs = 20;
    PeerConnectionOptions peerOptions;
    peerOptions.localAddresses = std::string();
    CP2PTestServer server;
    ChildProcess echo;
    const uint16_t echoPort = FreePort();
    CP2PTestDevice device;
    if (!RequireProgram("/usr/bin/socat", "socat", error) || !server.Start(serverOptions, error) ||
        !StartTcpEcho(echo, echoPort, error) || !device.Start(server.Port(0), error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return false;
    }
    CServerLink link{SystemClock(), linkOptions};
    CPeerConnections peers{link, peerOptions};
    CTunnelPorts tunnels{link, peers};
    int port = 0;
    if (link.Start("127.0.0.1", server.Port(0), nullptr, 0) && peers.Start(tunnels.Callbacks()) && tunnels.Start() &&
        WaitUntil([&] { return link.Status() == 1; }, 10000)) {
        port = tunnels.Open(device.Id(), echoPort, 0);
    }
    if (port <= 0 || !WaitUntil([&] { return tunnels.State(static_cast<uint16_t>(port)) == 1; }, 10000)) {
        std::fprintf(stderr, "%s: the tunnel did not open\n", name);
        return false;
    }
    auto stream = [&] {
        for (int number = 1; number <= kPeerSlots; ++number) {
            PeerConnectionInfo info;
            if (peers.Info(number, &info) == 1 && info.stream > 0) return info.stream;
        }
        return 0;
    };
    auto sent = [&] {
        StreamCounters counters = peers.Streams().Counters(stream());
        return counters.segmentsSent + counters.ackRequests + counters.acks;
    };
    const int client = ConnectLoopback(static_cast<uint16_t>(port));
    if (client < 0) {
        std::fprintf(stderr, "%s: the tunnel port refused the client\n", name);
        return false;
    }
    const Figures idle = MeasureProcess(sent, seconds);
    device.HoldData(true);
    // The client's writes block once the tunnel, the stream and its own socket are full.
    std::vector<uint8_t> data(16 << 20, 0x5A);
    std::thread writer([&] { send(client, data.data(), data.size(), MSG_NOSIGNAL); });
    const bool full = WaitUntil([&] { return peers.Streams().FreeSpace(stream(), nullptr) == 0; }, 20000);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the device's buffers fill too
    const Figures held = full ? MeasureProcess(sent, seconds) : Figures{};
    shutdown(client, SHUT_RDWR);
    writer.join();
    close(client);
    tunnels.Stop();
    peers.Stop();
    link.Stop();
    device.Stop();
    if (!full || !idle.measured || !held.measured) {
        std::fprintf(stderr, "%s: %s\n", name,
                     full ? "the process could not be measured" : "the upload never filled the stream");
        return false;
    }
    // The process carries the test server and the device end too: the held
    // upload is judged by what it adds to the same process idle.
    const double cost = held.cpuPercent - idle.cpuPercent;
    targetMet = targetMet && cost < kTargetPercent;
    PrintRow(name, held, idle, cost);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::printf("%-22s %11s %14s %11s %14s %11s\n", "path", "held CPU", "datagrams/s", "idle CPU", "datagrams/s",
                "judged");
    bool targetMet = true;
    if (!RunPath("loopback", 0, seconds, targetMet) || !RunPath("relay, 20 ms each way", 20, seconds, targetMet) ||
        !RunTunnel(seconds, targetMet)) {
        return 1;
    }
    return targetMet ? 0 : 2;
}
