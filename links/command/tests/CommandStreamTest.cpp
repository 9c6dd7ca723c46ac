/*
 * Runs CCommandStream over a loopback TCP connection, with the test playing the peer on the raw
 * server socket. Bytes written there are read on the stream's own thread, framed, parsed and
 * handed to a TestSink, from which the tests take them; in the other direction QueueSend's output
 * is read back from the socket and decoded. Since the two sides run concurrently, the tests poll
 * for results rather than expect them at once. A dropped peer is recognised by the closed stream
 * and by the log line giving its name and the byte offset of the bad frame.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command/CCommandStream.h"
#include "common/LogWrite.h"
#include "net/tests/LoopbackPair.h"
#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "xml/IZXmlParser.h"

namespace {
// Keeps what a stream hands over, in order.
class TestSink : public ICommandMessageSink {
public:
    // Called on the stream's thread while the test polls Count, hence the lock. The entry is moved
    // in, so the sink owns the document until Take hands it on.
    void OnMessage(CommandMessageEntry entry) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.size();
    }
    // The oldest entry; one without a document when there is none.
    CommandMessageEntry Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.empty()) return {};
        CommandMessageEntry entry = std::move(m_entries.front());
        m_entries.pop_front();
        return entry;
    }

private:
    std::mutex m_mutex;
    std::deque<CommandMessageEntry> m_entries;
};

// The length in the header is given separately from the body, so a frame can claim more than it
// carries: Frame(2, "<x/>", 100) announces 100 bytes and sends 4.
std::string Frame(uint32_t sequence, const std::string& body, uint32_t length) {
    std::string frame(kCommandFrameHeaderSize, '\0');
    EncodeCommandFrameHeader(reinterpret_cast<uint8_t*>(&frame[0]), sequence, length);
    return frame + body;
}
std::string Frame(uint32_t sequence, const std::string& body) {
    return Frame(sequence, body, static_cast<uint32_t>(body.size()));
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// A message document whose body is exactly `size` bytes.
std::string MessageOfSize(const char* type, size_t size) {
    // For type "Exact" and size 1024 the head takes 25 bytes and the tail 14, which leaves 985 for
    // the filler. size must be at least head plus tail, or the unsigned subtraction wraps.
    const std::string head = std::string("<message type=\"") + type + "\"><d>";
    const std::string tail = "</d></message>";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// Returns an empty string when the log file does not exist, so a search in it then fails like any
// other miss.
std::string ReadLog() {
    std::ifstream in(LogFilePath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CommandStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string base = std::string(ZEVO_ARTIFACT_DIR) + "/CommandStreamTest/";
        std::filesystem::create_directories(base + "log");
        LogSetBaseDir(base);
        LogSetModuleName(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Lines left by an earlier run, or by an earlier case of the same test, must not satisfy a
        // search in the log.
        std::filesystem::remove(LogFilePath());

        m_transport.Open();
        m_net = m_transport.net;
        m_dispatcher = m_transport.dispatcher;
        m_pair = m_transport.pair;
        m_parser.reset(ZevoCreateParser());
        const int noDelay = 1;
        // Without this the kernel may hold back a small second piece until the first is
        // acknowledged, which would slow the tests that split their bytes.
        setsockopt(m_pair.server, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        m_stream = new CCommandStream(m_pair.client, m_net, m_dispatcher, &m_sink);
        ASSERT_FALSE(m_stream->IsClosed());
        ASSERT_EQ(m_dispatcher->AddStream(m_stream), 0);
    }
    void TearDown() override {
        // The sink is detached before the stream is closed, so nothing more arrives while the
        // leftovers are emptied below. They must go because m_sink outlives m_parser and is used
        // again when a test calls TearDown and SetUp itself.
        m_stream->SetSink(nullptr);
        m_transport.Close(m_stream);
        while (m_sink.Count() > 0) m_sink.Take();
    }

    size_t ReceivedCount() { return m_sink.Count(); }
    // Takes the oldest received message, waiting for it.
    CommandMessageEntry TakeNext(int timeoutMs = 10000) {
        // A time-out is recorded but does not stop the test: Take then returns an entry without a
        // document, which TypeOf turns into "(none)".
        EXPECT_TRUE(WaitUntil([&] { return ReceivedCount() > 0; }, timeoutMs));
        return m_sink.Take();
    }
    // The type as the stream read it on arrival, checked against the document.
    std::string TypeOf(const CommandMessageEntry& entry) {
        if (entry.document == nullptr) return "(none)";
        IZXmlElement* root = entry.document->FirstChildElement("message");
        const char* type = root ? root->GetAttribute("type") : nullptr;
        // A root without a type attribute must have given an empty entry type.
        EXPECT_EQ(entry.type, type ? type : "");
        return type ? type : "(no type)";
    }
    std::string PrintOf(IZXmlDocument* document) {
        // The first Print has no buffer and gives the size; the second fills a string of that
        // size.
        std::string text(static_cast<size_t>(document->Print(nullptr, 0)), '\0');
        document->Print(&text[0], static_cast<int>(text.size()));
        return text;
    }
    ZXmlPtr<IZXmlDocument> Parse(const std::string& text) {
        ZXmlPtr<IZXmlDocument> document(m_parser->CreateDocument());
        EXPECT_EQ(document->Parse(text.c_str()), 0);
        return document;
    }
    // The stream has dropped the peer: closed, and the log names the peer and the offset.
    void ExpectDropped(const std::string& offsetText) {
        // Polled because the stream judges the bytes on its own thread, some time after SendAll
        // has returned.
        EXPECT_TRUE(WaitUntil([&] { return m_stream->IsActive(ZEVO_DIR_RECEIVE, 60000) == 0; }));
        EXPECT_TRUE(m_stream->IsClosed());
        const std::string log = ReadLog();
        EXPECT_NE(log.find(m_stream->PeerName()), std::string::npos) << log;
        EXPECT_NE(log.find("at byte " + offsetText), std::string::npos) << log;
        // The port is picked at run time, so the check stops at the colon.
        EXPECT_NE(m_stream->PeerName().find("127.0.0.1:"), std::string::npos);
    }

    // Declared first and therefore destroyed last, since the stream is given its address.
    TestSink m_sink;
    LoopbackTransport m_transport;
    IZevoNet* m_net = nullptr;
    IZevoDispatchStream* m_dispatcher = nullptr;
    ZXmlPtr<IZXmlParser> m_parser;
    // Created in SetUp and given up through m_transport.Close; the fixture does not delete it.
    CCommandStream* m_stream = nullptr;
    // A copy of m_transport.pair, so a change to one does not show in the other.
    LoopbackPair m_pair;
};

TEST_F(CommandStreamTest, FramesSplitAtEveryByteBoundaryArriveWholeAndInOrder) {
    // Two frames of 16 + 19 bytes. All 71 cuts, from 0 to 70, use the same connection, so a byte
    // lost or left over in one round would upset the next.
    const std::string bytes = Frame(1, "<message type=\"A\"/>") + Frame(2, "<message type=\"B\"/>");
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        ASSERT_TRUE(SendAll(m_pair.server, bytes.data(), cut));
        // Gives the stream a chance to read the first piece by itself. The expected result is the
        // same if both pieces are read together.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(SendAll(m_pair.server, bytes.data() + cut, bytes.size() - cut));
        const CommandMessageEntry first = TakeNext();
        const CommandMessageEntry second = TakeNext();
        ASSERT_EQ(TypeOf(first), "A") << "cut at " << cut;
        EXPECT_EQ(first.sequence, 1u);
        ASSERT_EQ(TypeOf(second), "B") << "cut at " << cut;
        EXPECT_EQ(second.sequence, 2u);
    }
}

TEST_F(CommandStreamTest, TwoFramesInOneReadAndBodiesAtTheBufferSize) {
    const std::string exact = MessageOfSize("Exact", 1024);
    const std::string bytes = Frame(7, exact) + Frame(8, "<message type=\"Short\"/>");
    ASSERT_TRUE(SendAll(m_pair.server, bytes.data(), bytes.size()));
    const CommandMessageEntry first = TakeNext();
    const CommandMessageEntry second = TakeNext();
    EXPECT_EQ(TypeOf(first), "Exact");
    EXPECT_EQ(first.sequence, 7u);
    EXPECT_EQ(TypeOf(second), "Short");
    // Both sides are printed by the same code, so differences in layout between the source text
    // and the printed form do not matter.
    EXPECT_EQ(PrintOf(first.document.get()), PrintOf(Parse(exact).get()));
}

TEST_F(CommandStreamTest, ADocumentOf5000BytesGoesOutInOneFrame) {
    // Grow the text until the printed document is exactly 5000 bytes.
    size_t filler = 4000;
    std::string text;
    // Each round corrects the filler by what the printed size is off. If printing added nothing,
    // 4000 would print as 4037, the filler would become 4963 and the second round would hit 5000.
    // A size above 5000 also works, as the wrapped unsigned difference makes the filler smaller.
    for (int round = 0; round < 3; ++round) {
        text = "<message type=\"Big\"><d>" + std::string(filler, 'y') + "</d></message>";
        filler += 5000 - static_cast<size_t>(Parse(text)->Print(nullptr, 0));
    }
    ZXmlPtr<IZXmlDocument> document = Parse(text);
    // Printed now because QueueSend takes the document over, and the sent body is compared with
    // this text.
    const std::string printed = PrintOf(document.get());
    ASSERT_EQ(printed.size(), 5000u);
    m_stream->QueueSend(42, std::move(document));

    uint8_t header[kCommandFrameHeaderSize];
    ASSERT_TRUE(ReceiveExactly(m_pair.server, header, sizeof header));
    const CommandFrameHeader decoded = DecodeCommandFrameHeader(header);
    EXPECT_EQ(decoded.magic, kCommandFrameMagic);
    EXPECT_EQ(decoded.sequence, 42u);
    EXPECT_EQ(decoded.length, 5000u);
    EXPECT_EQ(decoded.reserved, 0u);
    std::string body(5000, '\0');
    ASSERT_TRUE(ReceiveExactly(m_pair.server, &body[0], body.size()));
    EXPECT_EQ(body, printed);
}

TEST_F(CommandStreamTest, ABodyOfExactly16MiBIsAccepted) {
    const std::string largest = MessageOfSize("Largest", kCommandFrameMaxBody);
    const std::string bytes = Frame(3, largest);
    // Sent from a second thread, as a body this large does not fit in the socket buffers and the
    // send finishes only as the stream reads. The join comes before `bytes` goes out of scope.
    std::thread peer([&] { EXPECT_TRUE(SendAll(m_pair.server, bytes.data(), bytes.size())); });
    const CommandMessageEntry entry = TakeNext(60000);  // 16 MiB through a busy machine
    peer.join();
    EXPECT_EQ(TypeOf(entry), "Largest");
    EXPECT_FALSE(m_stream->IsClosed());
}

TEST_F(CommandStreamTest, OneByteMoreThan16MiBDropsThePeer) {
    // The second frame claims one byte too many but carries only four, so the drop has to follow
    // from the header without waiting for the body. It starts at byte 36: 16 for the header and 20
    // for the first body.
    const std::string bytes = Frame(1, "<message type=\"Ok\"/>") + Frame(2, "<x/>", kCommandFrameMaxBody + 1);
    ASSERT_TRUE(SendAll(m_pair.server, bytes.data(), bytes.size()));
    EXPECT_EQ(TypeOf(TakeNext()), "Ok");
    ExpectDropped("36");
}

TEST_F(CommandStreamTest, BadHeadersAndBodiesDropThePeer) {
    // The first two cases fail in the header. The others are framed correctly and fail in the
    // body; the nested one is well-formed, so it is its depth that is refused. The explicit 24
    // keeps the text after the zero byte, where a plain literal would end.
    const struct {
        const char* name;
        std::string secondFrame;
    } cases[] = {
        {"bad magic", "TAV-" + Frame(2, "<message type=\"B\"/>").substr(4)},
        {"length 0", Frame(2, "", 0)},
        {"not XML", Frame(2, "<message type=\"B\">")},
        {"nested 40,000 levels deep",
         Frame(2, "<message type=\"B\">" + Repeat("<a>", 40000) + Repeat("</a>", 40000) + "</message>")},
        {"zero byte inside", Frame(2, std::string("<message type=\"B\"/>\0<x/>", 24))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A dropped stream takes no more input, so each case gets a new connection, stream and log
        // file.
        TearDown();
        SetUp();
        const std::string bytes = Frame(1, "<message type=\"Ok\"/>") + c.secondFrame;
        ASSERT_TRUE(SendAll(m_pair.server, bytes.data(), bytes.size()));
        EXPECT_EQ(TypeOf(TakeNext()), "Ok");
        ExpectDropped("36");
        EXPECT_EQ(ReceivedCount(), 0u);
    }
}

TEST_F(CommandStreamTest, TrailingZeroBytesInTheBodyAreAccepted) {
    // 24 characters of XML and two zero bytes, all counted in the frame length. Unlike the zero
    // byte in the test above, no text follows these.
    const std::string bytes = Frame(5, std::string("<message type=\"Padded\"/>\0\0", 26));
    ASSERT_TRUE(SendAll(m_pair.server, bytes.data(), bytes.size()));
    EXPECT_EQ(TypeOf(TakeNext()), "Padded");
}

TEST_F(CommandStreamTest, APeerThatClosesMidFrameDeliversNothing) {
    const std::string bytes = Frame(1, "<message type=\"Cut\"/>");
    // The header arrives whole and announces 21 bytes, of which 16 follow.
    ASSERT_TRUE(SendAll(m_pair.server, bytes.data(), bytes.size() - 5));
    CloseQuietly(m_transport.pair.server);
    EXPECT_TRUE(WaitUntil([&] { return m_stream->IsActive(ZEVO_DIR_RECEIVE, 60000) == 0; }));
    // That nothing arrives cannot be waited for, so a wrong delivery gets a moment to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReceivedCount(), 0u);
}

TEST_F(CommandStreamTest, APeerThatStopsReadingLosesNothingWhenItResumes) {
    constexpr int kMessages = 200;
    for (int i = 1; i <= kMessages; ++i) {
        // The type is the message's number, so the body can be matched to its sequence number on
        // the other side.
        m_stream->QueueSend(static_cast<uint32_t>(i), Parse(MessageOfSize(std::to_string(i).c_str(), 20000)));
    }
    // 4 MB queued, more than the socket buffers and the 512 KiB ring take:
    // with the peer not reading, sending stalls with messages still queued.
    size_t queued = 0;
    // Sending counts as stalled when two looks at least 100 ms apart find the same queue length.
    // An empty queue would pass here too, which is why the count is checked afterwards.
    ASSERT_TRUE(WaitUntil([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const size_t now = m_stream->QueuedSendCount();
        const bool stalled = now == queued;
        queued = now;
        return stalled;
    }));
    EXPECT_GT(queued, 0u);
    // Sequence and type must both equal i, so a lost, doubled or reordered message fails at the
    // first one out of place.
    for (int i = 1; i <= kMessages; ++i) {
        uint8_t header[kCommandFrameHeaderSize];
        ASSERT_TRUE(ReceiveExactly(m_pair.server, header, sizeof header));
        const CommandFrameHeader decoded = DecodeCommandFrameHeader(header);
        ASSERT_EQ(decoded.magic, kCommandFrameMagic);
        ASSERT_EQ(decoded.sequence, static_cast<uint32_t>(i));
        std::string body(decoded.length, '\0');
        ASSERT_TRUE(ReceiveExactly(m_pair.server, &body[0], body.size()));
        ASSERT_NE(body.find("type=\"" + std::to_string(i) + "\""), std::string::npos);
    }
}

TEST_F(CommandStreamTest, ADroppedPeerLeavesTheOtherStreamsOfTheDispatcherAlone) {
    LoopbackTransport other;
    other.Open();
    TestSink healthySink;
    auto* healthy = new CCommandStream(other.pair.client, other.net, other.dispatcher, &healthySink);
    // Without a shared dispatcher the test would prove nothing about one stream's failure
    // affecting another.
    ASSERT_EQ(other.dispatcher, m_dispatcher);  // one dispatcher drives both
    ASSERT_EQ(other.dispatcher->AddStream(healthy), 0);

    // The bad frame is the first on this connection, so the log must name byte 0.
    const std::string bad = "xxxx" + Frame(1, "<message type=\"A\"/>").substr(4);
    ASSERT_TRUE(SendAll(m_pair.server, bad.data(), bad.size()));
    ExpectDropped("0");

    const std::string good = Frame(2, "<message type=\"StillHere\"/>");
    ASSERT_TRUE(SendAll(other.pair.server, good.data(), good.size()));
    ASSERT_TRUE(WaitUntil([&] { return healthySink.Count() > 0; }));
    EXPECT_EQ(TypeOf(healthySink.Take()), "StillHere");
    EXPECT_FALSE(healthy->IsClosed());
    // Closed here because TearDown handles m_stream only, and while healthySink still exists.
    other.Close(healthy);
}

TEST_F(CommandStreamTest, AFrameThatNeverCompletesIsDroppedAfterTheTimeOutThoughBytesKeepComing) {
    LoopbackTransport other;
    other.Open();
    // The frame time-out runs on this clock, so 90 seconds pass in two steps, while the waits
    // below use real time.
    SimulatedClock clock(1000);
    TestSink sink;
    auto* stream = new CCommandStream(other.pair.client, other.net, other.dispatcher, &sink, clock);
    ASSERT_EQ(other.dispatcher->AddStream(stream), 0);
    const std::string first = Frame(1, "<message type=\"A\"/>");
    ASSERT_TRUE(SendAll(other.pair.server, first.data(), first.size()));
    // The first frame has to be finished before the stalled one starts, so that the time measured
    // belongs to the second alone.
    ASSERT_TRUE(WaitUntil([&] { return sink.Count() == 1; }));

    // A body of 100,000 bytes of which a little comes now and then, forever.
    constexpr uint32_t kTimeOutMs = 90000;
    const std::string stalled = Frame(2, std::string(600, 'x'), 100000);
    // Every byte sent is read before the clock moves on (a busy machine can
    // keep the stream's thread from reading for longer than any fixed pause).
    const auto send = [&](const std::string& bytes) {
        ASSERT_TRUE(SendAll(other.pair.server, bytes.data(), bytes.size()));
        ASSERT_TRUE(WaitUntil([&] {
            int unread = 0;
            return ioctl(other.pair.client, FIONREAD, &unread) == 0 && unread == 0;
        }));
        // An empty socket buffer shows that the bytes were read, not that the stream has finished
        // with them.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // and counted
    };
    send(stalled);
    clock.Advance(kTimeOutMs - 10000);
    send(std::string(100, 'x'));
    // 80,000 ms have passed since the frame began.
    EXPECT_EQ(stream->IsActive(ZEVO_DIR_RECEIVE, kTimeOutMs), 1) << "within the time-out";
    clock.Advance(10000);
    send(std::string(100, 'x'));
    // Now 90,000 ms have passed since the frame began, though its latest bytes have only just
    // come: the limit counts from the start of the frame, and new bytes do not extend it.
    EXPECT_EQ(stream->IsActive(ZEVO_DIR_RECEIVE, kTimeOutMs), 0) << "a frame incomplete for the whole time-out";
    EXPECT_TRUE(stream->IsClosed());
    const std::string log = ReadLog();
    // The frame starts at byte 35, after the first one, and 816 of its 100016 bytes have come: the
    // header and pieces of 600, 100 and 100.
    const std::string expected = "command stream " + stream->PeerName() + ": the frame at byte " +
                                 std::to_string(first.size()) + " is incomplete after 90000 ms (" +
                                 std::to_string(kCommandFrameHeaderSize + 800) + " bytes of " +
                                 std::to_string(kCommandFrameHeaderSize + 100000) + " received)";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_EQ(sink.Count(), 1u);
    other.Close(stream);
}

}  // namespace
