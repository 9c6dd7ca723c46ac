// Two clients behind real NAT routers (nftables masquerade in namespaces the
// test makes) and the P2P test server between them: a connection by probing
// where the routers keep ports, by the relay where every flow gets a random
// port; the message channel byte-exact under loss; a tunnel to a TCP echo
// service behind the far router. Needs root (or an ordinary user's rights in
// a user namespace, NamespaceRights.h), iproute2, nftables and socat.
#include "CNatNetwork.h"
#include "CP2PTestDevice.h"
#include "CP2PTestServer.h"
#include "CRelayAckForger.h"
#include "ChildProcess.h"
#include "LoopbackTestHelpers.h"
#include "NamespaceRightsEnvironment.h"
#include "p2p/CPeerConnections.h"
#include "p2p/CTunnelPorts.h"
#include "p2p/ServerWire.h"
#include "p2p/StreamWire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace p2p {
namespace {

// Each test makes its routers' namespaces itself.
const auto* const g_namespace = ::testing::AddGlobalTestEnvironment(new NamespaceRightsEnvironment);

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    std::mt19937 random(seed);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

ServerLinkOptions FastLink() {
    ServerLinkOptions options;
    options.receiveWaitMs = 20;
    return options;
}

PeerConnectionOptions NoLocalAddresses() {
    PeerConnectionOptions options;
    options.localAddresses = std::string();  // only what the server saw: the router's address
    return options;
}

// One client's link and connections; what arrives is kept by channel.
struct Client {
    CServerLink link{SystemClock(), FastLink()};
    CPeerConnections peers{link, NoLocalAddresses()};
    std::mutex lock;
    std::map<uint16_t, std::vector<uint8_t>> received;
    int established = 0;

    // Starts inside the caller's namespace (its threads and sockets stay there).
    bool Start(const std::string& serverHost, uint16_t serverPort) {
        PeerCallbacks callbacks;
        callbacks.onEstablished = [this](int number) {
            std::lock_guard<std::mutex> guard(lock);
            established = number;
        };
        callbacks.onChannelData = [this](int, uint16_t channel, uint16_t, const uint8_t* data, size_t length) {
            std::lock_guard<std::mutex> guard(lock);
            auto& bytes = received[channel];
            bytes.insert(bytes.end(), data, data + length);
            return static_cast<int>(length);
        };
        return link.Start(serverHost, serverPort, nullptr, 0) && peers.Start(callbacks) &&
               WaitUntil([&] { return link.Status() == 1; }, 15000);
    }
    std::vector<uint8_t> Received(uint16_t channel) {
        std::lock_guard<std::mutex> guard(lock);
        return received[channel];
    }
    int Established() {
        std::lock_guard<std::mutex> guard(lock);
        return established;
    }
    ~Client() {
        peers.Stop();
        link.Stop();
    }
};

// The routed network, its server (two addresses, the second relays) and the
// two clients, A behind router A and B behind router B.
class NatTraversal : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(network.CreateWithServer(GetParam(), server, error)) << error;
    }
    bool RandomPorts() const { return GetParam(); }

    CNatNetwork network;
    CP2PTestServer server;
};

TEST_P(NatTraversal, PeersMeetAndTheMessageChannelDeliversByteExactUnderLoss) {
    Client viewer;
    Client device;
    {
        CNetNamespaceScope inside(network.ClientB());
        ASSERT_TRUE(device.Start(server.Address(0), server.Port(0)));
    }
    int number = 0;
    {
        CNetNamespaceScope inside(network.ClientA());
        ASSERT_TRUE(viewer.Start(server.Address(0), server.Port(0)));
        number = viewer.peers.Connect(device.link.State().clientId, nullptr, true);
    }
    ASSERT_GE(number, 1) << "no connection through the routers";
    PeerConnectionInfo info;
    ASSERT_EQ(1, viewer.peers.Info(number, &info));
    if (RandomPorts()) {
        EXPECT_TRUE(info.relayed) << "no probe can reach a port the router picks at random";
        EXPECT_EQ(server.Address(1), info.peerAddress);
    } else {
        EXPECT_FALSE(info.relayed) << "probes get through routers that keep the source port";
        EXPECT_EQ("10.0.2.2", info.peerAddress) << "the peer as its router shows it";
    }
    ASSERT_TRUE(WaitUntil([&] { return device.Established() > 0; }, 10000));

    std::string error;
    ASSERT_TRUE(network.SetClientLoss(5, error)) << error;
    const std::vector<uint8_t> there = RandomBytes(400000, 11);
    const std::vector<uint8_t> back = RandomBytes(150000, 12);
    EXPECT_EQ(static_cast<int>(there.size()), viewer.peers.Send(number, 7, 0, there.data(), there.size()));
    EXPECT_EQ(static_cast<int>(back.size()), device.peers.Send(device.Established(), 9, 0, back.data(), back.size()));
    EXPECT_TRUE(WaitUntil([&] { return device.Received(7).size() >= there.size(); }, 30000));
    EXPECT_TRUE(WaitUntil([&] { return viewer.Received(9).size() >= back.size(); }, 30000));
    EXPECT_TRUE(device.Received(7) == there) << device.Received(7).size() << " bytes arrived";
    EXPECT_TRUE(viewer.Received(9) == back) << viewer.Received(9).size() << " bytes arrived";
    ASSERT_TRUE(network.SetClientLoss(0, error)) << error;
}

