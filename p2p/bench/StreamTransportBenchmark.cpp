// Goodput and retransmissions of the P2P stream transport at 0 to 10 % loss
// (nftables in a network namespace of its own) beside a TCP connection
// through the same namespace and loss in the same run, and through a relay
// that delays every datagram 20 to 200 ms. Needs root, iproute2 and nftables.
//   StreamTransportBenchmark [MiB per loss level, default 16]
#include "CUdpDelayRelay.h"
#include "LossNamespace.h"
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
#include <vector>

using namespace p2p;
using namespace p2p::test;

namespace {

// The defaults stand for a failed run: every early return in TcpTransfer hands back figures with
// complete still false.
struct TcpFigures {
    double mibPerSecond = 0;
    unsigned retransmitted = 0;
    bool complete = false;
};

// Plays both ends of the connection in the calling thread. Non-blocking sends and receives driven
// by poll keep one end from blocking the other when the socket buffers are full.
TcpFigures TcpTransfer(const std::vector<uint8_t>& data) {
    TcpFigures figures;
    CSocketFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port in address is 0, so bind takes a free one; getsockname then writes it back into
    // address, which the connect below needs.
    if (bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener.Get(), 1) != 0 ||
        getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return figures;
    }
    CSocketFd sender(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The kernel finishes the handshake into the listen backlog, so this blocking connect can
    // return before accept is called in the same thread.
    if (connect(sender.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return figures;
    CSocketFd receiver(accept(listener.Get(), nullptr, nullptr));
    // Timing starts once both ends exist, which keeps the handshake out of the goodput.
    auto start = std::chrono::steady_clock::now();
    size_t written = 0;
    size_t received = 0;
    std::vector<uint8_t> buffer(65536);
    while (received < data.size()) {
        // With everything written, POLLOUT is no longer requested. A writable sender would
        // otherwise make poll return at once, again and again, while the last bytes are still on
        // their way.
        pollfd ready[2] = {{sender.Get(), static_cast<short>(written < data.size() ? POLLOUT : 0), 0},
                           {receiver.Get(), POLLIN, 0}};
        // The 30 s limit starts afresh with each poll, so it ends a stalled transfer and not one
        // that is merely slow.
        if (poll(ready, 2, 30000) <= 0) return figures;
        if (ready[0].revents & POLLOUT) {
            ssize_t sent = send(sender.Get(), data.data() + written, std::min<size_t>(65536, data.size() - written),
                                MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent > 0) written += static_cast<size_t>(sent);
        }
        if (ready[1].revents & POLLIN) {
            ssize_t got = recv(receiver.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
            // Zero means the sender's side was closed, which before the full size has arrived
            // counts as a failure just like an error.
            if (got <= 0) return figures;
            received += static_cast<size_t>(got);
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    tcp_info info{};
    socklen_t infoLength = sizeof(info);
    // Read while the sender is still open, since the kernel's retransmission total belongs to this
    // connection's socket.
    getsockopt(sender.Get(), IPPROTO_TCP, TCP_INFO, &info, &infoLength);
    figures.retransmitted = info.tcpi_total_retrans;
    figures.mibPerSecond = data.size() / 1048576.0 / seconds;
    figures.complete = true;
    return figures;
}

// Takes the port in host byte order and converts it.
sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t mib = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 16;
    std::string error;
    // This has to come before any socket is created: a socket stays in the network namespace it
    // was created in, and the loss rules apply to that namespace.
    if (!EnterLossNamespace(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The shift turns MiB into bytes: 16 << 20 is 16777216. Both transports send this same buffer.
    std::vector<uint8_t> data = RandomBytes(mib << 20, 7);
    std::printf("%-22s %12s %14s %12s %14s\n", "path", "stream MiB/s", "stream resent", "TCP MiB/s", "TCP resent");
    for (int percent : {0, 1, 2, 5, 10}) {
        // Set before the pair is opened, so the streams also have to join under this loss, not
        // only transfer.
        if (!SetInputLoss(percent, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        StreamPair pair;
        // The order matters: Open comes first because its ports are the arguments of Join, and
        // data is sent only after the wait for a writable stream has succeeded.
        if (!pair.Open() || !pair.Join(pair.portB, pair.portA) || !pair.WaitWritable(20000)) {
            std::fprintf(stderr, "the streams did not open at %d %% loss\n", percent);
            return 1;
        }
        TransferResult stream = Transfer(pair.transport, pair.a, pair.b, data, 600000);
        StreamCounters counters = pair.transport.Counters(pair.a);
        // Runs after the stream transfer has returned, so the two never compete for the loopback
        // path.
        TcpFigures tcp = TcpTransfer(data);
        // The label takes 9 characters and the empty string pads 13 more, matching the 22 of the
        // heading. A row is marked incomplete when either transfer fell short.
        std::printf("loss %2d %%%13s %12.2f %14llu %12.2f %14u%s\n", percent, "",
                    data.size() / 1048576.0 / stream.seconds, static_cast<unsigned long long>(counters.retransmissions),
                    tcp.mibPerSecond, tcp.retransmitted, stream.complete && tcp.complete ? "" : "  (incomplete)");
        // Shows each row as soon as it is measured, even when the output goes to a pipe or file.
        std::fflush(stdout);
    }
    // Takes the loss away so that the rows below show the effect of delay alone.
    SetInputLoss(0, error);
    // 256 << 10 is 262144 bytes, a quarter of a MiB, which keeps the delayed runs short.
    std::vector<uint8_t> small(data.begin(), data.begin() + (256 << 10));
    // Equal bounds give a fixed delay; the last pair lets it vary from 20 to 200 ms.
    for (auto [low, high] : {std::pair<uint32_t, uint32_t>{20, 20}, {200, 200}, {20, 200}}) {
        StreamPair pair;
        if (!pair.Open()) return 1;
        CUdpDelayRelay relay(low, high);
        // The relay needs the ports of an open pair, and its own two ports then take the place of
        // the direct ones in Join.
        if (!relay.Start(Loopback(pair.portA), Loopback(pair.portB)) ||
            !pair.Join(relay.PortForA(), relay.PortForB()) || !pair.WaitWritable(20000)) {
            return 1;
        }
        TransferResult stream = Transfer(pair.transport, pair.a, pair.b, small, 600000);
        StreamCounters counters = pair.transport.Counters(pair.a);
        // TCP does not go through the relay, so its two columns hold dashes.
        std::printf("delay %3u-%3u ms %6s %12.3f %14llu %12s %14s%s\n", low, high, "",
                    small.size() / 1048576.0 / stream.seconds,
                    static_cast<unsigned long long>(counters.retransmissions), "-", "-",
                    stream.complete ? "" : "  (incomplete)");
        std::fflush(stdout);
    }
    return 0;
}
