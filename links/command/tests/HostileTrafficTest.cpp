// Hostile frames against the channel: whatever a peer sends, the documents
// the channel keeps alive stay bounded and requests are still answered.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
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

// Holds the worker in the first notice it hands over until opened.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    std::atomic<bool> entered{false};
    std::atomic<int> seen{0};
};
int WaitAtGate(IZevoCommand*, int, IZXmlDocument*, void* user) {
    auto* gate = static_cast<Gate*>(user);
    std::unique_lock<std::mutex> lock(gate->mutex);
    gate->entered = true;
    gate->changed.wait(lock, [&] { return gate->open; });
    return ++gate->seen;
}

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
         static_cast<int64_t>(CCommandInbox::kMaxUnclaimedMessages) + 10, false},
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

TEST_F(HostileTrafficTest, NoticesNobodyHearsNeverPushOutHeardOnes) {
    // The worker is held in a handler while bursts nobody subscribes to come
    // around a heard one, more than either bound holds.
    Gate gate;
    channel->Subscribe("Heard", &WaitAtGate, &gate);
    sim.Push(SimMessage("Heard"));
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }, 10000));
    const int heard = 3000;
    const int unheard = static_cast<int>(CCommandInbox::kMaxUnclaimedMessages) + 2000;
    ASSERT_TRUE(sim.SendRaw(sim.AcceptedConnections(),
                            PushFrames("Unheard", unheard) + PushFrames("Heard", heard) + PushFrames("Unheard", unheard)));
    // A reply comes behind every frame sent before it, past the held worker.
    EXPECT_EQ(Echo(3), "3");
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
    }
    gate.changed.notify_all();
    EXPECT_TRUE(WaitUntil([&] { return gate.seen == heard + 1; }, 30000)) << gate.seen << " heard";
    ASSERT_TRUE(Settle());
    EXPECT_EQ(gate.seen, heard + 1);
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

// The inbox on its own: bounds, the order of replies and notices, expiry.
class CommandInboxTest : public ::testing::Test {
protected:
    CommandMessageEntry Entry(uint32_t sequence, const std::string& type, uint64_t bytes = 10) {
        ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
        document->Parse(("<message type=\"" + type + "\"/>").c_str());
        return CommandMessageEntry{clock.TickMs(), sequence, type, bytes, std::move(document)};
    }
    void Burst(const std::string& type, size_t count) {
        for (size_t i = 0; i < count; ++i) inbox.OnMessage(Entry(static_cast<uint32_t>(i), type));
    }

    SimulatedClock clock{1000};
    int woken = 0;
    CCommandInbox inbox{clock, 60000, [this] { ++woken; }};
    ZXmlPtr<IZXmlParser> parser{ZevoCreateParser()};
};

TEST_F(CommandInboxTest, RepliesGoAheadOfNoticesThatAreBoundedByCountAndBytes) {
    inbox.Claim("Push");
    const int ticket = inbox.Expect(7, "Query");
    Burst("Push", CCommandInbox::kMaxBacklogMessages + 100);
    EXPECT_EQ(inbox.BacklogCount(), CCommandInbox::kMaxBacklogMessages);
    inbox.OnMessage(Entry(7, "QueryResponse"));
    EXPECT_TRUE(inbox.HasReply(ticket));
    EXPECT_EQ(woken, 1);
    EXPECT_NE(inbox.TakeReply(ticket), nullptr);

    CCommandInbox::Dropped dropped;
    auto taken = inbox.TakeNotices(dropped);
    ASSERT_EQ(taken.size(), CCommandInbox::kMaxBacklogMessages);
    EXPECT_EQ(dropped.notices, 100u);
    EXPECT_EQ(taken.front().sequence, 100u);  // the oldest went

    // Bytes: two messages of just over half a bound cannot both wait.
    const struct {
        const char* type;
        uint64_t bound;
    } bounds[] = {{"Push", CCommandInbox::kMaxBacklogBytes}, {"Big", CCommandInbox::kMaxUnclaimedBytes}};
    for (const auto& bound : bounds) {
        SCOPED_TRACE(bound.type);
        inbox.Clear();
        inbox.OnMessage(Entry(1, bound.type, bound.bound / 2 + 1));
        inbox.OnMessage(Entry(2, bound.type, bound.bound / 2 + 1));
        EXPECT_EQ(inbox.BacklogCount(), 1u);
        EXPECT_EQ(inbox.BacklogBytes(), bound.bound / 2 + 1);
    }

    // Unclaimed messages expire after their life; a late reply of a request
    // that gave up is dropped on arrival.
    const int gaveUp = inbox.Expect(9, "Slow");
    inbox.Abandon(gaveUp);
    inbox.OnMessage(Entry(9, "SlowResponse"));
    EXPECT_EQ(inbox.BacklogCount(), 1u);
    clock.Advance(60000);
    inbox.TakeNotices(dropped);
    EXPECT_EQ(inbox.BacklogCount(), 1u);  // exactly its life: still there
    clock.Advance(1);
    inbox.TakeNotices(dropped);
    EXPECT_EQ(inbox.BacklogCount(), 0u);
    EXPECT_EQ(inbox.BacklogBytes(), 0u);
}

TEST_F(CommandInboxTest, UnheardBurstsNeverPushOutHeardNoticesAndWaitForALateSubscriber) {
    inbox.Claim("Heard");
    const size_t unheard = CCommandInbox::kMaxUnclaimedMessages + 2000;
    Burst("Unheard", unheard);
    clock.Advance(5);
    Burst("Heard", 3000);
    clock.Advance(5);
    Burst("Unheard", unheard);

    CCommandInbox::Dropped dropped;
    auto taken = inbox.TakeNotices(dropped);
    ASSERT_EQ(taken.size(), 3000u);
    for (size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i].sequence, i);
    EXPECT_EQ(dropped.notices, 0u);
    EXPECT_EQ(dropped.unclaimed, 2 * unheard - CCommandInbox::kMaxUnclaimedMessages);

    // A later subscriber gets the unclaimed ones still kept, in arrival order
    // among the notices that came meanwhile, within the notices' bound.
    clock.Advance(5);
    inbox.OnMessage(Entry(1, "Heard"));
    clock.Advance(5);
    inbox.OnMessage(Entry(2, "Heard"));
    inbox.Claim("Unheard");
    taken = inbox.TakeNotices(dropped);
    const size_t kept = std::min(CCommandInbox::kMaxBacklogMessages, CCommandInbox::kMaxUnclaimedMessages + 2);
    ASSERT_EQ(taken.size(), kept);
    EXPECT_EQ(dropped.notices, CCommandInbox::kMaxUnclaimedMessages + 2 - kept);
    EXPECT_EQ(taken.front().type, "Unheard");
    EXPECT_EQ(taken[kept - 2].type, "Heard");
    EXPECT_EQ(taken.back().sequence, 2u);
    EXPECT_EQ(inbox.BacklogCount(), 0u);

    // Unclaimed again: new ones wait apart and expire.
    inbox.Unclaim("Unheard");
    inbox.OnMessage(Entry(1, "Unheard"));
    EXPECT_TRUE(inbox.TakeNotices(dropped).empty());
    EXPECT_EQ(inbox.BacklogCount(), 1u);
}

}  // namespace
