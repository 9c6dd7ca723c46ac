/*
 * Runs a CQueryDevice over real UDP sockets: a search goes out to a multicast group, where a
 * receiver captures it, and the test then sends answers to the object's local port. A matching
 * answer repeats the tag and regno of the latest request, so a test captures a request before it
 * builds one. Answers arrive through a callback in a mutex-guarded list, which the test thread
 * polls. The simulated clock fixes the number in the tag, while waiting uses real time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MulticastPeer.h"
#include "NamespaceEnvironment.h"
#include "StrayDatagramSender.h"
#include "device/search/CQueryDevice.h"
#include "device/search/ZSearchPacket.h"
#include "platform/SimulatedClock.h"

namespace {

// Every test of this program runs in a network namespace of its own.
const auto* const g_namespace = ::testing::AddGlobalTestEnvironment(new NamespaceEnvironment);

const char kGroup[] = "239.255.20.1";
constexpr int kGroupPort = 42001;
constexpr int kLocalPort = 42002;

// One delivered answer. A header-only answer comes with a null payload; hasPayload keeps that
// fact, and length then holds the error code instead of a byte count.
struct Reply {
    std::string source;
    int msgId;
    bool hasPayload;
    std::string payload;
    int length;
};

struct Replies {
    std::mutex mutex;
    std::vector<Reply> list;

    // The user pointer leads back to the Replies object given to SetCallback. The payload is
    // copied within the call, and length counts bytes only when payload is not null.
    static void Callback(const char* source, int msgId, const void* payload, int length, void* user) {
        auto* self = static_cast<Replies*>(user);
        Reply reply{source, msgId, payload != nullptr, "", length};
        if (payload != nullptr) reply.payload.assign(static_cast<const char*>(payload), static_cast<size_t>(length));
        std::lock_guard<std::mutex> lock(self->mutex);
        self->list.push_back(reply);
    }
    std::vector<Reply> Get() {
        std::lock_guard<std::mutex> lock(mutex);
        return list;
    }
};

// Polls every millisecond on the real clock. The condition is tested before the deadline, so one
// that already holds succeeds whatever the timeout.
template <class Condition>
bool WaitFor(Condition condition, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Builds the datagram a device would send back. A length of -1 keeps the field the encoder wrote;
// another value overwrites it and leaves the payload as it is.
std::string Answer(const std::string& source, const std::string& destination, int32_t regno, int32_t err,
                   const std::string& payload, int32_t length = -1) {
    ZSearchPacket header{};
    std::strncpy(header.source, source.c_str(), sizeof header.source - 1);
    std::strncpy(header.destination, destination.c_str(), sizeof header.destination - 1);
    header.msgId = 0x201;
    header.regno = regno;
    header.err = err;
    std::vector<uint8_t> bytes = EncodeSearchPacket(header, payload.data(), static_cast<int>(payload.size()));
    if (length != -1) {  // a length field that does not match what follows
        // The length is the last field of the header, at offset 148, low byte first: 60000 is
        // 0xEA60 and is written as 60 EA 00 00.
        for (int i = 0; i < 4; ++i) bytes[148 + i] = static_cast<uint8_t>(static_cast<uint32_t>(length) >> (8 * i));
    }
    return std::string(bytes.begin(), bytes.end());
}

// GoogleTest builds a new fixture for each test, so clock, object and replies start afresh.
// TearDown runs before the members are destroyed, so the object is released while m_clock and
// m_replies still exist.
class QueryDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_query = new CQueryDevice(m_clock);
        m_query->SetCallback(&Replies::Callback, &m_replies);
    }
    void TearDown() override { m_query->Release(); }

    // Opens, sends a search through the group and returns the request as socat received it.
    SearchPacket SearchAndCapture(std::string& raw) {
        // The receiver has to be in the group before Send, because UDP keeps nothing for one that
        // joins later.
        MulticastReceiver group;
        std::string error;
        // The ASSERT macros need a void function, so failures here are only recorded and the
        // caller goes on; a caller that must stop has to ask HasFailure.
        EXPECT_TRUE(group.Start(kGroup, kGroupPort, error)) << error;
        EXPECT_EQ(m_query->Open(kLocalPort, kGroup, kGroupPort), 1);
        EXPECT_EQ(m_query->Send("device-7", "admin", "x", 0x101, nullptr, 0, 3), 0);
        SearchPacket packet;
        EXPECT_TRUE(group.Receive(raw, kSearchHeaderSize));
        size_t consumed = 0;
        EXPECT_EQ(ParseSearchPacket(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), packet, consumed),
                  SearchParse::kPacket);
        return packet;
    }
    // Plays the device's part over loopback. Inside the fixture this name hides the struct Reply,
    // which is why the tests write ::Reply.
    void Reply(const std::string& datagram) {
        std::string error;
        ASSERT_TRUE(SendDatagram("127.0.0.1", kLocalPort, datagram, error)) << error;
    }

    SimulatedClock m_clock{123456};
    CQueryDevice* m_query = nullptr;
    Replies m_replies;
};

TEST_F(QueryDeviceTest, SendNeedsAnOpenObject) {
    // Open returns 1 for success and 0 for failure, while Send returns 0 for success and -1 for
    // failure.
    EXPECT_EQ(m_query->Send("device-7", nullptr, nullptr, 1, nullptr, 0, 0), -1);
    ASSERT_EQ(m_query->Open(kLocalPort, kGroup, kGroupPort), 1);
    std::vector<char> tooLarge(kMaxSearchPayload + 1, 'x');
    EXPECT_EQ(m_query->Send("device-7", nullptr, nullptr, 1, tooLarge.data(), static_cast<int>(tooLarge.size()), 0),
              -1);
    m_query->Close();
    EXPECT_EQ(m_query->Send("device-7", nullptr, nullptr, 1, nullptr, 0, 0), -1);
    EXPECT_EQ(m_query->Open(kLocalPort, "not-a-group", kGroupPort), 0);
}

TEST_F(QueryDeviceTest, TheRequestReachesTheGroupWithOurTagAndPort) {
    std::string raw;
    const SearchPacket request = SearchAndCapture(raw);
    EXPECT_EQ(request.source, "Tav_CU_123456");
    EXPECT_EQ(request.destination, "device-7");
    EXPECT_EQ(request.msgId, 0x101);
    EXPECT_GT(request.regno, 0);
    EXPECT_EQ(request.args, 3);
    EXPECT_EQ(request.port, kLocalPort);
    EXPECT_EQ(request.err, 0);
    EXPECT_EQ(request.text1, "admin");
    EXPECT_EQ(request.text2, "x");
    EXPECT_EQ(request.length, 0);
}

TEST_F(QueryDeviceTest, AnswersOfTwoDevicesAreBothDelivered) {
    std::string raw;
    const SearchPacket request = SearchAndCapture(raw);
    Reply(Answer("camera-A", request.source, request.regno, 0, "<info>A</info>"));
    Reply(Answer("camera-B", request.source, request.regno, 0, "<info>B</info>"));
    ASSERT_TRUE(WaitFor([&] { return m_replies.Get().size() == 2; }));
    const std::vector<::Reply> replies = m_replies.Get();
    EXPECT_EQ(replies[0].source, "camera-A");
    EXPECT_EQ(replies[0].payload, "<info>A</info>");
    EXPECT_EQ(replies[0].length, 14);
    EXPECT_EQ(replies[1].source, "camera-B");
    EXPECT_EQ(replies[1].msgId, 0x201);
    // An answer is counted once its callback has returned.
    EXPECT_TRUE(WaitFor([&] { return m_query->MatchCount() == 2; })) << m_query->MatchCount();
}

TEST_F(QueryDeviceTest, AHeaderOnlyAnswerCarriesItsErrorCodeAsTheLength) {
    std::string raw;
    const SearchPacket request = SearchAndCapture(raw);
    Reply(Answer("camera-A", request.source, request.regno, 7, ""));
    ASSERT_TRUE(WaitFor([&] { return m_replies.Get().size() == 1; }));
    const ::Reply reply = m_replies.Get()[0];
    EXPECT_FALSE(reply.hasPayload);
    EXPECT_EQ(reply.length, 7);
    // The error answer reaches the callback but does not count as a match.
    EXPECT_EQ(m_query->MatchCount(), 0);
}

TEST_F(QueryDeviceTest, ForeignMalformedAndTruncatedPacketsAreDropped) {
    std::string raw;
    const SearchPacket first = SearchAndCapture(raw);
    // A second search: answers to the first one are stale now.
    m_clock.Advance(1000);
    // After this second Send the tag shows the advanced clock: 123456 + 1000 gives 124456.
    ASSERT_EQ(m_query->Send("device-7", nullptr, nullptr, 0x101, nullptr, 0, 0), 0);
    const std::string tag = m_query->RequestTag();
    ASSERT_EQ(tag, "Tav_CU_124456");
    // The second request is not captured, so its regno is derived: it is one above the first.
    const int32_t regno = first.regno + 1;

    // This answer has the current regno and the old tag, so the tag alone must reject it.
    Reply(Answer("stale", first.source, regno, 0, "old tag"));
    Reply(Answer("foreign", "Tav_CU_1", regno, 7, ""));
    Reply(Answer("wrong-regno", tag, regno + 100, 0, "payload"));
    // This length exceeds what one datagram can hold. The 60000 below is a possible length, but
    // only 3 bytes follow it, and the next datagram must not be taken as the rest.
    Reply(Answer("huge", tag, regno, 0, "abc", 0x7FFFFFF0));
    Reply(raw.substr(0, 40));  // a piece of a header
    // Announces more payload than its datagram carries.
    Reply(Answer("truncated", tag, regno, 0, "abc", 60000));
    // Each bad datagram goes alone: the right answer after them arrives, once.
    Reply(Answer("camera-A", tag, regno, 0, "fine"));
    // camera-A was sent last, so an earlier packet that got through would already be in the list
    // and make the count exceed one.
    ASSERT_TRUE(WaitFor([&] { return !m_replies.Get().empty(); }));
    const std::vector<::Reply> replies = m_replies.Get();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].source, "camera-A");
    EXPECT_EQ(replies[0].payload, "fine");
}

TEST_F(QueryDeviceTest, StrayDatagramsCostNoAnswer) {
    std::string raw;
    const SearchPacket request = SearchAndCapture(raw);
    StrayDatagramSender stray;
    std::string error;
    ASSERT_TRUE(stray.Start(kLocalPort, 40, 10, error)) << error;
    constexpr int kDevices = 40;
    for (int i = 0; i < kDevices; ++i) {
        // At least one stray datagram lies between two answers.
        const int before = stray.Sent();
        ASSERT_TRUE(WaitFor([&] { return stray.Sent() > before; }));
        Reply(Answer("camera-" + std::to_string(i), request.source, request.regno, 0, "<info>" + std::to_string(i)));
    }
    // The wait accepts more than kDevices so that a surplus answer fails at the exact count below
    // instead of running into the timeout.
    ASSERT_TRUE(WaitFor([&] { return m_replies.Get().size() >= static_cast<size_t>(kDevices); }))
        << m_replies.Get().size() << " answers of " << kDevices;
    stray.Stop();
    const std::vector<::Reply> replies = m_replies.Get();
    ASSERT_EQ(replies.size(), static_cast<size_t>(kDevices));
    for (int i = 0; i < kDevices; ++i) {
        EXPECT_EQ(replies[static_cast<size_t>(i)].source, "camera-" + std::to_string(i));
        EXPECT_EQ(replies[static_cast<size_t>(i)].payload, "<info>" + std::to_string(i));
    }
    EXPECT_TRUE(WaitFor([&] { return m_query->MatchCount() == kDevices; })) << m_query->MatchCount();
}

TEST_F(QueryDeviceTest, NoCallbackAfterClose) {
    std::string raw;
    const SearchPacket request = SearchAndCapture(raw);
    m_query->Close();
    m_query->SetCallback(&Replies::Callback, &m_replies);
    std::string error;
    // Nothing listens now: the datagram goes nowhere.
    ASSERT_TRUE(SendDatagram("127.0.0.1", kLocalPort, Answer("late", request.source, request.regno, 0, "x"), error));
    EXPECT_TRUE(m_replies.Get().empty());
    EXPECT_EQ(m_query->Open(kLocalPort, kGroup, kGroupPort), 1) << "the port is free again";
}

TEST_F(QueryDeviceTest, CloseFreesThePortAfterTheStreamHasRun) {
    // Each round the object opens, sends, receives and delivers before it is
    // closed; the next Open binds the same port without address reuse at once.
    // The longest Close is recorded for the report (its bound is one polling
    // period plus 200 ms by construction; a timed check would fail under load).
    std::chrono::steady_clock::duration longestClose{};
    for (int round = 0; round < 20; ++round) {
        std::string raw;
        const SearchPacket request = SearchAndCapture(raw);
        ASSERT_FALSE(HasFailure()) << "round " << round;
        Reply(Answer("camera", request.source, request.regno, 0, std::to_string(round)));
        // The list is not cleared between rounds, so round 0 waits for 1 answer and round 19 for
        // 20. The callback is registered only in SetUp, so it has to survive Close.
        ASSERT_TRUE(WaitFor([&] { return m_replies.Get().size() == static_cast<size_t>(round) + 1; }))
            << "round " << round;
        const auto closing = std::chrono::steady_clock::now();
        m_query->Close();
        longestClose = std::max(longestClose, std::chrono::steady_clock::now() - closing);
    }
    EXPECT_EQ(m_replies.Get().back().payload, "19");
    RecordProperty("longest_close_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(longestClose).count()));
}

TEST(QueryDeviceFactory, CreatesAClosedObject) {
    IQueryDevice* query = CreateQueryDev();
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->Send("d", nullptr, nullptr, 1, nullptr, 0, 0), -1);
    // A new object holds one reference. AddRef returns the count after adding, but Release returns
    // the count before dropping: 2, then 1 for the call that gives up the last reference.
    EXPECT_EQ(query->AddRef(), 2);
    EXPECT_EQ(query->Release(), 2);
    EXPECT_EQ(query->Release(), 1);
}

}  // namespace
