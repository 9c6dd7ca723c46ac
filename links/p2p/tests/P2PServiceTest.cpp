// The P2P service's exports against the test P2P server on the loopback: a
// registered device port becomes a local port whose connections reach the
// device's service (socat echo behind the test device); two ports of one
// device registered together are both mapped; one close leaves another
// open service running; services close cleanly while a mapping waits and
// while their tunnels carry traffic.
#include "CP2PTestDevice.h"
#include "CP2PTestServer.h"
#include "ChildProcess.h"
#include "LoopbackTestHelpers.h"
#include "P2PServerTestSetting.h"
#include "common/TavUnknown.h"
#include "p2p/CTunnelClientUsers.h"
#include "p2p/ServerWire.h"
#include "p2p/ZevoNetP2P.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// True when `text` comes back unchanged through a new connection to `port`.
bool Echoes(uint16_t port, const std::string& text) {
    int fd = ConnectLoopback(port);
    if (fd < 0) return false;
    std::string back(text.size(), '\0');
    bool ok = send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size()) &&
              recv(fd, &back[0], back.size(), MSG_WAITALL) == static_cast<ssize_t>(back.size()) && back == text;
    close(fd);
    return ok;
}

// The port events a service reports, as its callback sees them.
struct EventLog {
    static int32_t OnEvent(ZP2PPortEvent* event, void* user) {
        auto* log = static_cast<EventLog*>(user);
        std::lock_guard<std::mutex> guard(log->lock);
        log->events.push_back(*event);
        return 1;
    }
    // The local port of the first mapped event of (device, port); 0 when none came.
    uint16_t Mapped(const std::string& deviceId, int devicePort) {
        std::lock_guard<std::mutex> guard(lock);
        for (const ZP2PPortEvent& event : events) {
            if (event.state == 1 && deviceId == event.deviceId && event.devicePort == devicePort) {
                EXPECT_STREQ("127.0.0.1", event.localAddress);
                return static_cast<uint16_t>(event.localPort);
            }
        }
        return 0;
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(lock);
        return events.size();
    }

    std::mutex lock;
    std::vector<ZP2PPortEvent> events;
};

// Closes a service at the end of a scope.
struct ServiceCloser {
    void operator()(ITavUnknown* service) const { TavCloseP2PService(service); }
};
using ServicePtr = std::unique_ptr<ITavUnknown, ServiceCloser>;

class P2PService : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(RequireProgram("/usr/bin/socat", "socat", error)) << error;
        P2PTestServerOptions options;
        options.servers = 1;
        options.keepAliveInterval = 1;
        ASSERT_TRUE(server.Start(options, error)) << error;
        for (int i = 0; i < 2; ++i) {
            echoPorts[i] = FreePort();
            ASSERT_TRUE(StartTcpEcho(echoes[i], echoPorts[i], error)) << error;
        }
        ASSERT_TRUE(device.Start(server.Port(0), error)) << error;
        SetP2PServerSetting(server.Port(0));
    }
    void TearDown() override { EXPECT_EQ(0, p2p::CTunnelClientUsers::Instance().Users()) << "a client user is left"; }

    ServicePtr Open(EventLog& log) { return ServicePtr(TavOpenP2PService(&EventLog::OnEvent, &log)); }

    CP2PTestServer server;
    uint16_t echoPorts[2] = {};
    ChildProcess echoes[2];
    CP2PTestDevice device;
};

