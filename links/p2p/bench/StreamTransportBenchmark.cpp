// Goodput and retransmissions of the P2P stream transport at 0 to 10 % loss
// (nftables in a network namespace of its own) beside a TCP connection
// through the same namespace and loss in the same run, and through a relay
// of IP packets (a TUN device in each of two namespaces) that delays them 20
// to 200 ms and drops 0 to 5 %, for the stream and TCP alike. Needs root (or
// a user namespace of its own), iproute2 and nftables.
//   StreamTransportBenchmark [MiB per loss level, default 16]
#include "CTunDelayPath.h"
#include "LossNamespace.h"
#include "NamespaceRights.h"
#include "p2p/tests/StreamPair.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace p2p;
using namespace p2p::test;

namespace {

// complete stays false on every early return of TcpTransfer, so the zeros of a failed run are told
// apart from measured figures; main marks such a row incomplete and exits with 1.
struct TcpFigures {
    double mibPerSecond = 0;
    unsigned retransmitted = 0;
    bool complete = false;
};

// text is a dotted IPv4 address and port is in host order, turned to network order here; port 0
// lets bind pick a free one.
sockaddr_in Address(const char* text, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, text, &address.sin_addr);
    address.sin_port = htons(port);
    return address;
}

// A socket of `type` bound to `address` (port from the system) inside `space` (null: where the caller is).
UniqueFd BoundSocket(int type, const char* address, CNetNamespace* space, uint16_t& port) {
    // A socket belongs to the network namespace it was created in. The scope object lives until
    // the function returns, so the socket call, bind and getsockname all run under it, and the
    // caller can use the descriptor from elsewhere afterwards.
    std::unique_ptr<CNetNamespaceScope> inside;
    if (space) inside = std::make_unique<CNetNamespaceScope>(*space);
    UniqueFd fd(socket(AF_INET, type | SOCK_CLOEXEC, 0));
    sockaddr_in bound = Address(address, 0);
    socklen_t length = sizeof(bound);
    // Binding to port 0 makes the system choose, and getsockname then overwrites bound with the
    // real port. On failure port keeps its old value and the caller gets an invalid descriptor to
    // check for.
    if (!fd.valid() || bind(fd.get(), reinterpret_cast<sockaddr*>(&bound), sizeof(bound)) != 0 ||
        getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        return UniqueFd();
    }
    port = ntohs(bound.sin_port);
    return fd;
}

