// The stream transport through loss and delay: 64 MiB byte-exact at 0, 1, 5
// and 10 % loss made by nftables in a network namespace of the test's own, and
// through a relay that holds every datagram 20 to 200 ms (and so reorders).
#include "CUdpDelayRelay.h"
#include "LoopbackTestHelpers.h"
#include "LossNamespace.h"
#include "NamespaceRightsEnvironment.h"
#include "StreamPair.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdio>

namespace p2p::test {
namespace {

// ASSERT_TRUE leaves Enter as a fatal failure when the namespace cannot be made, with the reason
// in the message.
class LossNamespaceEnvironment : public NamespaceRightsEnvironment {
protected:
    void Enter() override {
        std::string error;
        ASSERT_TRUE(EnterLossNamespace(error)) << error;
    }
};
// Registration has to happen before the tests run, so it sits in a static initializer. googletest
// owns the environment and deletes it, so nothing here may.
const auto* const g_namespace = ::testing::AddGlobalTestEnvironment(new LossNamespaceEnvironment);

class StreamLoss : public ::testing::TestWithParam<int> {
protected:
    // Runs even after a failed ASSERT in the body, so the loss of one case is not left in force
    // for the relay tests that share the process.
    void TearDown() override {
        std::string error;
        SetInputLoss(0, error);
    }
};

TEST_P(StreamLoss, SixtyFourMebibytesArriveByteExactInOrder) {
    const int percent = GetParam();
    std::string error;
    // Set before the streams exist, so the sync and MTU exchange suffers the loss too. That is why
    // WaitWritable gets 20 seconds here rather than OpenJoined's default 5.
    ASSERT_TRUE(SetInputLoss(percent, error)) << error;
    StreamPair pair;
    ASSERT_TRUE(pair.Open());
    ASSERT_TRUE(pair.Join(pair.portB, pair.portA));
    ASSERT_TRUE(pair.WaitWritable(20000)) << "no MTU at " << percent << " % loss";
    std::vector<uint8_t> bytes = RandomBytes(64 << 20, 100 + static_cast<uint32_t>(percent));
    // 240 seconds for 64 MiB lets the test pass at any average rate above about 0.27 MiB/s.
    TransferResult result = Transfer(pair.transport, pair.a, pair.b, bytes, 240000);
    StreamCounters counters = pair.transport.Counters(pair.a);
    std::printf("loss %d %%: %.1f MiB/s, %llu segments, %llu retransmitted\n", percent, 64.0 / result.seconds,
                static_cast<unsigned long long>(counters.segmentsSent),
                static_cast<unsigned long long>(counters.retransmissions));
    ASSERT_TRUE(result.complete) << result.received.size() << " of " << bytes.size() << " bytes arrived";
    EXPECT_EQ("", CompareWithCmp(bytes, result.received, "loss" + std::to_string(percent)));
}

INSTANTIATE_TEST_SUITE_P(Percent, StreamLoss, ::testing::Values(0, 1, 5, 10));

struct DelayCase {
    uint32_t minMs;
    uint32_t maxMs;
    size_t bytes;
};

class StreamDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P(StreamDelay, BytesArriveExactThroughADelayingReorderingRelay) {
    const DelayCase& delay = GetParam();
    StreamPair pair;
    ASSERT_TRUE(pair.Open());
    CUdpDelayRelay relay(delay.minMs, delay.maxMs);
    // The relay needs both bound ports, so it starts after Open and before Join, which points each
    // stream at the relay instead of at the other stream.
    ASSERT_TRUE(relay.Start(LoopbackAddress(pair.portA), LoopbackAddress(pair.portB)));
    ASSERT_TRUE(pair.Join(relay.PortForA(), relay.PortForB()));
    ASSERT_TRUE(pair.WaitWritable(20000));
    std::vector<uint8_t> bytes = RandomBytes(delay.bytes, delay.maxMs);
    TransferResult result = Transfer(pair.transport, pair.a, pair.b, bytes, 120000);
    StreamCounters counters = pair.transport.Counters(pair.a);
    std::printf("delay %u-%u ms: %.1f KiB/s, %llu retransmitted\n", delay.minMs, delay.maxMs,
                delay.bytes / 1024.0 / result.seconds, static_cast<unsigned long long>(counters.retransmissions));
    ASSERT_TRUE(result.complete) << result.received.size() << " of " << bytes.size() << " bytes arrived";
    EXPECT_EQ("", CompareWithCmp(bytes, result.received, "delay" + std::to_string(delay.maxMs)));
}

// The amounts shrink as the delay grows or varies, because each case has the same 120 seconds: 2
// MiB needs about 17 KiB/s, 256 KiB only about 2.
INSTANTIATE_TEST_SUITE_P(Relay, StreamDelay,
                         ::testing::Values(DelayCase{20, 20, 2 << 20}, DelayCase{200, 200, 512 << 10},
                                           DelayCase{20, 200, 256 << 10}));

}  // namespace
}  // namespace p2p::test
