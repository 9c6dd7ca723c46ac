// A tunnel end to end on the loopback: a TCP echo service (socat) behind the
// test device, a tunnel port for it on this side, local clients whose bytes
// come back unchanged; the listener is on 127.0.0.1 only, closing the tunnel
// ends its local connections, a stalled device holds back only its own tunnel
// and a lost one resets its local connections.
#include "CP2PTestDevice.h"
#include "CP2PTestServer.h"
#include "CRelayAckForger.h"
#include "ChildProcess.h"
#include "LoopbackTestHelpers.h"
#include "p2p/CTunnelPorts.h"
#include "p2p/StreamWire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <thread>

namespace p2p {
namespace {

// The local address of the listener on `port` as the kernel lists it ("" when none listens).
std::string ListenerAddress(uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[8];
    std::snprintf(wanted, sizeof(wanted), ":%04X", port);
    while (std::getline(table, line)) {
        char local[64] = {};
        char remote[64] = {};
        unsigned state = 0;
        if (std::sscanf(line.c_str(), " %*d: %63s %63s %x", local, remote, &state) != 3 || state != 0x0A) continue;
        std::string text = local;
        if (text.size() > 5 && text.substr(text.size() - 5) == wanted) return text.substr(0, text.size() - 5);
    }
    return std::string();
}

// A local service that sends zeros without end to whoever connects; its port,
// 0 (with the reason in `error`) when it does not listen.
uint16_t StartEndlessSource(ChildProcess& source, std::string& error) {
    const uint16_t port = FreePort();
    if (!source.Start({"/usr/bin/socat", "-U", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                       "OPEN:/dev/zero"},
                      error)) {
        return 0;
    }
    if (!WaitUntil([&] { return !ListenerAddress(port).empty(); }, 5000)) {
        error = "socat does not listen";
        return 0;
    }
    return port;
}

// The echo service, the device end in front of it, and this side's tunnels.
class TunnelPorts : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(RequireProgram("/usr/bin/socat", "socat", error)) << error;
        ASSERT_TRUE(server.Start(ServerOptions(), error)) << error;
        echoPort = FreePort();
        ASSERT_TRUE(StartTcpEcho(echo, echoPort, error)) << error;
        ASSERT_TRUE(WaitUntil([&] { return !ListenerAddress(echoPort).empty(); }, 5000)) << "socat does not listen";
        ASSERT_TRUE(device.Start(server.Port(0), error)) << error;
        ASSERT_TRUE(link.Start("127.0.0.1", server.Port(0), nullptr, 0));
        ASSERT_TRUE(peers.Start(tunnels.Callbacks()));
        ASSERT_TRUE(tunnels.Start());
        ASSERT_TRUE(WaitUntil([&] { return link.Status() == 1; }, 10000));
    }
    void TearDown() override {
        tunnels.Stop();
        peers.Stop();
    }
    virtual P2PTestServerOptions ServerOptions() const {
        P2PTestServerOptions options;
        options.servers = 1;
        options.keepAliveInterval = 1;
        return options;
    }
    static ServerLinkOptions FastLink() {
        ServerLinkOptions options;
        options.receiveWaitMs = 20;
        return options;
    }
    static PeerConnectionOptions LoopbackOnly() {
        PeerConnectionOptions options;
        options.localAddresses = std::string();
        return options;
    }

    CP2PTestServer server;
    uint16_t echoPort = 0;
    ChildProcess echo;
    CP2PTestDevice device;
    CServerLink link{SystemClock(), FastLink()};
    CPeerConnections peers{link, LoopbackOnly()};
    CTunnelPorts tunnels{link, peers};
};