TEST_F(P2PService, ARegisteredPortBecomesALocalPortThatReachesTheDevice) {
    EventLog log;
    ServicePtr service = Open(log);
    ASSERT_NE(nullptr, service);

    const std::string tooLong(64, 'x');
    struct Case {
        ITavUnknown* service;
        const char* deviceId;
        int32_t port;
    } refused[] = {{nullptr, "device", 80},
                   {service.get(), nullptr, 80},
                   {service.get(), "", 80},
                   {service.get(), "device", 0},
                   {service.get(), "device", -1},
                   {service.get(), "device", 65536},
                   {service.get(), tooLong.c_str(), 80}};
    for (const Case& c : refused) {
        EXPECT_EQ(kP2PBadRegistration, TavRegNetPort(c.service, c.deviceId, c.port))
            << (c.deviceId ? c.deviceId : "(null)") << ":" << c.port;
    }
    TavCloseP2PService(nullptr);

    const std::string id = device.Id();
    ASSERT_EQ(0, TavRegNetPort(service.get(), id.c_str(), echoPorts[0]));
    ASSERT_TRUE(WaitUntil([&] { return log.Mapped(id, echoPorts[0]) != 0; }, 20000)) << "no mapped event";
    const uint16_t localPort = log.Mapped(id, echoPorts[0]);
    EXPECT_TRUE(Echoes(localPort, "through the tunnel"));
    EXPECT_EQ(1u, log.Count()) << "one event for one mapping";

    // Closing the service during traffic ends its local connections.
    int busy = ConnectLoopback(localPort);
    ASSERT_GE(busy, 0);
    std::vector<char> data(1 << 20, 'x');
    std::thread writer([&] { send(busy, data.data(), data.size(), MSG_NOSIGNAL); });
    char first = 0;
    ASSERT_EQ(1, recv(busy, &first, 1, 0)) << "traffic flows";
    service.reset();
    shutdown(busy, SHUT_WR);  // ends a writer the closed tunnel no longer reads
    writer.join();
    char rest[65536];
    ssize_t got = 0;
    while ((got = recv(busy, rest, sizeof(rest), 0)) > 0) {
    }
    EXPECT_LE(got, 0) << "the local connection ends with its service";
    close(busy);
    EXPECT_LT(ConnectLoopback(localPort), 0) << "the tunnel port is closed";
}

TEST_F(P2PService, TwoPortsOfOneDeviceRegisteredTogetherAreBothMapped) {
    EventLog log;
    ServicePtr service = Open(log);
    ASSERT_NE(nullptr, service);
    const std::string id = device.Id();
    ASSERT_EQ(0, TavRegNetPort(service.get(), id.c_str(), echoPorts[0]));
    ASSERT_EQ(0, TavRegNetPort(service.get(), id.c_str(), echoPorts[1]));
    ASSERT_TRUE(
        WaitUntil([&] { return log.Mapped(id, echoPorts[0]) != 0 && log.Mapped(id, echoPorts[1]) != 0; }, 20000))
        << "mapped: " << log.Mapped(id, echoPorts[0]) << ", " << log.Mapped(id, echoPorts[1]);
    EXPECT_NE(log.Mapped(id, echoPorts[0]), log.Mapped(id, echoPorts[1]));
    EXPECT_TRUE(Echoes(log.Mapped(id, echoPorts[1]), "second port"));
}

// A port whose device never answers waits up to 15 s for its tunnel; other
// registrations of the service are mapped meanwhile.
TEST_F(P2PService, AWaitingMappingHoldsUpNoOtherPort) {
    EventLog log;
    ServicePtr service = Open(log);
    ASSERT_NE(nullptr, service);
    ASSERT_EQ(0, TavRegNetPort(service.get(), "nobody", 554));
    // Its batch handed over: the server has the request for its tunnel, and its mapping waits now.
    ASSERT_TRUE(WaitUntil([&] { return server.Count(p2p::kConnectRequest) >= 1; }, 8000))
        << "the unreachable port was never handed over";
    const std::string id = device.Id();
    ASSERT_EQ(0, TavRegNetPort(service.get(), id.c_str(), echoPorts[0]));
    EXPECT_TRUE(WaitUntil([&] { return log.Mapped(id, echoPorts[0]) != 0; }, 8000))
        << "the device's port waited for the unreachable one";
    EXPECT_EQ(0, log.Mapped("nobody", 554));
}

