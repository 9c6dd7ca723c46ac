// Peer connections between clients registered with the P2P test server on the
// loopback: the connect exchange, probing and the stream carrying blocks
// byte-exact; refusals (password, unknown peer); strangers that try to fill
// the table or to slip datagrams into a connection.
#include "CP2PTestServer.h"
#include "LoopbackTestHelpers.h"
#include "p2p/ByteOrder.h"
#include "p2p/CFragmentAssembler.h"
#include "p2p/CFragmentSender.h"
#include "p2p/CPeerConnections.h"
#include "p2p/PeerWire.h"
#include "p2p/ServerWire.h"
#include "p2p/StreamWire.h"
#include "rtsp/Md5.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace p2p {
namespace {

// What one side's callbacks saw, guarded for the test thread.
struct Observed {
    std::mutex lock;
    std::vector<int> established;
    std::map<int, int> closed;                                               // number -> reason
    std::map<std::pair<uint16_t, uint16_t>, std::vector<uint8_t>> received;  // by channel and sub-channel
    std::atomic<int> refusalsLeft{0};
    std::atomic<bool> refusing{false};  // every block refused while set
    std::atomic<int> offers{0};

    PeerCallbacks Callbacks() {
        PeerCallbacks callbacks;
        callbacks.onEstablished = [this](int number) {
            std::lock_guard<std::mutex> guard(lock);
            established.push_back(number);
        };
        callbacks.onClosed = [this](int number, int reason) {
            std::lock_guard<std::mutex> guard(lock);
            closed[number] = reason;
        };
        callbacks.onChannelData = [this](int, uint16_t channel, uint16_t sub, const uint8_t* data, size_t length) {
            ++offers;
            if (refusing) return -1;
            if (refusalsLeft > 0) {
                --refusalsLeft;
                return -1;  // not taken: offered again
            }
            std::lock_guard<std::mutex> guard(lock);
            auto& bytes = received[{channel, sub}];
            bytes.insert(bytes.end(), data, data + length);
            return static_cast<int>(length);
        };
        return callbacks;
    }
    size_t Received(uint16_t channel, uint16_t sub) {
        std::lock_guard<std::mutex> guard(lock);
        return received[{channel, sub}].size();
    }
    int ClosedReason(int number) {
        std::lock_guard<std::mutex> guard(lock);
        auto found = closed.find(number);
        return found == closed.end() ? 0 : found->second;
    }
    int LastEstablished() {
        std::lock_guard<std::mutex> guard(lock);
        return established.empty() ? 0 : established.back();
    }
    size_t EstablishedCount() {
        std::lock_guard<std::mutex> guard(lock);
        return established.size();
    }
};

// One client: its server link and its connection table.
struct Client {
    CServerLink link{SystemClock(), [] {
                         ServerLinkOptions options;
                         options.receiveWaitMs = 20;
                         return options;
                     }()};
    // Declared before the table: its thread may still report a closing
    // connection while the table stops, so what it reports to outlives it.
    Observed seen;
    std::unique_ptr<CPeerConnections> peers;

    bool Start(uint16_t serverPort, const std::string& password, int incomingSlots = 8) {
        PeerConnectionOptions options;
        options.expectedPasswordDigest = password.empty() ? std::string() : rtsp::Md5Hex(password);
        options.incomingSlots = incomingSlots;
        options.localAddresses = std::string();  // offer no address outside the loopback
        peers = std::make_unique<CPeerConnections>(link, options);
        return link.Start("127.0.0.1", serverPort, nullptr, 0) && peers->Start(seen.Callbacks()) &&
               WaitUntil([&] { return link.Status() == 1; }, 10000);
    }
    std::string Id() { return link.State().clientId; }
};

// A peer played by hand: its link is registered with the server, the connect
// requests the server passes to it are caught, and a socket of its own
// speaks to the slot the request came from.
struct HandPlayedPeer {
    CServerLink link{SystemClock(), [] {
                         ServerLinkOptions options;
                         options.receiveWaitMs = 20;
                         return options;
                     }()};
    std::mutex lock;
    ConnectMessage request;
    bool caught = false;
    int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);