// A tunnel through both routers to a TCP echo service (socat) beside the
// device; a socat client sends a file through the local tunnel port and the
// echo is compared with cmp; closing the tunnel ends a connection it carries.
TEST_P(NatTraversal, ATunnelCarriesAConnectionToTheDeviceServiceByteExact) {
    std::string error;
    ASSERT_TRUE(RequireProgram("/usr/bin/socat", "socat", error)) << error;
    ASSERT_TRUE(RequireProgram("/usr/bin/cmp", "diffutils", error)) << error;
    const uint16_t echoPort = 7700;  // the device's namespace is the test's own: nothing else listens there
    ChildProcess echo;
    CP2PTestDevice device;
    {
        CNetNamespaceScope inside(network.ClientB());
        ASSERT_TRUE(StartTcpEcho(echo, echoPort, error)) << error;
        ASSERT_TRUE(device.Start(server.Port(0), error, server.Address(0))) << error;
    }
    CServerLink link{SystemClock(), FastLink()};
    CPeerConnections peers{link, NoLocalAddresses()};
    CTunnelPorts tunnels{link, peers};
    int port = 0;
    {
        CNetNamespaceScope inside(network.ClientA());
        ASSERT_TRUE(link.Start(server.Address(0), server.Port(0), nullptr, 0));
        ASSERT_TRUE(peers.Start(tunnels.Callbacks()));
        ASSERT_TRUE(tunnels.Start());
        ASSERT_TRUE(WaitUntil([&] { return link.Status() == 1; }, 15000));
        port = tunnels.Open(device.Id(), echoPort, 0);
    }
    ASSERT_GT(port, 0);
    const uint16_t localPort = static_cast<uint16_t>(port);
    ASSERT_TRUE(WaitUntil([&] { return tunnels.State(localPort) == 1; }, 20000)) << tunnels.State(localPort);

    const std::string base = std::string(ZEVO_ARTIFACT_DIR) + "/p2p-nat-tunnel-" + (RandomPorts() ? "random" : "kept");
    const std::vector<uint8_t> data = RandomBytes(4 << 20, 21);
    {
        std::ofstream file(base + ".sent", std::ios::binary);
        file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    std::remove((base + ".echoed").c_str());
    // The client keeps its sending side open (shut-none: the tunnel carries no
    // half-close) and ends once every byte came back.
    ChildProcess client;
    {
        CNetNamespaceScope inside(network.ClientA());
        ASSERT_TRUE(client.Start(
            {"/usr/bin/socat", "TCP:127.0.0.1:" + std::to_string(localPort) + ",shut-none",
             "SYSTEM:cat '" + base + ".sent' & head -c " + std::to_string(data.size()) + " > '" + base + ".echoed'"},
            error))
            << error;
    }
    client.CloseInput();
    // Seconds at the rate of a local network; a stalling upload (tens of KiB/s) takes far longer.
    EXPECT_EQ(0, client.Wait(30000)) << "the echo did not come back within 30 s";
    ChildProcess cmp;
    ASSERT_TRUE(cmp.Start({"/usr/bin/cmp", base + ".sent", base + ".echoed"}, error)) << error;
    std::string differences;
    cmp.ReadToEnd(differences, 30000);
    EXPECT_EQ(0, cmp.Wait(30000)) << "cmp: " << differences;
    std::remove((base + ".sent").c_str());
    std::remove((base + ".echoed").c_str());

    // A connection the tunnel carries (its echo came back) ends with the tunnel.
    ChildProcess held;
    {
        CNetNamespaceScope inside(network.ClientA());
        ASSERT_TRUE(held.Start({"/usr/bin/socat", "-", "TCP:127.0.0.1:" + std::to_string(localPort)}, error)) << error;
    }
    ASSERT_TRUE(held.WriteInput("ping\n", 5));
    std::string pong;
    ASSERT_TRUE(held.ReadLine(pong, 20000));
    EXPECT_EQ("ping", pong);
    tunnels.Close(localPort);
    EXPECT_EQ(0, held.Wait(10000)) << "the local connection outlived its tunnel";
    tunnels.Stop();
    peers.Stop();
    link.Stop();
}

// Forgeries through the routers. From the viewer's own server's address:
// answers to what the viewer never asked (a keyed keep-alive's refusal, login
// answers that do and do not check out, report settings) change nothing, and
// it connects to the device as before. Relayed: an acknowledgement from the
// relay's address inside what the device sent (one of its segments lost on
// the way) ends the connection within seconds instead of leaving it hanging.
TEST_P(NatTraversal, ForgeriesFromTheServersAndTheRelaysAddressesLeaveNothingHanging) {
    Client viewer;
    Client device;
    {
        CNetNamespaceScope inside(network.ClientB());
        ASSERT_TRUE(device.Start(server.Address(0), server.Port(0)));
    }
    {
        CNetNamespaceScope inside(network.ClientA());
        ASSERT_TRUE(viewer.Start(server.Address(0), server.Port(0)));
    }
    const ServerLinkState state = viewer.link.State();
    ASSERT_EQ(1u, server.Registrations().count(state.clientId));
    const sockaddr_in mapped = server.Registrations()[state.clientId];  // the viewer as router A shows it
    int current = -1;
    for (int i = 0; i < server.Servers(); ++i) {
        if (server.Address(i) == inet_ntoa(state.currentServer.sin_addr) &&
            server.Port(i) == ntohs(state.currentServer.sin_port)) {
            current = i;
        }
    }
    ASSERT_GE(current, 0);
    uint8_t datagram[kServerDatagramMax] = {};
    PutServerHead(datagram, kKeyedKeepAliveAnswer);
    server.SendRaw(current, datagram, 48, mapped);  // refused
    for (int i = 0; i < 40; ++i) {
        BuildCheckedAnswer(datagram, kLoginAnswer, {1, 3600}, i);
        datagram[12] ^= 0x55;  // the check fails
        server.SendRaw(current, datagram, 40, mapped);
    }
    server.SendRaw(current, datagram, BuildCheckedAnswer(datagram, kLoginAnswer, {0, 3600}, 7), mapped);
    server.SendRaw(current, datagram, BuildCheckedAnswer(datagram, kReportSettings, {0, 7200}, 7), mapped);
    int number = 0;
    {
        CNetNamespaceScope inside(network.ClientA());
        number = viewer.peers.Connect(device.link.State().clientId, nullptr, true);
    }
    ASSERT_GE(number, 1) << "no connection after the forged answers";
    EXPECT_EQ(1, viewer.link.Status());
    EXPECT_TRUE(viewer.link.State().incomingAllowed);
    ASSERT_TRUE(WaitUntil([&] { return device.Established() > 0; }, 10000));
    if (!RandomPorts()) return;  // the acknowledgement's forger speaks from the relay's address

    CRelayAckForger forger(server, 20);  // segment 20 is lost each time it is sent
    const std::vector<uint8_t> back = RandomBytes(2 << 20, 13);
    std::thread sender([&] { device.peers.Send(device.Established(), 9, 0, back.data(), back.size()); });
    const bool carried = WaitUntil([&] { return forger.Newest() >= 40; }, 40000);
    if (carried) forger.Forge();
    // Left hanging, the device's stream would end only after 1,000 unanswered
    // requests: hours at a real round trip, some seconds on these short paths
    // (where a busy machine delays the check as well).
    const bool ended = carried && WaitUntil([&] { return viewer.peers.Info(number, nullptr) != 1; }, 12000);
    device.peers.Stop();  // ends a send the closed stream would hold
    sender.join();
    ASSERT_TRUE(carried) << "the relay carried the device's segments up to " << forger.Newest() << " only";
    EXPECT_TRUE(ended) << "the connection hangs after the forged acknowledgement";
}

INSTANTIATE_TEST_SUITE_P(Routers, NatTraversal, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "RandomPorts" : "KeptPorts";
                         });

}  // namespace
}  // namespace p2p
