// The command channel against the simulated CMS, on simulated time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

#include "command/IZevoCommand.h"
#include "tests/support/cms/ChannelTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SteppedClock.h"
#include "xml/IZXmlParser.h"

using cmssim::CmsSimulator;
using cmssim::SimMessage;
using cmssim::SimRequest;

namespace {

struct Counters {
    std::atomic<int> heartbeats{0};
    std::atomic<int> linkLost{0};
    std::atomic<int> reconnects{0};
    std::atomic<int> acceptReconnect{1};
    IZXmlParser* heartParser = nullptr;  // set: each heartbeat sends "CuHeart", as the client does
};

int CountHeartbeat(IZevoCommand* channel, void* user) {
    Counters* counters = static_cast<Counters*>(user);
    if (counters->heartParser) {
        IZXmlDocument* heart = nullptr;
        counters->heartParser->CreateMessage(&heart, "CuHeart");
        if (channel->Send(900 + counters->heartbeats, heart) != 0) heart->Release();
    }
    return ++counters->heartbeats;
}
int CountLinkLost(IZevoCommand*, void* user) { return ++static_cast<Counters*>(user)->linkLost; }
int CountReconnect(IZevoCommand*, void* user) {
    Counters* counters = static_cast<Counters*>(user);
    ++counters->reconnects;
    return counters->acceptReconnect;
}

// Records what a subscription handler saw.
struct Inbox {
    std::mutex mutex;
    std::vector<std::string> seen;  // "<type>:<value field>"
    void Add(const std::string& entry) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(entry);
    }
    size_t Size() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size();
    }
    std::vector<std::string> Copy() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
};

int Record(IZevoCommand*, int, IZXmlDocument* message, void* user) {
    static_cast<Inbox*>(user)->Add(TypeOf(message) + ":" + FieldOf(message, "value"));
    return 1;
}

// A request running on another thread. Simulated time only moves when the
// test moves it, so one left unanswered by a failed test is timed out here.
class PendingRequest {
public:
    PendingRequest(SteppedClock& clock, std::future<std::pair<int, std::string>> result)
        : m_clock(clock), m_result(std::move(result)) {}
    PendingRequest(PendingRequest&&) = default;
    ~PendingRequest() {
        if (!m_result.valid()) return;
        while (m_result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) m_clock.Advance(60000);
    }
    std::pair<int, std::string> get() { return m_result.get(); }

private:
    SteppedClock& m_clock;
    std::future<std::pair<int, std::string>> m_result;
};

class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        parser = ZevoCreateParser();
        ASSERT_NE(parser, nullptr);
        channel = ZevoCreateCommandWithClock(&clock);
        ASSERT_NE(channel, nullptr);
        channel->SetHeartbeatCallback(&CountHeartbeat, &counters);
        channel->SetLinkLostCallback(&CountLinkLost, &counters);
        channel->SetReconnectCallback(&CountReconnect, &counters);
    }
    void TearDown() override {
        if (channel) channel->Release();
        if (parser) parser->Release();
    }
    // Connected once the simulator has accepted too: a push sent before that
    // would reach no connection (under load the accept can come late).
    void ConnectChannel() {
        const int accepted = sim.AcceptedConnections();
        ASSERT_EQ(channel->Connect("127.0.0.1", sim.Port(), 2000), 0);
        ASSERT_TRUE(sim.WaitForAccepted(accepted + 1, 10000));
    }

    // Moves simulated time on by `ms` until `condition` holds: a step the
    // worker takes on simulated time may need what the transport notices on
    // real time (a dropped connection), so one step may come too early.
    bool AdvanceUntil(uint32_t ms, const std::function<bool()>& condition) {
        for (int step = 0; step < 5; ++step) {
            clock.Advance(ms);
            if (WaitUntil(condition, 1000)) return true;
        }
        return false;
    }

    IZXmlDocument* Message(const char* type, const std::string& value = "") {
        IZXmlDocument* document = nullptr;
        IZXmlElement* root = parser->CreateMessage(&document, type);
        if (!value.empty()) parser->AddChildText(root, "value", value.c_str());
        return document;
    }
    // Answers every request of `type` with type + "Response" and the same value.
    void Echo(const std::string& type) {
        sim.SetHandler(type, [](CmsSimulator&, const SimRequest& request) {
            SimMessage answer = CmsSimulator::MakeAnswer(request);
            answer.Add("value", request.message.Field("value").value_or(""));
            return std::optional<SimMessage>(answer);
        });
    }
    // Runs a request on another thread.
    PendingRequest RequestAsync(int sequence, const char* type, const std::string& value, uint32_t timeoutMs) {
        IZXmlDocument* request = Message(type, value);
        return PendingRequest(clock, std::async(std::launch::async, [this, sequence, request, timeoutMs] {
                                  IZXmlDocument* reply = nullptr;
                                  int result = channel->Request(sequence, request, &reply, timeoutMs);
                                  std::string text = reply ? TypeOf(reply) + ":" + FieldOf(reply, "value") : "";
                                  if (reply) reply->Release();
                                  return std::make_pair(result, text);
                              }));
    }

    CmsSimulator sim;
    SteppedClock clock;
    Counters counters;
    IZXmlParser* parser = nullptr;
    IZevoCommand* channel = nullptr;
};