// Whoever sends from the server's address may answer what the service's client
// never asked: a refusal of a keyed keep-alive, login answers (40 of them that
// do not check out, one that does and deregisters) and report settings that
// bar incoming connections. None of it turns P2P off or holds the link up:
// a port registered afterwards is mapped as fast as ever and carries data.
TEST_F(P2PService, AnswersToWhatWasNeverAskedLeaveMappingsAsFast) {
    EventLog log;
    ServicePtr service = Open(log);
    ASSERT_NE(nullptr, service);
    const std::string id = device.Id();
    sockaddr_in client{};
    auto clientRegistered = [&] {
        for (const auto& entry : server.Registrations()) {
            if (entry.first != id) client = entry.second;
        }
        return client.sin_port != 0;
    };
    ASSERT_TRUE(WaitUntil(clientRegistered, 10000)) << "the service's client never kept itself alive";
    uint8_t datagram[p2p::kServerDatagramMax] = {};
    p2p::PutServerHead(datagram, p2p::kKeyedKeepAliveAnswer);
    server.SendRaw(0, datagram, 48, client);  // refused
    for (int i = 0; i < 40; ++i) {
        p2p::BuildCheckedAnswer(datagram, p2p::kLoginAnswer, {1, 3600}, i);
        datagram[12] ^= 0x55;  // the check fails
        server.SendRaw(0, datagram, 40, client);
    }
    server.SendRaw(0, datagram, p2p::BuildCheckedAnswer(datagram, p2p::kLoginAnswer, {0, 3600}, 7), client);
    server.SendRaw(0, datagram, p2p::BuildCheckedAnswer(datagram, p2p::kReportSettings, {0, 7200}, 7), client);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(0, TavRegNetPort(service.get(), id.c_str(), echoPorts[0]));
    ASSERT_TRUE(WaitUntil([&] { return log.Mapped(id, echoPorts[0]) != 0; }, 10000))
        << "the forged answers held the mapping up";
    std::printf("mapped %.1f s after the forged answers\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_TRUE(Echoes(log.Mapped(id, echoPorts[0]), "past the forged answers"));
}

TEST_F(P2PService, ClosingOneServiceLeavesAnotherRunning) {
    EventLog firstLog;
    EventLog secondLog;
    ServicePtr first = Open(firstLog);
    ServicePtr second = Open(secondLog);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2, p2p::CTunnelClientUsers::Instance().Users());
    first.reset();
    EXPECT_EQ(1, p2p::CTunnelClientUsers::Instance().Users());

    const std::string id = device.Id();
    ASSERT_EQ(0, TavRegNetPort(second.get(), id.c_str(), echoPorts[0]));
    ASSERT_TRUE(WaitUntil([&] { return secondLog.Mapped(id, echoPorts[0]) != 0; }, 20000))
        << "the remaining service no longer maps";
    EXPECT_TRUE(Echoes(secondLog.Mapped(id, echoPorts[0]), "still open"));
    second.reset();
    EXPECT_EQ(0, p2p::CTunnelClientUsers::Instance().Users());
}

// Services opened and closed again and again, side by side, before, while and
// after their mapping waits for a device the server does not know.
TEST_F(P2PService, ClosesCleanlyWhileAMappingWaits) {
    EventLog holderLog;
    ServicePtr holder = Open(holderLog);  // keeps the client running between the rounds
    ASSERT_NE(nullptr, holder);
    const int delaysMs[] = {0, 20, 150, 560, 650, 800};
    std::atomic<int> rounds{0};
    std::atomic<int> failures{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 10; ++worker) {
        workers.emplace_back([&, worker] {
            for (int round = 0; round < 20 && std::chrono::steady_clock::now() < deadline; ++round) {
                EventLog log;
                ServicePtr service = Open(log);
                if (!service || TavRegNetPort(service.get(), "nobody", 554 + worker) != 0 ||
                    TavRegNetPort(service.get(), device.Id().c_str(), 9) != 0) {
                    ++failures;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(delaysMs[(round + worker) % 6]));
                service.reset();
                ++rounds;
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_GE(rounds.load(), 100);
    EXPECT_EQ(1, p2p::CTunnelClientUsers::Instance().Users());
}

// Services closed while their tunnels carry traffic, side by side, again and again.
TEST_F(P2PService, ClosesCleanlyDuringTraffic) {
    const std::string id = device.Id();
    std::atomic<int> rounds{0};
    std::atomic<int> failures{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([&] {
            std::vector<char> data(1 << 20, 'x');
            for (int round = 0; round < 8 && std::chrono::steady_clock::now() < deadline; ++round) {
                EventLog log;
                ServicePtr service = Open(log);
                if (!service || TavRegNetPort(service.get(), id.c_str(), echoPorts[0]) != 0 ||
                    !WaitUntil([&] { return log.Mapped(id, echoPorts[0]) != 0; }, 20000)) {
                    ++failures;
                    return;
                }
                int client = ConnectLoopback(log.Mapped(id, echoPorts[0]));
                if (client < 0) {
                    ++failures;
                    return;
                }
                std::thread writer([&] { send(client, data.data(), data.size(), MSG_NOSIGNAL); });
                char first = 0;
                if (recv(client, &first, 1, 0) != 1) ++failures;  // traffic flows
                service.reset();
                shutdown(client, SHUT_RDWR);  // ends a writer the closed tunnel no longer reads
                writer.join();
                close(client);
                ++rounds;
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_GE(rounds.load(), 16);
}

}  // namespace