TEST_F(TunnelPorts, CarriesLocalConnectionsToTheDeviceServiceByteExact) {
    int port = tunnels.Open(device.Id(), echoPort, 0);
    ASSERT_GT(port, 0);
    const uint16_t localPort = static_cast<uint16_t>(port);
    EXPECT_EQ("0100007F", ListenerAddress(localPort)) << "a tunnel listens on 127.0.0.1 only";
    EXPECT_EQ(0, tunnels.Open(device.Id(), echoPort, localPort)) << "the port is a tunnel already";
    ASSERT_TRUE(WaitUntil([&] { return tunnels.State(localPort) == 1; }, 10000));

    std::vector<uint8_t> data(200000);
    std::mt19937 random(5);
    for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
    auto roundTrip = [&](std::vector<uint8_t>& back) {
        int client = ConnectLoopback(localPort);
        if (client < 0) return;
        std::thread writer([&] {
            for (size_t done = 0; done < data.size();) {
                ssize_t sent = send(client, data.data() + done, data.size() - done, MSG_NOSIGNAL);
                if (sent <= 0) break;
                done += static_cast<size_t>(sent);
            }
        });
        back.resize(data.size());
        size_t got = 0;
        while (got < back.size()) {
            ssize_t read = recv(client, back.data() + got, back.size() - got, 0);
            if (read <= 0) break;
            got += static_cast<size_t>(read);
        }
        back.resize(got);
        writer.join();
        close(client);
    };
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    std::thread other([&] { roundTrip(second); });
    roundTrip(first);
    other.join();
    EXPECT_TRUE(first == data) << "first connection: " << first.size() << " bytes came back";
    EXPECT_TRUE(second == data) << "second connection: " << second.size() << " bytes came back";

    // A connection the tunnel carries (its echo came back) ends with the tunnel.
    int held = ConnectLoopback(localPort);
    ASSERT_GE(held, 0);
    const char ping[] = "ping";
    char pong[sizeof(ping)] = {};
    ASSERT_EQ(static_cast<ssize_t>(sizeof(ping)), send(held, ping, sizeof(ping), MSG_NOSIGNAL));
    ASSERT_EQ(static_cast<ssize_t>(sizeof(pong)), recv(held, pong, sizeof(pong), MSG_WAITALL));
    tunnels.Close(localPort);
    EXPECT_EQ(-1, tunnels.State(localPort));
    pollfd ended{held, POLLIN, 0};
    ASSERT_EQ(1, poll(&ended, 1, 5000)) << "the local connection stays open after its tunnel closed";
    uint8_t byte = 0;
    EXPECT_LE(recv(held, &byte, 1, 0), 0);
    close(held);
    // The socket outlives its close while the tunnel's thread still polls it
    // (the kernel holds it until that poll returns): gone within a pass.
    EXPECT_TRUE(WaitUntil([&] { return ListenerAddress(localPort).empty(); }, 5000)) << "the listener is gone";
}

// The line a connection answers within `waitMs`; "" when none came.
std::string ReplyLine(int socket, int waitMs) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (line.empty() || line.back() != '\n') {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        pollfd readable{socket, POLLIN, 0};
        if (left <= 0 || poll(&readable, 1, left) != 1) return std::string();
        char byte = 0;
        if (recv(socket, &byte, 1, 0) != 1) return std::string();
        line += byte;
    }
    return line;
}

// Each connection closed as the next one opens: the device learns of the end
// of one stream and the start of the next together, and every stream's echo
// still comes back on its own connection.
TEST_F(TunnelPorts, ConnectionsOneAfterAnotherEachGetTheirEcho) {
    int port = tunnels.Open(device.Id(), echoPort, 0);
    ASSERT_GT(port, 0);
    const uint16_t localPort = static_cast<uint16_t>(port);
    ASSERT_TRUE(WaitUntil([&] { return tunnels.State(localPort) == 1; }, 10000));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 200 && std::chrono::steady_clock::now() < deadline; ++round) {
        int client = ConnectLoopback(localPort);
        ASSERT_GE(client, 0);
        const std::string ping = "ping " + std::to_string(round) + "\n";
        ASSERT_EQ(static_cast<ssize_t>(ping.size()), send(client, ping.data(), ping.size(), MSG_NOSIGNAL));
        std::string pong = ReplyLine(client, 5000);
        close(client);
        ASSERT_EQ(ping, pong) << "round " << round;
    }
}

// Tunnels closed while their local connections are busy, again and again.
TEST_F(TunnelPorts, CloseCleanlyDuringTraffic) {
    std::vector<uint8_t> data(1 << 20, 0x33);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int rounds = 0;
    for (; rounds < 30 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        int port = tunnels.Open(device.Id(), echoPort, 0);
        ASSERT_GT(port, 0);
        const uint16_t localPort = static_cast<uint16_t>(port);
        ASSERT_TRUE(WaitUntil([&] { return tunnels.State(localPort) == 1; }, 10000)) << "round " << rounds;
        int client = ConnectLoopback(localPort);
        ASSERT_GE(client, 0);
        std::thread writer([&] { send(client, data.data(), data.size(), MSG_NOSIGNAL); });
        uint8_t buffer[4096];
        recv(client, buffer, sizeof(buffer), 0);  // traffic flows
        tunnels.Close(localPort);
        shutdown(client, SHUT_RDWR);  // ends a writer the closed tunnel no longer reads
        writer.join();
        close(client);
    }
    EXPECT_GE(rounds, 5);
}