TEST_F(ChannelTest, RefusesWhatCannotBeSent) {
    CmsSimulator closed;
    ASSERT_TRUE(closed.Start());
    uint16_t deadPort = closed.Port();
    closed.Stop();
    EXPECT_EQ(channel->Connect("127.0.0.1", deadPort, 1000), ZEVO_CMD_CONNECT_FAILED);

    IZXmlDocument* unsent = Message("Anything");
    EXPECT_EQ(channel->Send(1, unsent), ZEVO_CMD_NOT_CONNECTED);  // still ours
    IZXmlDocument* reply = nullptr;
    EXPECT_EQ(channel->Request(1, unsent, &reply, 100), ZEVO_CMD_NOT_CONNECTED);
    unsent->Release();

    ConnectChannel();
    IZXmlDocument* untyped = Message(nullptr);
    EXPECT_EQ(channel->Request(2, untyped, &reply, 100), ZEVO_CMD_NO_TYPE);
    untyped->Release();
    char host[64];
    EXPECT_EQ(channel->GetServer(host, sizeof host), sim.Port());
    EXPECT_STREQ(host, "127.0.0.1");
    char tiny[4];
    channel->GetServer(tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "127");
    EXPECT_EQ(channel->SetHeartbeatInterval(10), 10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(ChannelTest, RepliesAreMatchedBySequenceAndType) {
    ConnectChannel();
    Echo("Echo");
    auto answered = RequestAsync(11, "Echo", "a", 5000);
    EXPECT_EQ(answered.get(), std::make_pair(0, std::string("EchoResponse:a")));
    ASSERT_EQ(sim.RequestsOfType("Echo").size(), 1u);
    EXPECT_EQ(sim.RequestsOfType("Echo")[0].sequence, 11u);

    // Two requests in flight, answered in the opposite order.
    std::vector<SimRequest> held;
    std::mutex heldMutex;
    sim.SetHandler("Hold", [&](CmsSimulator&, const SimRequest& request) {
        std::lock_guard<std::mutex> lock(heldMutex);
        held.push_back(request);
        return std::optional<SimMessage>();
    });
    auto first = RequestAsync(21, "Hold", "one", 5000);
    auto second = RequestAsync(22, "Hold", "two", 5000);
    // The simulator records a request before its handler runs.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(heldMutex);
        return held.size() == 2;
    }));
    for (int index = 1; index >= 0; --index) {
        std::lock_guard<std::mutex> lock(heldMutex);
        SimMessage answer = CmsSimulator::MakeAnswer(held[index]);
        answer.Add("value", held[index].message.Field("value").value_or(""));
        sim.Reply(held[index], answer);
    }
    EXPECT_EQ(first.get().second, "HoldResponse:one");
    EXPECT_EQ(second.get().second, "HoldResponse:two");

    // The right sequence with a type that does not contain the request's is no reply.
    SimMessage other("Unrelated");
    other.Add("value", "x");
    sim.SetAnswer("Mismatch", other);
    auto mismatched = RequestAsync(31, "Mismatch", "", 2000);
    ASSERT_TRUE(sim.WaitForRequests("Mismatch", 1, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    clock.Advance(2000);
    EXPECT_EQ(mismatched.get().first, ZEVO_CMD_TIMEOUT);
}

TEST_F(ChannelTest, ALateReplyIsNotTakenByTheNextRequest) {
    ConnectChannel();
    std::atomic<int> calls{0};
    sim.SetHandler("Slow", [&](CmsSimulator&, const SimRequest& request) {
        if (++calls == 1) return std::optional<SimMessage>();  // the first waits for the test
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        answer.Add("value", "fresh");
        return std::optional<SimMessage>(answer);
    });
    auto late = RequestAsync(7, "Slow", "", 2000);
    ASSERT_TRUE(sim.WaitForRequests("Slow", 1, 3000));
    clock.Advance(2001);
    EXPECT_EQ(late.get().first, ZEVO_CMD_TIMEOUT);

    SimMessage stale = CmsSimulator::MakeAnswer(sim.RequestsOfType("Slow")[0]);
    stale.Add("value", "stale");
    ASSERT_TRUE(sim.Reply(sim.RequestsOfType("Slow")[0], stale));
    // Another caller with its own numbering uses the same sequence number.
    auto next = RequestAsync(7, "Slow", "", 5000);
    EXPECT_EQ(next.get(), std::make_pair(0, std::string("SlowResponse:fresh")));
}

// A handler that holds until let go and then unsubscribes itself (which must not wait for itself).
struct HeldHandler {
    static int Run(IZevoCommand* channel, int, IZXmlDocument*, void* user) {
        auto* self = static_cast<HeldHandler*>(user);
        std::unique_lock<std::mutex> lock(self->mutex);
        self->running = true;
        self->changed.notify_all();
        self->changed.wait(lock, [self] { return self->letGo; });
        lock.unlock();
        channel->Unsubscribe(self->id);
        lock.lock();
        self->running = false;
        return 1;
    }
    std::mutex mutex;
    std::condition_variable changed;
    int id = -1;
    bool running = false;
    bool letGo = false;
};

TEST_F(ChannelTest, UnsubscribeWaitsForTheRunningHandler) {
    ConnectChannel();
    HeldHandler held;
    held.id = channel->Subscribe("Notice", &HeldHandler::Run, &held);
    sim.Push(SimMessage("Notice"));
    {
        std::unique_lock<std::mutex> lock(held.mutex);
        ASSERT_TRUE(held.changed.wait_for(lock, std::chrono::seconds(10), [&] { return held.running; }));
    }
    std::atomic<bool> returned{false};
    std::thread other([&] {
        channel->Unsubscribe(held.id);
        returned = true;
    });
    // Give a faulty Unsubscribe time to return while the handler still runs.
    EXPECT_FALSE(WaitUntil([&] { return returned.load(); }, 300));
    {
        std::lock_guard<std::mutex> lock(held.mutex);
        held.letGo = true;
        held.changed.notify_all();
    }
    other.join();
    std::lock_guard<std::mutex> lock(held.mutex);
    EXPECT_FALSE(held.running);
}

// One module subscribing to a push must not take it from another that
// subscribed earlier (the disk page and any other follower of the format
// progress): every subscriber hears it, in subscription order.
struct UnsubscribingInbox {
    Inbox seen;
    IZevoCommand* channel = nullptr;
    int victim = -1;  // unsubscribed by the first message
};
int RecordAndUnsubscribe(IZevoCommand* channel, int sequence, IZXmlDocument* message, void* user) {
    auto* self = static_cast<UnsubscribingInbox*>(user);
    if (self->victim != -1) channel->Unsubscribe(self->victim);
    self->victim = -1;
    return Record(channel, sequence, message, &self->seen);
}

TEST_F(ChannelTest, PushedMessagesGoToEverySubscriberOfTheirTypeInOrder) {
    ConnectChannel();
    Inbox first, second;
    int firstId = channel->Subscribe("Notice", &Record, &first);
    channel->Subscribe("Notice", &Record, &second);
    channel->Subscribe("Muted", nullptr, nullptr);
    SimMessage notice("Notice");
    notice.Add("value", "1");
    sim.Push(notice);
    ASSERT_TRUE(WaitUntil([&] { return first.Size() == 1 && second.Size() == 1; }));
    EXPECT_EQ(first.Copy()[0], "Notice:1");
    EXPECT_EQ(second.Copy()[0], "Notice:1");

    channel->Unsubscribe(firstId);
    notice.SetField("value", "2");
    sim.Push(notice);
    ASSERT_TRUE(WaitUntil([&] { return second.Size() == 2; }));
    EXPECT_EQ(second.Copy()[1], "Notice:2");
    EXPECT_EQ(first.Size(), 1u);

    // A handler that unsubscribes a later subscriber of the same message:
    // that one is not called with it (nor after).
    UnsubscribingInbox remover;
    Inbox removed, last;
    remover.channel = channel;
    int removerId = channel->Subscribe("Cut", &RecordAndUnsubscribe, &remover);
    remover.victim = channel->Subscribe("Cut", &Record, &removed);
    channel->Subscribe("Cut", &Record, &last);
    SimMessage cut("Cut");
    cut.Add("value", "x");
    sim.Push(cut);
    ASSERT_TRUE(WaitUntil([&] { return last.Size() == 1; }));
    EXPECT_EQ(remover.seen.Size(), 1u);
    EXPECT_EQ(removed.Size(), 0u);
    channel->Unsubscribe(removerId);
    notice.SetField("value", "2b");
    sim.Push(notice);
    ASSERT_TRUE(WaitUntil([&] { return second.Size() == 3; }));

    // A subscription without a handler claims its messages; an unclaimed one
    // older than a minute is dropped before anyone subscribes. Messages come
    // in order, so a delivered notice shows that what was pushed before it
    // has arrived, and that the worker has looked at it.
    sim.Push(SimMessage("Muted"));
    SimMessage orphan("Orphan");
    orphan.Add("value", "old");
    sim.Push(orphan);
    notice.SetField("value", "3");
    sim.Push(notice);
    ASSERT_TRUE(WaitUntil([&] { return second.Size() == 4; }));
    clock.Advance(60001);
    notice.SetField("value", "4");
    sim.Push(notice);
    ASSERT_TRUE(WaitUntil([&] { return second.Size() == 5; }));
    Inbox late;
    channel->Subscribe("Orphan", &Record, &late);
    orphan.SetField("value", "new");
    sim.Push(orphan);
    ASSERT_TRUE(WaitUntil([&] { return late.Size() >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(late.Copy(), std::vector<std::string>{"Orphan:new"});

    // Connect again: every subscription is gone.
    ConnectChannel();
    sim.Push(notice);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(second.Size(), 5u);
}

TEST_F(ChannelTest, HeartbeatFollowsTheInterval) {
    counters.heartParser = parser;
    ConnectChannel();
    channel->SetHeartbeatInterval(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    clock.Advance(9000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(counters.heartbeats, 0);
    for (int beat = 1; beat <= 3; ++beat) {
        clock.Advance(beat == 1 ? 1001 : 10001);
        ASSERT_TRUE(WaitUntil([&] { return counters.heartbeats == beat; })) << beat;
        // The heartbeat's traffic keeps the link alive.
        ASSERT_TRUE(sim.WaitForRequests("CuHeart", static_cast<size_t>(beat), 3000)) << beat;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(counters.heartbeats, beat);
    }
    EXPECT_EQ(counters.linkLost, 0);
}

TEST_F(ChannelTest, ALostLinkIsNoticedAndConnectedAgain) {
    ConnectChannel();
    Echo("Echo");
    sim.DropConnections();
    ASSERT_TRUE(AdvanceUntil(10001, [&] { return counters.reconnects == 1; }));
    EXPECT_EQ(counters.linkLost, 1);
    EXPECT_TRUE(sim.WaitForAccepted(2, 3000));
    auto answered = RequestAsync(5, "Echo", "again", 5000);
    EXPECT_EQ(answered.get().second, "EchoResponse:again");

    // A rejected reconnection leaves no stream until the next check.
    counters.acceptReconnect = 0;
    sim.DropConnections();
    ASSERT_TRUE(AdvanceUntil(10001, [&] { return counters.reconnects == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return sim.OpenConnections() == 0; }));
    IZXmlDocument* message = Message("Echo");
    EXPECT_EQ(channel->Send(6, message), ZEVO_CMD_NOT_CONNECTED);
    message->Release();
    counters.acceptReconnect = 1;
    // The worker notes the time of a check only once the check (and the rejected
    // stream's drop) is over, so a single step may fall inside the last check.
    ASSERT_TRUE(AdvanceUntil(10001, [&] { return counters.reconnects == 3; }));
    EXPECT_TRUE(sim.WaitForAccepted(4, 3000));
    EXPECT_EQ(RequestAsync(8, "Echo", "third", 5000).get().second, "EchoResponse:third");
}

TEST_F(ChannelTest, ALinkSilentForThreeHeartbeatsIsDeclaredLost) {
    ConnectChannel();
    channel->SetHeartbeatInterval(10);
    // Each step is one liveness check and one heartbeat; the heartbeat shows
    // that the check has run.
    for (int beat = 1; beat <= 2; ++beat) {
        clock.Advance(10001);
        ASSERT_TRUE(WaitUntil([&] { return counters.heartbeats == beat; })) << beat;
        EXPECT_EQ(counters.linkLost, 0) << "silent for " << beat * 10 << " s";
    }
    clock.Advance(10001);
    ASSERT_TRUE(WaitUntil([&] { return counters.reconnects == 1; }));
    EXPECT_EQ(counters.linkLost, 1);
    EXPECT_TRUE(sim.WaitForAccepted(2, 3000));
}

}  // namespace