    ~HandPlayedPeer() { close(socket); }
    bool Start(uint16_t serverPort) {
        link.SetPeerMessageHandler([this](uint16_t type, const uint8_t* data, size_t length) {
            std::lock_guard<std::mutex> guard(lock);
            if (type == kConnectRequest && !caught) caught = ParseConnectMessage(data, length, request);
        });
        return link.Start("127.0.0.1", serverPort, nullptr, 0) && WaitUntil([&] { return link.Status() == 1; }, 10000);
    }
    std::string Id() { return link.State().clientId; }
    bool WaitForRequest() {
        return WaitUntil(
            [&] {
                std::lock_guard<std::mutex> guard(lock);
                return caught;
            },
            5000);
    }
    sockaddr_in Slot() { return LoopbackAddress(request.mappedPort); }
    void SendToSlot(const uint8_t* data, size_t length) {
        sockaddr_in to = Slot();
        sendto(socket, data, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }
    // The next datagram of `type` within `timeoutMs` (others are skipped); its length, 0 on time-out.
    size_t Receive(uint8_t* buffer, size_t size, uint16_t type, int timeoutMs) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            ssize_t length = recv(socket, buffer, size, MSG_DONTWAIT);
            if (length > 0 && ServerTypeOf(buffer, static_cast<size_t>(length)) == type) {
                return static_cast<size_t>(length);
            }
            if (length <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }
};

class PeerConnections : public ::testing::Test {
protected:
    void SetUp() override { StartServer(false); }
    void StartServer(bool relayOnly) {
        server.Stop();
        P2PTestServerOptions options;
        options.servers = relayOnly ? 2 : 1;
        options.keepAliveInterval = 1;
        options.relayServer = relayOnly ? 1 : -1;
        options.hideMappedPorts = relayOnly;
        std::string error;
        ASSERT_TRUE(server.Start(options, error)) << error;
    }
    // The viewer started, asking for a connection to the hand-played peer,
    // whose link has caught the request; `number` is the connection's.
    void ConnectToHandPlayed(Client& viewer, HandPlayedPeer& peer, int& number) {
        ASSERT_TRUE(viewer.Start(server.Port(0), ""));
        ASSERT_TRUE(peer.Start(server.Port(0)));
        number = viewer.peers->Connect(peer.Id(), nullptr, false);
        ASSERT_GE(number, 1);
        ASSERT_TRUE(peer.WaitForRequest());
    }
    CP2PTestServer server;
};

// Where no direct probe gets through, the relay the server names joins the
// peers from the fifth probe pass, and the stream runs through it.
TEST_F(PeerConnections, PeersThatCannotReachEachOtherMeetThroughTheRelay) {
    StartServer(true);
    Client device;
    Client viewer;
    ASSERT_TRUE(device.Start(server.Port(0), ""));
    ASSERT_TRUE(viewer.Start(server.Port(0), ""));
    int number = viewer.peers->Connect(device.Id(), nullptr, true);
    ASSERT_GE(number, 1);
    PeerConnectionInfo info;
    ASSERT_EQ(1, viewer.peers->Info(number, &info));
    EXPECT_TRUE(info.relayed);
    EXPECT_EQ(server.Address(1), info.peerAddress);
    EXPECT_EQ(server.Port(1), info.peerPort);
    std::vector<uint8_t> data(100000);
    std::mt19937 random(3);
    for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
    EXPECT_EQ(static_cast<int>(data.size()), viewer.peers->Send(number, 2, 0, data.data(), data.size()));
    ASSERT_TRUE(WaitUntil([&] { return device.seen.Received(2, 0) == data.size(); }, 20000));
    EXPECT_TRUE(device.seen.received[std::make_pair(uint16_t{2}, uint16_t{0})] == data);
}

TEST_F(PeerConnections, TwoClientsConnectThroughTheServerAndCarryBlocksByteExact) {
    Client device;
    Client viewer;
    ASSERT_TRUE(device.Start(server.Port(0), "secret"));
    ASSERT_TRUE(viewer.Start(server.Port(0), ""));
    ASSERT_TRUE(WaitUntil([&] { return server.Registrations().count(device.Id()) == 1; }, 5000));

    int number = viewer.peers->Connect(device.Id(), "secret", true);
    ASSERT_GE(number, 1);
    PeerConnectionInfo info;
    ASSERT_EQ(1, viewer.peers->Info(number, &info));
    EXPECT_EQ("127.0.0.1", info.peerAddress);
    EXPECT_FALSE(info.relayed);
    EXPECT_EQ(kProtocolVersion, info.peerVersion);
    EXPECT_GT(info.stream, 0) << "a peer of this version gets the stream";
    ASSERT_TRUE(WaitUntil([&] { return device.seen.EstablishedCount() == 1; }, 5000));
    int deviceNumber = device.seen.LastEstablished();

    // A stranger's stream close and peer close on the viewer's socket change nothing.
    int stranger = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    uint8_t forged[64];
    sockaddr_in viewerSocket = LoopbackAddress(info.directPort);
    const sockaddr* to = reinterpret_cast<const sockaddr*>(&viewerSocket);
    sendto(stranger, forged, BuildClose(forged, StampNow()), 0, to, sizeof(viewerSocket));
    sendto(stranger, forged, BuildPeerClose(forged), 0, to, sizeof(viewerSocket));
    close(stranger);

    // Blocks both ways, larger than a stream write, with refusals on the way.
    std::vector<uint8_t> data(300000);
    std::mt19937 random(7);
    for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
    device.seen.refusalsLeft = 3;
    EXPECT_EQ(static_cast<int>(data.size()), viewer.peers->Send(number, 5, 2, data.data(), data.size()));
    EXPECT_EQ(1000, device.peers->Send(deviceNumber, 0xFFFF, 1, data.data(), 1000));
    ASSERT_TRUE(WaitUntil([&] { return device.seen.Received(5, 2) == data.size(); }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return viewer.seen.Received(0xFFFF, 1) == 1000; }, 20000));
    EXPECT_TRUE(device.seen.received[std::make_pair(uint16_t{5}, uint16_t{2})] == data) << "delivered byte-exact";
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 1000,
                           viewer.seen.received[std::make_pair(uint16_t{0xFFFF}, uint16_t{1})].begin()));
    EXPECT_EQ(0, viewer.seen.ClosedReason(number));

    viewer.peers->Close(number);
    EXPECT_EQ(0, viewer.peers->Info(number, nullptr));
    EXPECT_EQ(0, viewer.peers->Send(number, 5, 2, data.data(), 10));
    EXPECT_EQ(-1, viewer.peers->Send(101, 5, 2, data.data(), 10));
    EXPECT_EQ(-1, viewer.peers->Info(0, nullptr));
}

