// Hostile frames against the channel: whatever a peer sends, the documents
// the channel keeps alive stay bounded and requests are still answered.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "command/CZCommand.h"
#include "command/CommandInbox.h"
#include "command/IZevoCommand.h"
#include "platform/SimulatedClock.h"
#include "tests/support/cms/ChannelTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimFrameIo.h"
#include "tests/support/cms/SteppedClock.h"
#include "xml/IZXmlParser.h"
#include "xml/XmlMemory.h"
#include "xml/ZXmlPtr.h"

using cmssim::CmsSimulator;
using cmssim::SimFrameIo;
using cmssim::SimMessage;
using cmssim::SimRequest;

namespace {

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    text.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

std::string PushFrames(const char* type, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += SimFrameIo::Encode(
            0, "<message type=\"" + std::string(type) + "\"><n>" + std::to_string(i) + "</n></message>");
    }
    return bytes;
}

std::atomic<int> g_reconnects{0};
int AcceptAndCountReconnect(IZevoCommand*, void*) { return ++g_reconnects; }

// Keeps the link alive over simulated minutes, as the client's heartbeat does.
int SendHeart(IZevoCommand* channel, void* parser) {
    IZXmlDocument* heart = nullptr;
    static_cast<IZXmlParser*>(parser)->CreateMessage(&heart, "CuHeart");
    if (channel->Send(900, heart) != 0) heart->Release();
    return 0;
}

struct Marks {
    std::atomic<int> seen{0};
};
int Mark(IZevoCommand*, int, IZXmlDocument*, void* user) { return ++static_cast<Marks*>(user)->seen; }

// The time the channel declared its link lost, read from the clock as it did.
struct LinkLoss {
    IClock* clock = nullptr;
    std::atomic<bool> lost{false};
    std::atomic<uint32_t> atMs{0};
};
int NoteLinkLoss(IZevoCommand*, void* user) {
    auto* loss = static_cast<LinkLoss*>(user);
    loss->atMs = loss->clock->TickMs();
    loss->lost = true;
    return 0;
}

class HostileTrafficTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_reconnects = 0;
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        sim.SetHandler("Echo", [](CmsSimulator&, const SimRequest& request) {
            SimMessage answer = CmsSimulator::MakeAnswer(request);
            answer.Add("value", request.message.Field("value").value_or(""));
            return std::optional<SimMessage>(answer);
        });
        parser.reset(ZevoCreateParser());
        channel = ZevoCreateCommandWithClock(&clock);
        ASSERT_NE(channel, nullptr);
        channel->SetReconnectCallback(&AcceptAndCountReconnect, nullptr);
        channel->SetHeartbeatCallback(&SendHeart, parser.get());
        ASSERT_EQ(channel->Connect("127.0.0.1", sim.Port(), 2000), 0);
        channel->Subscribe("Mark", &Mark, &marks);
    }
    void TearDown() override {
        if (channel) channel->Release();
    }

    // A pushed "Mark" delivered: everything pushed before it has arrived and
    // the worker has looked at it.
    bool Settle() {
        const int before = marks.seen;
        sim.Push(SimMessage("Mark"));
        // Frames of a million elements take their time under the sanitizers on a busy machine.
        return WaitUntil([&] { return marks.seen > before; }, 120000);
    }
    std::string Echo(int sequence) {
        IZXmlDocument* request = nullptr;
        IZXmlElement* root = parser->CreateMessage(&request, "Echo");
        parser->AddChildText(root, "value", std::to_string(sequence).c_str());
        IZXmlDocument* reply = nullptr;
        const int result = channel->Request(sequence, request, &reply, 10000);
        std::string value = result == 0 ? FieldOf(reply, "value") : "failed " + std::to_string(result);
        if (reply) reply->Release();
        return value;
    }
    // Bytes one waiting pushed message keeps alive: its document and the wrapper of its root.
    int64_t HeldPerMessage() {
        const int64_t before = ZevoXmlBytesHeld();
        ZXmlPtr<IZXmlDocument> sample(parser->CreateDocument());
        sample->Parse("<message type=\"Orphan\"><n>12345</n></message>");
        sample->FirstChildElement("message");
        return ZevoXmlBytesHeld() - before;
    }

    CmsSimulator sim;
    SteppedClock clock;
    LinkLoss loss;  // outlives the channel, which may call on it
    Marks marks;
    ZXmlPtr<IZXmlParser> parser;
    IZevoCommand* channel = nullptr;
};

