// The server link against the P2P test server on the loopback: registration,
// address discovery and the NAT test, keep-alive spacing and the loss of the
// server on a stepped clock, the pace of list requests, and datagrams from
// strangers or broken servers.
#include "CP2PTestServer.h"
#include "LoopbackTestHelpers.h"
#include "p2p/ByteOrder.h"
#include "p2p/CServerLink.h"
#include "p2p/ServerWire.h"
#include "platform/SimulatedClock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace p2p {
namespace {

ServerLinkOptions FastOptions() {
    ServerLinkOptions options;
    options.receiveWaitMs = 20;
    return options;
}

// Simulated time that tells how often it was read: the link reads it once at
// the start of each pass, so a test stepping it can wait for the link's passes.
class ReadCountingClock : public IClock {
public:
    explicit ReadCountingClock(uint32_t startMs) : m_clock(startMs) {}
    uint32_t TickMs() override {
        ++m_reads;
        return m_clock.TickMs();
    }
    void SleepMs(uint32_t ms) override { m_clock.SleepMs(ms); }
    void Advance(uint32_t ms) { m_clock.Advance(ms); }
    int Reads() const { return m_reads.load(); }

private:
    SimulatedClock m_clock;
    std::atomic<int> m_reads{0};
};

::testing::AssertionResult StartOneServer(CP2PTestServer& server) {
    P2PTestServerOptions options;
    options.servers = 1;
    std::string error;
    if (server.Start(options, error)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error;
}

sockaddr_in LinkAddress(CServerLink& link) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(link.State().localPort);
    return to;
}

struct NatCase {
    bool symmetric;
    int32_t natType;
};

class ServerLinkNat : public ::testing::TestWithParam<NatCase> {};

TEST_P(ServerLinkNat, RegistersLearnsItsAddressAndClassifiesTheNat) {
    CP2PTestServer server;
    P2PTestServerOptions options;
    options.servers = 3;
    options.symmetric = GetParam().symmetric;
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    CServerLink link(SystemClock(), FastOptions());
    ASSERT_TRUE(link.Start("127.0.0.1", server.Port(0), nullptr, 0));
    ASSERT_TRUE(WaitUntil([&] { return link.Status() == 1 && link.State().natType != kNatUnknown; }, 10000))
        << "not registered and classified";
    ServerLinkState state = link.State();
    EXPECT_GE(state.localPort, 1000);
    EXPECT_LE(state.localPort, 20000);
    ASSERT_EQ(3u, state.servers.size());
    EXPECT_EQ(GetParam().natType, state.natType);
    EXPECT_EQ(32u, state.clientId.size());
    EXPECT_EQ("127.0.0.1,", state.publicAddresses);
    EXPECT_EQ(1u, server.Registrations().count(state.clientId)) << "the server knows the id";
    EXPECT_EQ(3, server.Count(kAddressProbe));
    if (GetParam().symmetric) {
        EXPECT_EQ(0, server.Count(kNatTest)) << "a symmetric NAT needs no test datagrams";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ServerLinkNat,
                         ::testing::Values(NatCase{false, kNatFullCone}, NatCase{true, kNatSymmetric}));

// The connection table clears its handler before it goes: a call that is
// running then must have ended when clearing returns.
TEST(ServerLink, ClearingThePeerHandlerWaitsForACallInProgress) {
    CP2PTestServer server;
    ASSERT_TRUE(StartOneServer(server));
    CServerLink link(SystemClock(), FastOptions());
    std::atomic<bool> inside{false};
    std::atomic<bool> done{false};
    link.SetPeerMessageHandler([&](uint16_t, const uint8_t*, size_t) {
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        done = true;
    });
    ASSERT_TRUE(link.Start("127.0.0.1", server.Port(0), nullptr, 0));
    ASSERT_TRUE(WaitUntil([&] { return link.Status() == 1; }, 10000));
    uint8_t result[12] = {0x12, 0x20, 0xED, 0x03, 1, 0, 0, 0, 1, 0, 0, 0};  // a connect result (1005)
    server.SendRaw(0, result, sizeof(result), LinkAddress(link));
    ASSERT_TRUE(WaitUntil([&] { return inside.load(); }, 5000));
    link.SetPeerMessageHandler(nullptr);
    EXPECT_TRUE(done) << "the handler still ran after it was cleared";
}

TEST(ServerLink, RefusesToSendAPassword) {
    CP2PTestServer server;
    std::string error;
    ASSERT_TRUE(server.Start(P2PTestServerOptions{}, error)) << error;
    CServerLink link(SystemClock(), FastOptions());
    EXPECT_FALSE(link.Start("127.0.0.1", server.Port(0), "device7@secret", 0));
    EXPECT_EQ(-1, link.Status());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(0, server.Count(kLogin) + server.Count(kListRequest));
}

TEST(ServerLink, AnUnboundPortOrAnUnknownServerNeverRegisters) {
    CServerLink link(SystemClock(), FastOptions());
    EXPECT_EQ(-1, link.Status());
    ASSERT_TRUE(link.Start("name.invalid", 8000, nullptr, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(0, link.Status());
    link.Stop();
    EXPECT_EQ(-1, link.Status());
}

// Keep-alives on a stepped clock: the interval the server gives, 5 s plus 1 s
// per unanswered one between them, lost after more than 3, the name resolved
// again after 10 (a minute after the last resolution), and back once answered.
TEST(ServerLink, KeepsAliveLosesTheServerAndFindsItAgain) {
    CP2PTestServer server;
    P2PTestServerOptions options;
    options.keepAliveInterval = 20;
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    ReadCountingClock clock(100000);
    CServerLink link(clock, FastOptions());
    ASSERT_TRUE(link.Start("localhost", server.Port(0), nullptr, 0));
    ASSERT_TRUE(WaitUntil([&] { return link.Status() == 1; }, 10000));
    EXPECT_EQ(20u, link.State().keepAliveIntervalSeconds);
    const int listRequests = server.Count(kListRequest);

    // Each second is seen by a whole pass of the link (a busy machine could
    // otherwise let the clock run ahead of it), and what that pass sent by a moment more.
    auto stepUntilKeepAlive = [&](int count, int limitSeconds) {
        for (int second = 0; second < limitSeconds; ++second) {
            if (server.Count(kKeepAlive) >= count) return second;
            clock.Advance(1000);
            const int reads = clock.Reads();
            WaitUntil([&] { return clock.Reads() >= reads + 2; }, 2000);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return -1;
    };
    // Answered: one keep-alive per interval.
    int sent = server.Count(kKeepAlive);
    int waited = stepUntilKeepAlive(sent + 1, 40);
    EXPECT_NEAR(20, waited, 2);

    server.SetSilent(true);
    sent = server.Count(kKeepAlive);
    stepUntilKeepAlive(sent + 1, 40);  // due after the interval
    for (uint32_t unanswered = 1; unanswered < 10; ++unanswered) {
        EXPECT_EQ(2u, link.State().servers.size()) << "resolved again after " << unanswered << " unanswered";
        sent = server.Count(kKeepAlive);
        waited = stepUntilKeepAlive(sent + 1, 30);
        EXPECT_NEAR(static_cast<int>(5 + unanswered), waited, 1) << "after " << unanswered << " unanswered";
        // This keep-alive is the (unanswered + 1)th without an answer.
        EXPECT_EQ(unanswered + 1 > 3 ? 0 : 1, link.Status()) << "after " << unanswered + 1 << " unanswered";
    }
    // The tenth is out: the next pass resolves the name again and asks for the list anew.
    ASSERT_TRUE(WaitUntil([&] { return link.State().servers.empty(); }, 2000));
    EXPECT_TRUE(WaitUntil([&] { return server.Count(kListRequest) > listRequests; }, 2000));
    EXPECT_EQ(0, link.Status());

    server.SetSilent(false);
    ASSERT_TRUE(WaitUntil(
        [&] {
            clock.Advance(1000);
            return link.Status() == 1;
        },
        10000));
    EXPECT_TRUE(WaitUntil([&] { return link.State().natType == kNatFullCone; }, 3000))
        << "the NAT test runs again after a resolution";
}

// However short the link's passes (the service waits 100 ms so that it closes
// fast), a silent server gets one list request per 2 s.
TEST(ServerLink, ASilentServerIsAskedForTheListEveryTwoSeconds) {
    CP2PTestServer server;
    ASSERT_TRUE(StartOneServer(server));
    server.SetSilent(true);
    ReadCountingClock clock(100000);
    CServerLink link(clock, FastOptions());
    ASSERT_TRUE(link.Start("127.0.0.1", server.Port(0), nullptr, 0));
    ASSERT_TRUE(WaitUntil([&] { return server.Count(kListRequest) == 1; }, 5000));
    // Passes on a clock that stands, then one that has not reached 2 s.
    for (uint32_t step : {0u, 1999u}) {
        clock.Advance(step);
        const int reads = clock.Reads();
        ASSERT_TRUE(WaitUntil([&] { return clock.Reads() >= reads + 30; }, 5000));
        EXPECT_EQ(1, server.Count(kListRequest)) << step << " ms after the first request";
    }
    clock.Advance(1);
    EXPECT_TRUE(WaitUntil([&] { return server.Count(kListRequest) == 2; }, 5000));
}

// A 1007 from the server's own address names this client only with printable
// text that ends inside its field; anything else leaves the id as it was.
TEST(ServerLink, AnAssignedIdCountsOnlyWhenItIsPrintableTextEndedInItsField) {
    CP2PTestServer server;
    ASSERT_TRUE(StartOneServer(server));
    CServerLink link(SystemClock(), FastOptions());
    ASSERT_TRUE(link.Start("127.0.0.1", server.Port(0), nullptr, 0));
    ASSERT_TRUE(WaitUntil([&] { return link.Status() == 1; }, 10000));
    const std::string id = link.State().clientId;
    const sockaddr_in to = LinkAddress(link);
    auto assign = [&](const std::vector<uint8_t>& text) {
        std::vector<uint8_t> datagram(4);
        PutLe16(datagram.data(), kServerMagic);
        PutLe16(datagram.data() + 2, kClientIdAssigned);
        datagram.insert(datagram.end(), text.begin(), text.end());
        server.SendRaw(0, datagram.data(), datagram.size(), to);
    };
    struct Junk {
        const char* name;
        std::vector<uint8_t> text;
    };
    const Junk junk[] = {
        {"binary bytes", {0x01, 0xFF, 0x80, 'a', 0}},
        {"no end inside the field", std::vector<uint8_t>(120, 'x')},
        {"cut at the datagram's end", {'a', 'b', 'c'}},
        {"empty", {0}},
    };
    int32_t interval = 40;
    for (const Junk& item : junk) {
        assign(item.text);
        // A keep-alive answer after it: once its interval counts, the 1007 was handled.
        uint8_t answer[16];
        server.SendRaw(0, answer, BuildKeepAliveAnswer(answer, kKeepAliveAnswerNew, ++interval), to);
        ASSERT_TRUE(
            WaitUntil([&] { return link.State().keepAliveIntervalSeconds == static_cast<uint32_t>(interval); }, 5000));
        EXPECT_EQ(id, link.State().clientId) << item.name;
    }
    const std::string assigned = "device-42";
    std::vector<uint8_t> text(assigned.begin(), assigned.end());
    text.push_back(0);
    assign(text);
    EXPECT_TRUE(WaitUntil([&] { return link.State().clientId == assigned; }, 5000));
}

// Answers to what this link never asked, from the current server's own
// address: a keyed keep-alive's refusal (no keyed keep-alive is ever sent),
// login answers and report settings while no login was sent, well checked or
// not. None may refuse, deregister or pause the link, or bar incoming
// connections: a keep-alive answer right after them counts at once.
TEST(ServerLink, AnswersToWhatWasNeverAskedChangeNothing) {
    CP2PTestServer server;
    ASSERT_TRUE(StartOneServer(server));
    CServerLink link(SystemClock(), FastOptions());
    ASSERT_TRUE(link.Start("127.0.0.1", server.Port(0), nullptr, 0));
    ASSERT_TRUE(WaitUntil([&] { return link.Status() == 1; }, 10000));
    const sockaddr_in to = LinkAddress(link);
    uint8_t datagram[kServerDatagramMax] = {};
    PutServerHead(datagram, kKeyedKeepAliveAnswer);
    PutLe32(datagram + 4, 0);  // refused
    server.SendRaw(0, datagram, 48, to);
    server.SendRaw(0, datagram, BuildCheckedAnswer(datagram, kLoginAnswer, {0, 3600}, 4711), to);
    server.SendRaw(0, datagram, BuildCheckedAnswer(datagram, kReportSettings, {0, 7200}, 4711), to);
    for (int i = 0; i < 40; ++i) {
        BuildCheckedAnswer(datagram, kLoginAnswer, {1, 3600}, i);
        PutLe32(datagram + 12, static_cast<uint32_t>(i + 1));  // the check fails
        server.SendRaw(0, datagram, 40, to);
    }
    server.SendRaw(0, datagram, BuildKeepAliveAnswer(datagram, kKeepAliveAnswerNew, 41), to);
    ASSERT_TRUE(WaitUntil([&] { return link.State().keepAliveIntervalSeconds == 41u; }, 10000))
        << "the link paused for answers it never asked for";
    EXPECT_EQ(1, link.Status()) << "refused or deregistered by a forgery";
    EXPECT_TRUE(link.State().incomingAllowed);
}

// With an id the link logs in: the answer to that login counts (even after one
// that does not check out), and once it came, another is a forgery.
TEST(ServerLink, ALoginAnswerCountsOnlyWhileTheLoginWaits) {
    CP2PTestServer server;
    ASSERT_TRUE(StartOneServer(server));
    CServerLink link(SystemClock(), FastOptions());
    ASSERT_TRUE(link.Start("127.0.0.1", server.Port(0), "device-7", 0));
    ASSERT_TRUE(WaitUntil([&] { return server.Count(kLogin) >= 1; }, 10000));
    EXPECT_EQ(0, server.Count(kKeepAlive)) << "kept alive before the login was answered";
    const sockaddr_in to = LinkAddress(link);
    uint8_t datagram[kServerDatagramMax] = {};
    BuildCheckedAnswer(datagram, kLoginAnswer, {1, 3600}, 99);
    PutLe32(datagram + 12, 98);
    server.SendRaw(0, datagram, 40, to);
    server.SendRaw(0, datagram, BuildCheckedAnswer(datagram, kLoginAnswer, {1, 3600}, 99), to);
    ASSERT_TRUE(WaitUntil([&] { return link.Status() == 1; }, 10000)) << "the login's answer did not count";
    server.SendRaw(0, datagram, BuildCheckedAnswer(datagram, kLoginAnswer, {0, 3600}, 99), to);
    server.SendRaw(0, datagram, BuildKeepAliveAnswer(datagram, kKeepAliveAnswerNew, 42), to);
    ASSERT_TRUE(WaitUntil([&] { return link.State().keepAliveIntervalSeconds == 42u; }, 10000));
    EXPECT_EQ(1, link.Status()) << "deregistered by an answer to no login";
}

TEST(ServerLink, StopsCleanlyInTheMiddleOfItsTrafficHundredsOfTimes) {
    CP2PTestServer server;
    P2PTestServerOptions options;
    options.servers = 3;
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    CServerLink link(SystemClock(), FastOptions());
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(link.Start("127.0.0.1", server.Port(0), nullptr, 0));
        // Stopped while the list, the probes or the NAT test are on their way.
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 25)));
        link.Stop();
        ASSERT_EQ(-1, link.Status());
    }
    EXPECT_GT(server.Count(kAddressProbe), 0);
}

TEST(ServerLink, StrangersAndBrokenServersChangeNothing) {
    CP2PTestServer server;
    P2PTestServerOptions options;
    options.servers = 2;
    options.keepAliveInterval = 30;
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    CServerLink link(SystemClock(), FastOptions());
    ASSERT_TRUE(link.Start("127.0.0.1", server.Port(0), nullptr, 0));
    // The link's own NAT test ends after the login: read the state once it has.
    ASSERT_TRUE(WaitUntil([&] { return link.Status() == 1 && link.State().natType != kNatUnknown; }, 10000));
    const ServerLinkState before = link.State();
    const sockaddr_in to = LinkAddress(link);

    // A stranger: keep-alive answers, lists, ids, address replies.
    int stranger = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    uint8_t datagram[kServerDatagramMax];
    auto fromStranger = [&](size_t length) {
        sendto(stranger, datagram, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    };
    fromStranger(BuildKeepAliveAnswer(datagram, kKeepAliveAnswerNew, 7));
    fromStranger(BuildServerList(datagram, 1, {{"127.0.0.9", 9}}));
    PutLe16(datagram, kServerMagic);
    PutLe16(datagram + 2, kClientIdAssigned);
    std::memcpy(datagram + 4, "stolen", 7);
    fromStranger(11);
    AddressReply reply;
    reply.mappedAddress = "6.6.6.6";
    reply.mappedPort = 666;
    fromStranger(BuildAddressReply(datagram, reply));

    // The current server itself, broken: cut messages of every kind, a
    // forged ciphered length, a list of 60 lines.
    int current = 0;
    for (int i = 0; i < server.Servers(); ++i) {
        if (server.Address(i) == inet_ntoa(before.currentServer.sin_addr)) current = i;
    }
    std::vector<ServerEndpoint> many;
    for (int i = 0; i < 60; ++i) many.push_back({"127.0.1." + std::to_string(i), static_cast<uint16_t>(9000 + i)});
    size_t listLength = BuildServerList(datagram, 1, many);
    for (size_t cut = 0; cut < 20; ++cut) server.SendRaw(current, datagram, cut, to);
    PutLe32(datagram + 16, 0x7FFFFFFF);
    server.SendRaw(current, datagram, listLength, to);
    ASSERT_TRUE(WaitUntil([&] { return link.State().servers.size() == 50; }, 3000))
        << "a list of 60 lines keeps the first 50";
    uint8_t cut[8] = {};
    PutLe16(cut, kServerMagic);
    for (uint16_t type : {kKeepAliveAnswer, kKeepAliveAnswerNew, kClientIdAssigned, kKeyedKeepAliveAnswer, kLoginAnswer,
                          kReportSettings, kAddressReply}) {
        PutLe16(cut + 2, type);
        for (size_t length = 0; length < 8; ++length) server.SendRaw(current, cut, length, to);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    ServerLinkState after = link.State();
    EXPECT_EQ(before.clientId, after.clientId);
    EXPECT_EQ(30u, after.keepAliveIntervalSeconds);
    EXPECT_EQ(before.publicAddresses, after.publicAddresses);
    EXPECT_EQ(before.natType, after.natType);
    EXPECT_EQ(1, link.Status());
    close(stranger);
}

}  // namespace
}  // namespace p2p