// A receiver that refuses every block (a local reader that stopped) is
// offered the waiting one ever more seldom (every millisecond before); once it
// says it has room again, everything arrives byte-exact.
TEST_F(PeerConnections, ARefusingReceiverIsOfferedSeldomAndGetsEverythingOnceItHasRoom) {
    Client device;
    Client viewer;
    ASSERT_TRUE(device.Start(server.Port(0), ""));
    ASSERT_TRUE(viewer.Start(server.Port(0), ""));
    ASSERT_TRUE(WaitUntil([&] { return server.Registrations().count(device.Id()) == 1; }, 5000));
    const int number = viewer.peers->Connect(device.Id(), nullptr, true);
    ASSERT_GE(number, 1);
    device.seen.refusing = true;
    std::vector<uint8_t> data(40000);
    std::mt19937 random(17);
    for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
    EXPECT_EQ(static_cast<int>(data.size()), viewer.peers->Send(number, 3, 0, data.data(), data.size()));
    ASSERT_TRUE(WaitUntil([&] { return device.seen.offers > 0; }, 10000));
    const int before = device.seen.offers;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LT(device.seen.offers - before, 400) << "offers of a refused block in 2 s";

    device.seen.refusing = false;
    device.peers->RoomForData();
    ASSERT_TRUE(WaitUntil([&] { return device.seen.Received(3, 0) == data.size(); }, 10000));
    EXPECT_TRUE(device.seen.received[std::make_pair(uint16_t{3}, uint16_t{0})] == data) << "delivered byte-exact";
}