TEST_F(HostileTrafficTest, MemoryHeldStaysBoundedAndRequestsAreAnswered) {
    const int64_t perMessage = HeldPerMessage();
    const struct Case {
        const char* name;
        std::function<void()> send;
        int64_t mostHeldMessages;  // in waiting messages' worth
        bool dropsConnection;
    } cases[] = {
        {"40,000 levels of nesting in one frame",
         [this] {
             const std::string body =
                 "<message type=\"Deep\">" + Repeat("<a>", 40000) + Repeat("</a>", 40000) + "</message>";
             ASSERT_TRUE(sim.SendRaw(sim.AcceptedConnections(), SimFrameIo::Encode(0, body)));
         },
         10, true},
        {"a flood of 50,000 unclaimed pushes",
         [this] {
             ASSERT_TRUE(sim.SendRaw(sim.AcceptedConnections(), PushFrames("Flood", 50000)));
             ASSERT_TRUE(Settle());
         },
         static_cast<int64_t>(CCommandInbox::kMaxBacklogMessages) + 10, false},
        {"10 unclaimed pushes a second for two simulated minutes",
         [this] {
             for (int second = 0; second < 120; ++second) {
                 ASSERT_TRUE(sim.SendRaw(sim.AcceptedConnections(), PushFrames("Orphan", 10)));
                 ASSERT_TRUE(Settle()) << "second " << second;
                 clock.Advance(1000);
             }
             ASSERT_TRUE(Settle());
         },
         61 * 10 + 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Echo(1), "1");
        const int64_t before = ZevoXmlBytesHeld();
        c.send();
        if (HasFatalFailure()) return;
        if (c.dropsConnection) {
            // Only that connection goes; the channel connects again at its next check.
            const int reconnects = g_reconnects;
            for (int step = 0; step < 5 && g_reconnects == reconnects; ++step) {
                clock.Advance(10001);
                WaitUntil([&] { return g_reconnects > reconnects; }, 1000);
            }
            ASSERT_GT(g_reconnects, reconnects);
        }
        EXPECT_EQ(Echo(2), "2");
        const int64_t held = ZevoXmlBytesHeld() - before;
        EXPECT_LE(held, c.mostHeldMessages * perMessage) << held << " bytes held, " << perMessage << " per message";
    }
}

