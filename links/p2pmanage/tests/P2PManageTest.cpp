// The P2P manager over the real P2P service and the test P2P server on the
// loopback: a registered port is unknown, then not yet reported, then mapped
// with a local port that reaches the device's service (socat echo behind the
// test device); a mapped pair is not registered again; a lost mapping is
// reported; the last release closes the service and its tunnels.
#include "CP2PTestDevice.h"
#include "CP2PTestServer.h"
#include "ChildProcess.h"
#include "LoopbackTestHelpers.h"
#include "P2PServerTestSetting.h"
#include "p2pmanage/IZP2PManage.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

// True when `text` comes back unchanged through a new connection to `port`.
bool Echoes(uint16_t port, const std::string& text) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval wait{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    std::string back(text.size(), '\0');
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0 &&
              send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size()) &&
              recv(fd, &back[0], back.size(), MSG_WAITALL) == static_cast<ssize_t>(back.size()) && back == text;
    close(fd);
    return ok;
}

TEST(P2PManage, MapsARegisteredPortToALocalPortThatReachesTheDevice) {
    std::string error;
    ASSERT_TRUE(RequireProgram("/usr/bin/socat", "socat", error)) << error;
    CP2PTestServer server;
    P2PTestServerOptions options;
    options.servers = 1;
    options.keepAliveInterval = 1;
    ASSERT_TRUE(server.Start(options, error)) << error;
    const uint16_t echoPort = FreePort();
    ChildProcess echo;
    ASSERT_TRUE(StartTcpEcho(echo, echoPort, error)) << error;
    CP2PTestDevice device;
    ASSERT_TRUE(device.Start(server.Port(0), error)) << error;
    const std::string id = device.Id();
    SetP2PServerSetting(server.Port(0));

    IZP2PManage* manager = ZCreateP2PManage();
    ASSERT_NE(nullptr, manager);
    IZP2PManage* again = ZCreateP2PManage();
    EXPECT_EQ(manager, again) << "one manager per process";
    EXPECT_EQ(1, again->Release()) << "one reference is left";

    ZP2PMapAddr record;
    std::memset(&record, 0xAB, sizeof(record));
    EXPECT_EQ(kP2PUnknownDevice, manager->GetMapAddr(id.c_str(), echoPort, &record));
    EXPECT_EQ(kP2PRegisterRefused, manager->RegNetPort(nullptr, echoPort, 1));
    EXPECT_EQ(kP2PRegisterRefused, manager->RegNetPort(id.c_str(), 0, 1));
    ASSERT_EQ(0, manager->RegNetPort(id.c_str(), echoPort, 1));
    EXPECT_EQ(kP2PNoMapping, manager->GetMapAddr(id.c_str(), echoPort, &record)) << "reported before its batch";
    ASSERT_TRUE(WaitUntil([&] { return manager->GetMapAddr(id.c_str(), echoPort, &record) == 0; }, 20000));
    EXPECT_EQ(kP2PMapped, record.state);
    EXPECT_STREQ("127.0.0.1", record.localAddress);
    EXPECT_EQ(static_cast<char>(0xAB), record.localAddress[sizeof("127.0.0.1")]) << "bytes after the text stay";
    EXPECT_EQ(id, std::string(record.deviceId, strnlen(record.deviceId, sizeof(record.deviceId))));
    EXPECT_EQ(echoPort, record.devicePort);
    const uint16_t localPort = record.localPort;
    ASSERT_GT(localPort, 0);
    EXPECT_TRUE(Echoes(localPort, "through the manager's tunnel"));
    manager->UnusedMapAddr(id.c_str(), echoPort);

    // Mapped already: registering again keeps the mapping (the service would map it afresh).
    EXPECT_EQ(0, manager->RegNetPort(id.c_str(), echoPort, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(0, manager->GetMapAddr(id.c_str(), echoPort, &record));
    EXPECT_EQ(localPort, record.localPort);
    EXPECT_TRUE(Echoes(localPort, "the same tunnel"));

    // The device goes away: the mapping is reported lost.
    device.Stop();
    EXPECT_TRUE(
        WaitUntil([&] { return manager->GetMapAddr(id.c_str(), echoPort, &record) == 0 && record.state == 0; }, 30000))
        << "the lost mapping is still reported";
    EXPECT_EQ(0, record.localPort);
    EXPECT_STREQ("", record.localAddress);

    // The last release closes the service: the tunnel port goes, and a new manager starts empty.
    manager->Release();
    EXPECT_FALSE(Echoes(localPort, "closed"));
    manager = ZCreateP2PManage();
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(kP2PUnknownDevice, manager->GetMapAddr(id.c_str(), echoPort, &record));
    manager->Release();
}

}  // namespace