// Closing while blocks are on their way, again and again, then stopping the
// whole table in the middle of traffic: nothing hangs, nothing leaks.
TEST_F(PeerConnections, ClosesCleanlyDuringTraffic) {
    Client device;
    Client viewer;
    ASSERT_TRUE(device.Start(server.Port(0), ""));
    ASSERT_TRUE(viewer.Start(server.Port(0), ""));
    std::vector<uint8_t> data(200000, 0x42);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int rounds = 0;
    for (; rounds < 100 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        int number = viewer.peers->Connect(device.Id(), nullptr, true);
        ASSERT_GE(number, 1) << "round " << rounds;
        std::thread sender([&] { viewer.peers->Send(number, 1, 0, data.data(), data.size()); });
        std::this_thread::sleep_for(std::chrono::microseconds(500 * (rounds % 7)));
        if (rounds % 2) {
            viewer.peers->Close(number);
        } else {
            device.peers->Close(device.seen.LastEstablished());
        }
        sender.join();
        viewer.peers->Close(number);
    }
    EXPECT_GE(rounds, 20);
    int number = viewer.peers->Connect(device.Id(), nullptr, true);
    ASSERT_GE(number, 1);
    std::thread sender([&] { viewer.peers->Send(number, 1, 0, data.data(), data.size()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    device.peers->Stop();
    viewer.peers->Stop();
    sender.join();
}

struct RefusalCase {
    const char* name;
    bool knownPeer;
    const char* password;
    int reason;
};

class PeerRefusals : public PeerConnections, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PeerRefusals, EndTheConnectionWithItsReasonAndOpenNoSlot) {
    Client device;
    Client viewer;
    ASSERT_TRUE(device.Start(server.Port(0), "secret"));
    ASSERT_TRUE(viewer.Start(server.Port(0), ""));
    std::string target = GetParam().knownPeer ? device.Id() : std::string("nobody");
    int number = viewer.peers->Connect(target, GetParam().password, false);
    ASSERT_GE(number, 1);
    ASSERT_TRUE(WaitUntil([&] { return viewer.seen.ClosedReason(number) != 0; }, 10000));
    EXPECT_EQ(GetParam().reason, viewer.seen.ClosedReason(number));
    EXPECT_EQ(0u, device.seen.EstablishedCount());
}

INSTANTIATE_TEST_SUITE_P(Cases, PeerRefusals,
                         ::testing::Values(RefusalCase{"WrongPassword", true, "guess", kClosedPeerRefused},
                                           RefusalCase{"NoPassword", true, nullptr, kClosedPeerRefused},
                                           RefusalCase{"UnknownPeer", false, "secret", kClosedRefusedByServer}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// Requests of strangers take at most the slots allowed; the rest are refused
// and the table stays open for this side's own connections.
TEST_F(PeerConnections, StrangersCannotFillTheTable) {
    Client device;
    ASSERT_TRUE(device.Start(server.Port(0), "", 4));
    const int refusalsBefore = server.Count(kConnectRequest);
    sockaddr_in deviceLink = LoopbackAddress(device.link.State().localPort);
    server.SetSilent(true);  // the strangers' slots wait for an answer instead of ending at once
    for (uint32_t stranger = 1; stranger <= 120; ++stranger) {
        ConnectMessage request;
        request.connectionId = 1000 + stranger;
        request.clientId = "stranger" + std::to_string(stranger);
        request.targetId = device.Id();
        request.version = kProtocolVersion;
        uint8_t message[kConnectMessageBytes];
        server.SendRaw(0, message, BuildConnectMessage(message, request), deviceLink);
    }
    // Each stranger's slot asks the server, each refusal goes there too: one message per stranger.
    ASSERT_TRUE(WaitUntil([&] { return server.Count(kConnectRequest) - refusalsBefore >= 120; }, 5000));
    int own = device.peers->Connect("someone", nullptr, false);
    EXPECT_GE(own, 1) << "the table still has room for this side's own connections";
}

// Before the connection is up, only a sender that proved to be the peer (a
// probe with its id) may close it; keep-alives and closes of others are dropped.
TEST_F(PeerConnections, ForeignDatagramsNeitherConnectNorFreeTheSlot) {
    Client viewer;
    HandPlayedPeer ghost;
    int number = 0;
    ASSERT_NO_FATAL_FAILURE(ConnectToHandPlayed(viewer, ghost, number));
    ConnectMessage request = ghost.request;
    sockaddr_in viewerSlot = LoopbackAddress(request.mappedPort);

    int stranger = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int peer = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    timeval wait{5, 0};
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    timeval shortWait{0, 300000};
    setsockopt(stranger, SOL_SOCKET, SO_RCVTIMEO, &shortWait, sizeof(shortWait));
    uint8_t message[kProbeBytes];
    auto sendFrom = [&](int socket, size_t length) {
        sendto(socket, message, length, 0, reinterpret_cast<const sockaddr*>(&viewerSlot), sizeof(viewerSlot));
    };
    sendFrom(stranger, BuildPeerKeepAlive(message, 0));
    sendFrom(stranger, BuildPeerClose(message));
    Probe probe;
    probe.connectionId = 4242;
    probe.clientId = "not the peer";
    probe.version = kProtocolVersion;
    sendFrom(stranger, BuildProbe(message, probe));
    uint8_t answer[kServerDatagramMax];
    EXPECT_LT(recv(stranger, answer, sizeof(answer), 0), 0) << "a stranger's probe is not answered";
    EXPECT_EQ(0u, viewer.seen.EstablishedCount());
    EXPECT_EQ(0, viewer.seen.ClosedReason(number));

    probe.clientId = ghost.Id();
    sendFrom(peer, BuildProbe(message, probe));
    ssize_t length = 0;
    do {  // the viewer's own probes reach this socket too once it is known; the answer is what counts
        length = recv(peer, answer, sizeof(answer), 0);
    } while (length > 0 && ServerTypeOf(answer, static_cast<size_t>(length)) != kProbeAnswer);
    ASSERT_EQ(static_cast<ssize_t>(kProbeBytes), length) << "the peer's probe is answered";
    Probe answered;
    ASSERT_TRUE(ParseProbe(answer, kProbeBytes, answered));
    EXPECT_EQ(request.connectionId, answered.connectionId);
    EXPECT_EQ(0u, answered.isProbe);

    sendFrom(stranger, BuildPeerClose(message));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(0, viewer.seen.ClosedReason(number)) << "a stranger's close frees nothing";
    sendFrom(peer, BuildPeerClose(message));
    ASSERT_TRUE(WaitUntil([&] { return viewer.seen.ClosedReason(number) != 0; }, 5000));
    EXPECT_EQ(kClosedByPeer, viewer.seen.ClosedReason(number));
    close(stranger);
    close(peer);
}


// A peer older than the stream: messages go as fragments with their status
// exchange, both ways, byte-exact over lost fragments; a stranger's fragment
// is never delivered.
TEST_F(PeerConnections, AnOlderPeerGetsFragmentsWithTheirStatus) {
    Client viewer;
    HandPlayedPeer old;
    int number = 0;
    ASSERT_NO_FATAL_FAILURE(ConnectToHandPlayed(viewer, old, number));
    Probe probe;
    probe.connectionId = 777;
    probe.clientId = old.Id();
    probe.version = 30;
    uint8_t datagram[kServerDatagramMax];
    uint8_t answer[kProbeBytes];
    BuildProbe(datagram, probe);
    old.SendToSlot(answer, BuildProbeAnswer(answer, datagram, kProbeBytes, 777, old.Id()));
    ASSERT_TRUE(WaitUntil([&] { return viewer.seen.EstablishedCount() == 1; }, 5000));
    PeerConnectionInfo info;
    ASSERT_EQ(1, viewer.peers->Info(number, &info));
    EXPECT_EQ(30u, info.peerVersion);
    EXPECT_EQ(0, info.stream);
    uint8_t query[24] = {0x12, 0x20, 0xD7, 0x07, 0, 0, 0, 0, 'q'};  // a peer query (2007)
    old.SendToSlot(query, sizeof(query));
    ASSERT_EQ(24u, old.Receive(datagram, sizeof(datagram), kPeerQueryAnswer, 5000)) << "the query is answered";
    EXPECT_EQ(1u, GetLe32(datagram + 4));
    EXPECT_EQ('q', datagram[8]);

    std::vector<uint8_t> data(25000);
    std::mt19937 random(11);
    for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
    int sent = 0;
    std::thread sender([&] { sent = viewer.peers->Send(number, 7, 1, data.data(), data.size(), true); });
    std::vector<uint8_t> received;
    CFragmentAssembler assembler;
    std::set<std::pair<uint16_t, uint8_t>> dropped;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (received.size() < data.size() && std::chrono::steady_clock::now() < end) {
        size_t length = old.Receive(datagram, sizeof(datagram), kFragment, 100);
        if (length < kFragmentHeaderBytes) continue;
        uint16_t message = GetLe16(datagram + 4);
        uint8_t index = datagram[7];
        // Fragment 2 of each message is lost the first time.
        if (index == 2 && index < datagram[6] && dropped.insert({message, index}).second) continue;
        CFragmentAssembler::Action action = assembler.OnDatagram(datagram, length);
        if (action.deliver) {
            received.insert(received.end(), assembler.Data(), assembler.Data() + assembler.Length());
            assembler.MarkDelivered();
        }
        if (action.answerStatus) {
            uint8_t status[kFragmentStatusBytes];
            old.SendToSlot(status, BuildFragmentStatus(status, assembler.Status(datagram[13])));
        }
    }
    // The last status answer may be lost on the way: the sender asks again.
    while (std::chrono::steady_clock::now() < end && sent == 0) {
        size_t length = old.Receive(datagram, sizeof(datagram), kFragment, 50);
        if (length == 0) continue;
        assembler.OnDatagram(datagram, length);
        uint8_t status[kFragmentStatusBytes];
        old.SendToSlot(status, BuildFragmentStatus(status, assembler.Status(datagram[13])));
    }
    sender.join();
    EXPECT_EQ(static_cast<int>(data.size()), sent);
    EXPECT_TRUE(received == data) << "delivered byte-exact";
    EXPECT_FALSE(dropped.empty());

    int stranger = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    CFragmentSender forger;
    forger.Begin(66, 0, data.data(), 100, false, 0);
    size_t length = 0;
    const uint8_t* forged = forger.Attempt(0, length);
    sockaddr_in slot = old.Slot();
    sendto(stranger, forged, length, 0, reinterpret_cast<const sockaddr*>(&slot), sizeof(slot));
    close(stranger);

    viewer.seen.refusalsLeft = 2;  // the viewer stays silent until its taker has the message
    CFragmentSender back;
    uint8_t count = back.Begin(3, 4, data.data(), 9000, true, 0);
    for (uint8_t index = 0; index < count; ++index) {
        const uint8_t* fragment = back.Attempt(index, length);
        old.SendToSlot(fragment, length);
    }
    while (!back.Done() && std::chrono::steady_clock::now() < end) {
        const uint8_t* request = back.Attempt(count, length);
        ASSERT_NE(nullptr, request);
        old.SendToSlot(request, length);
        size_t got = old.Receive(datagram, sizeof(datagram), kFragmentStatus, 50);
        FragmentStatus status;
        if (got && ParseFragmentStatus(datagram, got, status)) back.OnStatus(status, 1000);
    }
    EXPECT_TRUE(back.Done());
    ASSERT_EQ(9000u, viewer.seen.Received(3, 4));
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 9000,
                           viewer.seen.received[std::make_pair(uint16_t{3}, uint16_t{4})].begin()));
    EXPECT_EQ(0u, viewer.seen.Received(66, 0)) << "a stranger's fragment is not delivered";
}

}  // namespace
}  // namespace p2p