TEST_F(HostileTrafficTest, FramesOfEmptyElementsAreBoundedByTheTreeTheyParseInto) {
    // A few bytes of "<a/>" parse into hundreds of bytes of tree: three frames of
    // them once held gigabytes although their bodies were well inside the bound.
    ASSERT_EQ(Echo(1), "1");
    const size_t heapBefore = mallinfo2().uordblks;
    const int64_t heldBefore = ZevoXmlBytesHeld();
    const std::string body = "<message type=\"Siblings\">" + Repeat("<a/>", 500000) + "</message>";
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(sim.SendRaw(sim.AcceptedConnections(), SimFrameIo::Encode(0, body)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Echo(2), "2");
    const int64_t held = ZevoXmlBytesHeld() - heldBefore;
    EXPECT_LE(held, static_cast<int64_t>(CCommandInbox::kMaxBacklogBytes));
    const size_t heap = mallinfo2().uordblks;
    EXPECT_LT(heap - std::min(heap, heapBefore), size_t{64} << 20) << "bytes of heap still in use";
}

TEST_F(HostileTrafficTest, AFrameWhoseBodyNeverCompletesEndsTheLinkWithinItsTimeOut) {
    ASSERT_EQ(Echo(1), "1");
    loss.clock = &clock;
    channel->SetLinkLostCallback(&NoteLinkLoss, &loss);
    // A header announcing a megabyte and a few bytes of it; the answers to
    // the heartbeats then trickle into that body and keep bytes coming.
    const std::string frame = SimFrameIo::Encode(0, "<message type=\"Never\"><d>" + std::string(1 << 20, 'x'));
    ASSERT_TRUE(sim.SendRaw(sim.AcceptedConnections(), frame.substr(0, 200)));
    const int reconnects = g_reconnects;
    const uint32_t startMs = clock.TickMs();
    const uint32_t linkTimeOutMs = 3 * CZCommand::kDefaultHeartbeatMs;
    uint32_t waitedMs = 0;
    while (!loss.lost && waitedMs < 2 * linkTimeOutMs) {
        clock.Advance(5000);
        waitedMs += 5000;
        WaitUntil([&] { return loss.lost.load(); }, 250);
    }
    ASSERT_TRUE(loss.lost) << "the link still stands after " << waitedMs << " ms";
    // Measured on the clock the channel read, not by the test's steps: on a
    // busy machine the test may step on while the channel is still at work.
    EXPECT_LE(loss.atMs - startMs, linkTimeOutMs + 2 * CZCommand::kLivenessCheckMs);
    // It connects again in the same check, or at the next when that connect failed.
    for (int step = 0; step < 5 && !WaitUntil([&] { return g_reconnects > reconnects; }, 5000); ++step)
        clock.Advance(10001);
    EXPECT_GT(g_reconnects, reconnects);
    EXPECT_EQ(Echo(2), "2");
}

// The inbox on its own: bounds, the order of replies and pushes, expiry.
TEST(CommandInboxTest, RepliesGoAheadOfABacklogThatIsBoundedByCountAndBytes) {
    SimulatedClock clock(1000);
    int woken = 0;
    CCommandInbox inbox(clock, 60000, [&] { ++woken; });
    ZXmlPtr<IZXmlParser> parser(ZevoCreateParser());
    auto entry = [&](uint32_t sequence, const char* type, uint32_t bytes) {
        ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
        document->Parse((std::string("<message type=\"") + type + "\"/>").c_str());
        return CommandMessageEntry{clock.TickMs(), sequence, type, bytes, std::move(document)};
    };

    const int ticket = inbox.Expect(7, "Query");
    for (size_t i = 0; i < CCommandInbox::kMaxBacklogMessages + 100; ++i) inbox.OnMessage(entry(0, "Push", 10));
    EXPECT_EQ(inbox.BacklogCount(), CCommandInbox::kMaxBacklogMessages);
    inbox.OnMessage(entry(7, "QueryResponse", 10));
    EXPECT_TRUE(inbox.HasReply(ticket));
    EXPECT_EQ(woken, 1);
    EXPECT_NE(inbox.TakeReply(ticket), nullptr);

    size_t dropped = 0;
    auto taken = inbox.TakeClaimed([](const std::string& type) { return type == "Push"; }, dropped);
    EXPECT_EQ(taken.size(), CCommandInbox::kMaxBacklogMessages);
    EXPECT_EQ(dropped, 100u);
    EXPECT_EQ(taken.front().type, "Push");

    // Bytes: two messages of just over half the bound cannot both wait.
    const uint32_t half = static_cast<uint32_t>(CCommandInbox::kMaxBacklogBytes / 2 + 1);
    inbox.OnMessage(entry(1, "Big", half));
    inbox.OnMessage(entry(2, "Big", half));
    EXPECT_EQ(inbox.BacklogCount(), 1u);
    EXPECT_EQ(inbox.BacklogBytes(), half);

    // Unclaimed messages expire after their life; a late reply of a request
    // that gave up is dropped on arrival.
    const int gaveUp = inbox.Expect(9, "Slow");
    inbox.Abandon(gaveUp);
    inbox.OnMessage(entry(9, "SlowResponse", 10));
    EXPECT_EQ(inbox.BacklogCount(), 1u);
    clock.Advance(60001);
    inbox.TakeClaimed([](const std::string&) { return false; }, dropped);
    EXPECT_EQ(inbox.BacklogCount(), 0u);
    EXPECT_EQ(inbox.BacklogBytes(), 0u);
}

}  // namespace