// One TCP connection from `nearAddress` to a listener on `farAddress` (each in its namespace, or here).
TcpFigures TcpTransfer(const std::vector<uint8_t>& data, const char* nearAddress = "127.0.0.1",
                       const char* farAddress = "127.0.0.1", CNetNamespace* nearSpace = nullptr,
                       CNetNamespace* farSpace = nullptr) {
    TcpFigures figures;
    uint16_t port = 0;
    uint16_t unused = 0;
    // The listener comes first because its port, known only after the bind, is what the sender
    // connects to. Binding the sender too fixes its source address.
    UniqueFd listener = BoundSocket(SOCK_STREAM, farAddress, farSpace, port);
    UniqueFd sender = BoundSocket(SOCK_STREAM, nearAddress, nearSpace, unused);
    sockaddr_in address = Address(farAddress, port);
    // One thread can do both ends: the kernel finishes the handshake from the listen backlog, so
    // the blocking connect returns before accept is called.
    if (!listener.valid() || !sender.valid() || listen(listener.get(), 1) != 0 ||
        connect(sender.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        return figures;
    }
    UniqueFd receiver(accept(listener.get(), nullptr, nullptr));
    // The clock starts after accept, which keeps the handshake out of the rate.
    auto start = std::chrono::steady_clock::now();
    size_t written = 0;
    size_t received = 0;
    std::vector<uint8_t> buffer(65536);
    // The loop runs until everything was received, not merely written, so the time includes
    // emptying the socket buffers and any late resends.
    while (received < data.size()) {
        // Once all is written the sender asks for no events; a writable socket would otherwise
        // wake poll at once, again and again, while the last bytes travel.
        pollfd ready[2] = {{sender.get(), static_cast<short>(written < data.size() ? POLLOUT : 0), 0},
                           {receiver.get(), POLLIN, 0}};
        if (poll(ready, 2, 30000) <= 0) return figures;
        if (ready[0].revents & POLLOUT) {
            // Neither end may block, since this same thread has to read what it sends. A send may
            // take only part of the chunk, so written grows by what was accepted.
            ssize_t sent = send(sender.get(), data.data() + written, std::min<size_t>(65536, data.size() - written),
                                MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent > 0) written += static_cast<size_t>(sent);
        }
        if (ready[1].revents & POLLIN) {
            ssize_t got = recv(receiver.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
            // 0 means the connection was closed and a negative value an error; both come before
            // the whole amount arrived and leave the run incomplete.
            if (got <= 0) return figures;
            received += static_cast<size_t>(got);
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    tcp_info info{};
    socklen_t infoLength = sizeof(info);
    // Read while the sender is still open; the count covers this one connection, as each call
    // makes a new one.
    getsockopt(sender.get(), IPPROTO_TCP, TCP_INFO, &info, &infoLength);
    figures.retransmitted = info.tcpi_total_retrans;
    // 1048576 bytes are one MiB, so 16 MiB in 2 s give 8.
    figures.mibPerSecond = data.size() / 1048576.0 / seconds;
    figures.complete = true;
    return figures;
}


}  // namespace

int main(int argc, char** argv) {
    const size_t mib = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 16;
    if (const int status = GainNamespaceRightsOrExitStatus()) return status;
    // --brief: one lossy run and one delayed path, to see that it still runs.
    const bool brief = argc > 2 && std::strcmp(argv[2], "--brief") == 0;
    const std::vector<int> losses = brief ? std::vector<int>{0, 5} : std::vector<int>{0, 1, 2, 5, 10};
    // Lowest and highest delay in ms: equal numbers give a fixed delay, {20, 200} a varying one. A
    // brief run keeps the first pair.
    std::vector<std::pair<uint32_t, uint32_t>> delays{{20, 20}, {200, 200}, {20, 200}};
    const std::vector<int> delayLosses = brief ? std::vector<int>{1} : std::vector<int>{0, 1, 5};
    if (brief) delays.resize(1);
    bool complete = true;
    std::string error;
    // Must come before any socket is made: the loss runs open theirs wherever the process is.
    if (!EnterLossNamespace(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> data = RandomBytes(mib << 20, 7);
    std::printf("%-22s %12s %14s %12s %14s\n", "path", "stream MiB/s", "stream resent", "TCP MiB/s", "TCP resent");
    for (int percent : losses) {
        if (!SetInputLoss(percent, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        // A new pair for each loss level, opened after the loss is set: the opening meets the loss
        // too, and the retransmission counter holds this level's run only.
        StreamPair pair;
        if (!pair.Open() || !pair.Join(pair.portB, pair.portA) || !pair.WaitWritable(20000)) {
            std::fprintf(stderr, "the streams did not open at %d %% loss\n", percent);
            return 1;
        }
        TransferResult stream = Transfer(pair.transport, pair.a, pair.b, data, 600000);
        StreamCounters counters = pair.transport.Counters(pair.a);
        TcpFigures tcp = TcpTransfer(data);
        std::printf("loss %2d %%%13s %12.2f %14llu %12.2f %14u%s\n", percent, "",
                    data.size() / 1048576.0 / stream.seconds, static_cast<unsigned long long>(counters.retransmissions),
                    tcp.mibPerSecond, tcp.retransmitted, stream.complete && tcp.complete ? "" : "  (incomplete)");
        std::fflush(stdout);
        // An incomplete run does not stop the others; it is remembered for the exit status.
        complete = complete && stream.complete && tcp.complete;
    }
    // The last level's loss is taken off, as the delayed runs set their own on the path.
    SetInputLoss(0, error);
    // The delayed runs go through a TUN path between two namespaces that
    // delays (and drops) IP packets, so the stream and TCP meet the same path.
    std::vector<uint8_t> small(data.begin(), data.begin() + (256 << 10));
    for (auto [low, high] : delays) {
        CTunDelayPath path(low, high);
        if (!path.Start(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        for (int percent : delayLosses) {
            path.SetLossPercent(percent);
            CStreamTransport transport;
            uint16_t nearPort = 0;
            uint16_t farPort = 0;
            // Each BoundSocket call fills in its port, so both ends must exist before SetPeer can
            // tell each the other's. If Start fails, a is -1 and the check below ends the program.
            int a = transport.Start()
                        ? transport.Create(BoundSocket(SOCK_DGRAM, CTunDelayPath::kNearAddress, &path.Near(), nearPort),
                                           65536, 65536)
                        : -1;
            int b = transport.Create(BoundSocket(SOCK_DGRAM, CTunDelayPath::kFarAddress, &path.Far(), farPort), 65536,
                                     65536);
            if (a <= 0 || b <= 0 || !transport.SetPeer(a, CTunDelayPath::kFarAddress, farPort) ||
                !transport.SetPeer(b, CTunDelayPath::kNearAddress, nearPort)) {
                std::fprintf(stderr, "the streams over the delaying path did not open\n");
                return 1;
            }
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // Both ends having free space is taken as open. After 30 s the transfer is tried
            // anyway, and its complete flag shows the outcome.
            while ((transport.FreeSpace(a, nullptr) <= 0 || transport.FreeSpace(b, nullptr) <= 0) &&
                   std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            TransferResult stream = Transfer(transport, a, b, small, 600000);
            StreamCounters counters = transport.Counters(a);
            // The listener sits in the far namespace and the sender in the near one, the same ends
            // as b and a of the stream.
            TcpFigures tcp =
                TcpTransfer(small, CTunDelayPath::kNearAddress, CTunDelayPath::kFarAddress, &path.Near(), &path.Far());
            std::printf("delay %3u-%3u ms, %2d %% %12.3f %14llu %12.3f %14u%s\n", low, high, percent,
                        small.size() / 1048576.0 / stream.seconds,
                        static_cast<unsigned long long>(counters.retransmissions), tcp.mibPerSecond, tcp.retransmitted,
                        stream.complete && tcp.complete ? "" : "  (incomplete)");
            std::fflush(stdout);
            complete = complete && stream.complete && tcp.complete;
        }
    }
    if (!complete) {
        std::printf("a transfer did not complete: its figures are not of the whole amount\n");
        return 1;
    }
    return 0;
}
