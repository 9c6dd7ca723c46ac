// Registration through lost address replies: every 1001 dropped on its way in
// by the loss namespace's nftables rule until the address probes went out;
// the client must ask again and register once replies come through.
#include "CP2PTestServer.h"
#include "LoopbackTestHelpers.h"
#include "LossNamespace.h"
#include "p2p/CServerLink.h"
#include "p2p/ServerWire.h"

#include <gtest/gtest.h>

namespace p2p::test {
namespace {

// UDP payload bytes 2 and 3 (bits 80 to 95 after the transport header) hold
// the type, little-endian: 1001 is e9 03.
const char kAddressReplies[] = "meta l4proto udp @th,80,16 0xe903";

class RegistrationLoss : public ::testing::Test {
protected:
    void TearDown() override {
        std::string error;
        SetInputLoss(0, error);
    }
};

TEST_F(RegistrationLoss, LostAddressRepliesAreAskedForAgain) {
    CP2PTestServer server;
    P2PTestServerOptions options;
    options.servers = 2;
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    ASSERT_TRUE(SetInputLoss(100, error, kAddressReplies)) << error;
    ServerLinkOptions linkOptions;
    linkOptions.receiveWaitMs = 20;
    CServerLink link(SystemClock(), linkOptions);
    ASSERT_TRUE(link.Start("127.0.0.1", server.Port(0), nullptr, 0));
    ASSERT_TRUE(
        WaitUntil([&] { return server.Count(kAddressProbe, 0) >= 1 && server.Count(kAddressProbe, 1) >= 1; }, 10000))
        << "the servers were not probed";
    EXPECT_EQ(0, link.Status());
    EXPECT_TRUE(link.State().clientId.empty()) << "an address reply came through the rule";

    ASSERT_TRUE(SetInputLoss(0, error)) << error;
    EXPECT_TRUE(WaitUntil([&] { return link.Status() == 1; }, 20000)) << "registration stalled";
    EXPECT_EQ(32u, link.State().clientId.size());
}

}  // namespace
}  // namespace p2p::test