// A device that stops reading but still answers its stream's syncs holds its
// own tunnel back, and nothing else: another device's tunnel accepts and
// carries data, and the tunnels' state is read at once.
TEST_F(TunnelPorts, OneStalledDeviceLeavesTheOtherTunnelsRunning) {
    CP2PTestDevice stalled;
    std::string error;
    ASSERT_TRUE(stalled.Start(server.Port(0), error)) << error;
    int port = tunnels.Open(stalled.Id(), echoPort, 0);
    ASSERT_GT(port, 0);
    const uint16_t stalledPort = static_cast<uint16_t>(port);
    port = tunnels.Open(device.Id(), echoPort, 0);
    ASSERT_GT(port, 0);
    const uint16_t workingPort = static_cast<uint16_t>(port);
    ASSERT_TRUE(WaitUntil([&] { return tunnels.State(stalledPort) == 1 && tunnels.State(workingPort) == 1; }, 10000));

    stalled.HoldData(true);
    int filler = ConnectLoopback(stalledPort);
    ASSERT_GE(filler, 0);
    std::vector<uint8_t> data(4 << 20, 0x5A);
    std::thread writer([&] { send(filler, data.data(), data.size(), MSG_NOSIGNAL); });
    // The stalled device's stream is full: its window took all it will take.
    auto streamFull = [&] {
        for (int number = 1; number <= kPeerSlots; ++number) {
            PeerConnectionInfo info;
            if (peers.Info(number, &info) == 1 && info.stream > 0 &&
                peers.Streams().FreeSpace(info.stream, nullptr) == 0) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(WaitUntil(streamFull, 20000)) << "the stalled device's stream never filled";
    int waiting = ConnectLoopback(stalledPort);  // its open notice finds no room either
    ASSERT_GE(waiting, 0);

    int client = ConnectLoopback(workingPort);
    ASSERT_GE(client, 0);
    const std::string ping = "ping beside a stalled device\n";
    ASSERT_EQ(static_cast<ssize_t>(ping.size()), send(client, ping.data(), ping.size(), MSG_NOSIGNAL));
    EXPECT_EQ(ping, ReplyLine(client, 10000)) << "the working tunnel waits for the stalled one";
    auto state = std::async(std::launch::async, [&] { return tunnels.State(stalledPort); });
    EXPECT_EQ(std::future_status::ready, state.wait_for(std::chrono::seconds(5))) << "reading the state waits";

    // Taken again, the stalled tunnel drains (the old code's thread is released too).
    stalled.HoldData(false);
    EXPECT_EQ(1, state.get());
    shutdown(filler, SHUT_RDWR);
    writer.join();
    for (int socket : {filler, waiting, client}) close(socket);
}

// A device that goes away in the middle of a transfer cuts its local
// connections with a reset: a reader cannot take the cut for a whole transfer.
// The device's service sends without end and the local client only reads (a
// writer of its own would take the reset's error from the reader).
TEST_F(TunnelPorts, ALostDeviceResetsItsLocalConnections) {
    std::string error;
    ChildProcess source;
    const uint16_t sourcePort = StartEndlessSource(source, error);
    ASSERT_NE(0, sourcePort) << error;
    CP2PTestDevice lost;
    ASSERT_TRUE(lost.Start(server.Port(0), error)) << error;
    int port = tunnels.Open(lost.Id(), sourcePort, 0);
    ASSERT_GT(port, 0);
    const uint16_t localPort = static_cast<uint16_t>(port);
    ASSERT_TRUE(WaitUntil([&] { return tunnels.State(localPort) == 1; }, 10000));
    int client = ConnectLoopback(localPort);
    ASSERT_GE(client, 0);
    uint8_t buffer[65536];
    size_t received = 0;
    ssize_t read = 0;
    while (received < (256u << 10) && (read = recv(client, buffer, sizeof(buffer), 0)) > 0) {
        received += static_cast<size_t>(read);
    }
    ASSERT_GE(received, 256u << 10) << "no traffic before the device went";
    lost.Stop();
    int cause = 0;
    do {
        read = recv(client, buffer, sizeof(buffer), 0);
        cause = errno;
    } while (read > 0);
    EXPECT_EQ(-1, read) << "the local connection ended as a whole transfer would";
    EXPECT_EQ(ECONNRESET, cause);
    close(client);
}

// The same, but no direct probe gets through: the tunnel runs through the
// relay (the second server), and whoever sends from the relay's address may
// speak for the peer.
class RelayedTunnelPorts : public TunnelPorts {
protected:
    P2PTestServerOptions ServerOptions() const override {
        P2PTestServerOptions options = TunnelPorts::ServerOptions();
        options.servers = 2;
        options.relayServer = 1;
        options.hideMappedPorts = true;
        return options;
    }
};

// The device sends without end through the relay and one of its segments is
// lost there; an acknowledgement from the relay's address, inside the range the
// device sent, then counts that segment as arrived. The stream cannot go on
// without it: the local connection gets a reset within seconds (never a silent
// hang), and the tunnel drops the broken connection (to connect anew later).
TEST_F(RelayedTunnelPorts, AForgedAcknowledgementEndsTheStreamWithAReset) {
    std::string error;
    ChildProcess source;
    const uint16_t sourcePort = StartEndlessSource(source, error);
    ASSERT_NE(0, sourcePort) << error;
    int port = tunnels.Open(device.Id(), sourcePort, 0);
    ASSERT_GT(port, 0);
    const uint16_t localPort = static_cast<uint16_t>(port);
    ASSERT_TRUE(WaitUntil([&] { return tunnels.State(localPort) == 1; }, 20000));
    bool relayed = false;
    for (int number = 1; number <= kPeerSlots; ++number) {
        PeerConnectionInfo info;
        if (peers.Info(number, &info) == 1) relayed = info.relayed;
    }
    ASSERT_TRUE(relayed) << "the tunnel did not go through the relay";

    // The device's end is the one whose data runs on (this side sends only its
    // open notice); its 20th segment is lost on the way, each time it is sent.
    CRelayAckForger forger(server, 20);
    int client = ConnectLoopback(localPort);
    ASSERT_GE(client, 0);
    timeval wait{20, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    uint8_t buffer[65536];
    ASSERT_GT(recv(client, buffer, sizeof(buffer), 0), 0) << "no traffic before the forgery";
    ASSERT_TRUE(WaitUntil([&] { return forger.Newest() >= 40; }, 10000));
    forger.Forge();
    const auto start = std::chrono::steady_clock::now();
    ssize_t read = 0;
    int cause = 0;
    size_t after = 0;
    do {
        read = recv(client, buffer, sizeof(buffer), 0);
        cause = errno;
        after += read > 0 ? static_cast<size_t>(read) : 0;
    } while (read > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(-1, read);
    EXPECT_EQ(ECONNRESET, cause) << "the stream hung after the forgery (" << seconds << " s, " << after
                                 << " bytes read meanwhile)";
    // Left hanging, the device's stream would end only after 1,000 unanswered
    // requests: hours at a real round trip, but some seconds on the loopback,
    // where a busy machine also delays the check. The stream test through the
    // delaying relay tells the two apart; this one shows the reset reaches the
    // local connection.
    EXPECT_LT(seconds, 12.0) << "the reset came late";
    std::printf("the local connection was reset %.2f s after the forged acknowledgement\n", seconds);
    close(client);
    EXPECT_NE(1, tunnels.State(localPort)) << "the tunnel still counts the broken connection";
}

// A tunnel to a device the server does not know reports the refusal.
TEST_F(TunnelPorts, ATunnelToAnUnknownDeviceReportsTheRefusal) {
    int port = tunnels.Open("nobody", echoPort, 0);
    ASSERT_GT(port, 0);
    const uint16_t localPort = static_cast<uint16_t>(port);
    ASSERT_TRUE(WaitUntil([&] { return tunnels.State(localPort) == -4; }, 10000)) << tunnels.State(localPort);
    EXPECT_EQ(-1, tunnels.State(1)) << "no tunnel on that port";
    tunnels.Close(localPort);
}

}  // namespace
}  // namespace p2p
