/*
 * Tests the multicast and TCP data streams at two levels. The step tests drive a
 * CZMulticastIOStream by hand through RunCycle, with RingStub below it as the socket stream and
 * OwnerStub above it as queue and receiver, so neither sockets nor threads take part. The other
 * tests open real sockets and let the dispatcher do the work, so they wait for results with
 * WaitUntil or a blocking peer instead of counting steps. The time-out test swaps in a transport
 * factory whose TCP streams read a simulated clock.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MulticastPeer.h"
#include "NamespaceEnvironment.h"
#include "net/CZMulticastData.h"
#include "net/CZMulticastIOStream.h"
#include "net/CZNetStream.h"
#include "net/CZevoNet.h"
#include "net/CZevoTcpStream.h"
#include "net/IDataStreamOwner.h"
#include "net/ZevoDataStream.h"
#include "net/tests/LoopbackPair.h"
#include "platform/SimulatedClock.h"

namespace {

// Every test of this program runs in a network namespace of its own.
const auto* const g_namespace = ::testing::AddGlobalTestEnvironment(new NamespaceEnvironment);

// A different seed shifts the pattern, so two buffers in one test differ and a mix-up between them
// shows in the comparison.
std::string Pattern(size_t count, size_t seed = 0) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(PatternByte(i + seed));
    return bytes;
}

// A socket stream stand-in for stepping a higher stream by hand: its receive
// ring is a string, and its send ring takes at most `writeLimit` bytes a call.
class RingStub : public IZevoStream {
public:
    std::string receiveRing;
    std::string sent;
    int writeLimit = 1 << 30;
    int writeCalls = 0;

    int32_t AddRef() override { return ++m_refs; }
    // Returns the count from before the decrement and deletes nothing: the tests keep the stub on
    // the stack, so it must outlive the stream built on it.
    int32_t Release() override {
        const int32_t before = m_refs--;
        return before;
    }
    int Attach(intptr_t) override { return 0; }
    int Detach() override { return 0; }
    void SetOwner(IZevoDispatchStream*) override {}
    int GetChannelCount() override { return 2; }
    int GetHandle(int, int) override { return ZEVO_NO_SOCKET; }
    void Close() override {}
    int IsActive(int, uint32_t) override { return 1; }
    int SetRingBuffer(int, int) override { return 0; }
    // Takes bytes from the front and answers 0 once the string is empty, which a stream sees as a
    // ring without data. The ring has no datagram boundaries of its own; they exist only as the
    // length prefixes inside the bytes.
    int Read(int, void* buffer, int length) override {
        const int taken = std::min<int>(length, static_cast<int>(receiveRing.size()));
        std::memcpy(buffer, receiveRing.data(), static_cast<size_t>(taken));
        receiveRing.erase(0, static_cast<size_t>(taken));
        return taken;
    }
    // Accepting fewer bytes than offered is how a full ring looks to the caller, which has to come
    // back with the rest. Each call is counted, so a test can tell how many parts a buffer took.
    int Write(int, const void* data, int length) override {
        ++writeCalls;
        const int taken = std::min(length, writeLimit);
        sent.append(static_cast<const char*>(data), static_cast<size_t>(taken));
        return taken;
    }
    void Post(int, int) override {}
    int Poll(int, int) override { return 0; }
    int OnComplete(int, int, int) override { return 1; }
    void AddTraffic(int, int) override {}
    int GetRate(int) override { return 0; }
    int GetPollInterval(int, int) override { return 30; }

private:
    int32_t m_refs = 1;
};

// Stands above the stream: sends are fetched from a real queue, and each delivery becomes its own
// entry, so the tests see the boundaries between deliveries as well as the bytes.
class OwnerStub : public IDataStreamOwner {
public:
    CDataSendQueue queue;
    std::vector<std::string> deliveries;

    int FetchQueued(std::vector<uint8_t>& buffer) override { return queue.PopOldest(buffer); }
    void DeliverReceived(const char* data, int length) override {
        deliveries.emplace_back(data, static_cast<size_t>(length));
    }
};

// Runs one whole cycle of a direction as the dispatcher would; the answer of
// the last completion.
int RunCycle(IZevoStream* stream, int direction, int maxSteps = 1000) {
    // A cycle starts with phase 1, which fills the stream's own buffer (from the ring when
    // receiving, from the owner's queue when sending), and ends with phase 0, which passes that
    // buffer on.
    int phase = 1;
    for (int step = 0; step < maxSteps; ++step) {
        const int bytes = stream->Poll(direction, phase);
        if (bytes == 0) return 0;                                       // nothing to do yet
        if (bytes < 0) return stream->OnComplete(direction, phase, 0);  // a failed poll ends the cycle
        const int answer = stream->OnComplete(direction, phase, bytes);
        if (answer < 0) return answer;
        // Answer 1 finishes a phase: after phase 1 the cycle goes on to phase 0, after phase 0 it
        // is complete. Answer 0 repeats the same phase, as when a buffer is written in several
        // parts.
        if (answer == 1) {
            if (phase == 0) return 1;
            phase = 0;
        }
    }
    // Running out of steps gives the same 0 as finding nothing to do, so a stream that makes no
    // progress fails the expectation instead of hanging the test.
    return 0;
}

// A datagram as the UDP stream puts it into its receive ring.
std::string Framed(const std::string& datagram) {
    // The prefix is the length as four bytes in the machine's own byte order. An empty datagram is
    // therefore four zero bytes and nothing else, still distinct from no datagram at all.
    const uint32_t length = static_cast<uint32_t>(datagram.size());
    return std::string(reinterpret_cast<const char*>(&length), sizeof length) + datagram;
}

TEST(MulticastIoStreamSteps, EachDatagramIsDeliveredOnItsOwn) {
    RingStub udp;
    OwnerStub owner;
    auto* io = new CZMulticastIOStream(&udp, nullptr, &owner);
    const std::string third = Framed("third, split between two fills");
    // Six bytes of the third frame are its whole four-byte length and the first two characters,
    // "th". The stream knows how much is due but must keep the fragment until the next fill.
    udp.receiveRing = Framed("first datagram") + Framed("") + Framed("second") + third.substr(0, 6);
    EXPECT_EQ(RunCycle(io, ZEVO_DIR_RECEIVE), 1);
    // The empty datagram counts as a delivery, and the incomplete third one must not show up yet.
    EXPECT_EQ(owner.deliveries, (std::vector<std::string>{"first datagram", "", "second"}));

    // The ring now starts in the middle of a datagram, without a length in front. Delivery comes
    // out right only if the stream joins these bytes to the ones it kept.
    udp.receiveRing = third.substr(6);
    EXPECT_EQ(RunCycle(io, ZEVO_DIR_RECEIVE), 1);
    ASSERT_EQ(owner.deliveries.size(), 4u);
    EXPECT_EQ(owner.deliveries[3], "third, split between two fills");

    // Nothing waiting: the fill finds nothing and nothing is delivered.
    EXPECT_EQ(io->Poll(ZEVO_DIR_RECEIVE, 1), 0);
    EXPECT_EQ(owner.deliveries.size(), 4u);
    io->Release();
}

TEST(MulticastIoStreamSteps, ALargeBufferGrowsTheSendBufferAndIsWrittenInParts) {
    RingStub udp;
    udp.writeLimit = 0x80000 - 1;  // what one ring of 512 KiB holds
    OwnerStub owner;
    auto* io = new CZMulticastIOStream(&udp, nullptr, &owner);
    const std::string big = Pattern(600000);
    // The queue hands out one whole buffer per fetch, so the send buffer has to grow to at least
    // 600000 bytes before the first write.
    owner.queue.Push(big.data(), static_cast<int>(big.size()), 0);
    owner.queue.Push("after", 5, 0);

    EXPECT_EQ(RunCycle(io, ZEVO_DIR_SEND), 1);
    EXPECT_GE(io->SendBufferSize(), 600000);
    // With 524287 bytes accepted per call, 600000 bytes go out as 524287 and then 75713: two
    // writes within one cycle.
    EXPECT_EQ(udp.writeCalls, 2);
    // The second buffer needs a cycle of its own, since the first cycle fetched just the oldest
    // one.
    EXPECT_EQ(RunCycle(io, ZEVO_DIR_SEND), 1);
    EXPECT_EQ(udp.sent, big + "after");
    EXPECT_EQ(RunCycle(io, ZEVO_DIR_SEND), 0) << "an empty queue fetches nothing";
    io->Release();
}

TEST(MulticastIoStreamSteps, AfterShutdownNoStepReachesTheOwner) {
    RingStub udp;
    OwnerStub owner;
    auto* io = new CZMulticastIOStream(&udp, nullptr, &owner);
    owner.queue.Push("queued", 6, 0);
    udp.receiveRing = "received";
    SimulatedClock clock;
    io->Shutdown(clock, 0);
    // RunCycle answers below 0 only when a completion does, so this checks that the stream ends
    // the direction rather than merely reporting that it is idle.
    EXPECT_LT(RunCycle(io, ZEVO_DIR_SEND), 0);
    EXPECT_LT(RunCycle(io, ZEVO_DIR_RECEIVE), 0);
    // The buffer is still in the queue, which shows that the send step did not fetch it after the
    // shutdown.
    EXPECT_EQ(owner.queue.Count(), 1u);
    EXPECT_TRUE(io->IsClosed());
    EXPECT_TRUE(owner.deliveries.empty());
    io->Release();
}

// Collects what a multicast stream's data callback receives.
struct Collected {
    std::mutex mutex;
    std::string bytes;
    int calls = 0;

    // A static function, because the stream takes a plain function pointer; the object comes back
    // through the user pointer. The call arrives on a transport thread while the test polls Bytes,
    // hence the lock in both.
    static void Callback(IZMulticastStream*, const char* data, int length, void* user) {
        auto* self = static_cast<Collected*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->bytes.append(data, static_cast<size_t>(length));
        ++self->calls;
    }
    // Returns a copy made under the lock, so the caller can compare it while further datagrams
    // arrive.
    std::string Bytes() {
        std::lock_guard<std::mutex> lock(mutex);
        return bytes;
    }
};

class MulticastStreamTest : public ::testing::Test {
protected:
    void SetUp() override { m_stream = ZevoCreateMulticastStream(); }
    void TearDown() override { m_stream->Release(); }

    IZMulticastStream* m_stream = nullptr;
};

TEST_F(MulticastStreamTest, DatagramsFromARealSenderReachTheCallbackInOrder) {
    Collected collected;
    m_stream->SetDataCallback(&Collected::Callback, &collected);
    ASSERT_EQ(m_stream->Open(41001, "239.255.10.1", 41002), 0);
    std::string expected;
    std::string error;
    for (int i = 0; i < 3; ++i) {
        // The datagrams have 1000, 1500 and 2000 bytes and the seeds 0, 7 and 14, so a swapped or
        // repeated one changes the collected bytes.
        const std::string datagram = Pattern(1000 + 500 * static_cast<size_t>(i), static_cast<size_t>(i) * 7);
        ASSERT_TRUE(SendDatagram("239.255.10.1", 41001, datagram, error)) << error;
        expected += datagram;
        // Waiting for each datagram before sending the next keeps two from being in flight
        // together, so the order and the number of calls do not depend on network timing.
        ASSERT_TRUE(WaitUntil([&] { return collected.Bytes().size() == expected.size(); }));
    }
    EXPECT_EQ(collected.Bytes(), expected);
    EXPECT_EQ(collected.calls, 3) << "one call per datagram";
}

TEST_F(MulticastStreamTest, QueuedBuffersReachAGroupMemberOnThePeerPort) {
    // The receiver joins the group before the stream opens. Datagrams sent to a group without a
    // member are lost, and the buffer queued below may go out as soon as Open returns.
    MulticastReceiver receiver;
    std::string error;
    ASSERT_TRUE(receiver.Start("239.255.10.2", 41012, error)) << error;
    const std::string first = Pattern(3000);
    const std::string second = Pattern(20000, 3);
    EXPECT_EQ(m_stream->Send(first.data(), static_cast<int>(first.size())), 0) << "queued while closed";
    ASSERT_EQ(m_stream->Open(41011, "239.255.10.2", 41012), 0);
    EXPECT_EQ(m_stream->Send(second.data(), static_cast<int>(second.size())), 0);
    std::string received;
    // Waits for 23000 bytes in total and compares them as one sequence, so the test does not
    // depend on how the stream cuts a buffer into datagrams.
    ASSERT_TRUE(receiver.Receive(received, first.size() + second.size()));
    EXPECT_EQ(received, first + second);
}

TEST_F(MulticastStreamTest, OpenOnAnOpenStreamClosesThePreviousSocketFirst) {
    Collected collected;
    m_stream->SetDataCallback(&Collected::Callback, &collected);
    ASSERT_EQ(m_stream->Open(41021, "239.255.10.3", 41022), 0);
    // The port is bound without address reuse: this only works once the first socket is gone.
    ASSERT_EQ(m_stream->Open(41021, "239.255.10.3", 41022), 0);
    std::string error;
    ASSERT_TRUE(SendDatagram("239.255.10.3", 41021, "after reopening", error)) << error;
    ASSERT_TRUE(WaitUntil([&] { return collected.Bytes() == "after reopening"; }));

    // The fixture's stream still holds the port here, so a second stream must fail to open instead
    // of sharing it.
    IZMulticastStream* other = ZevoCreateMulticastStream();
    EXPECT_EQ(other->Open(41021, "239.255.10.3", 41022), -1) << "the port is taken by the open stream";
    other->Release();
}

TEST_F(MulticastStreamTest, CloseFreesThePortAfterTheStreamHasRun) {
    Collected collected;
    m_stream->SetDataCallback(&Collected::Callback, &collected);
    std::string error;
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(m_stream->Open(41041, "239.255.10.4", 41042), 0) << "round " << round;
        // Gives the send direction work too, so that Close meets a stream which has been active
        // both ways.
        m_stream->Send("out", 3);
        ASSERT_TRUE(SendDatagram("239.255.10.4", 41041, "in", error)) << error;
        // Each round adds the two bytes of "in" to the same collection: 2 after round 0, 40 after
        // round 19.
        ASSERT_TRUE(WaitUntil([&] { return collected.Bytes().size() == 2 * (static_cast<size_t>(round) + 1); }))
            << "round " << round;
        m_stream->Close();  // the port is free when this returns
    }
}

TEST_F(MulticastStreamTest, OpenFailsForAnAddressThatIsNoGroup) {
    EXPECT_EQ(m_stream->Open(41031, "not-an-address", 41032), -1);
    EXPECT_EQ(m_stream->Open(41031, nullptr, 41032), -1);
}

TEST_F(MulticastStreamTest, CloseFreesQueuedBuffersUnsent) {
    // Built directly instead of through the factory function, because QueuedCount belongs to the
    // class and not to the interface. The stream is not opened, so nothing drains the queue before
    // Close.
    auto* stream = new CZMulticastData(ZCreateCUNet());
    stream->Send("one", 3);
    stream->Send("two", 3);
    EXPECT_EQ(stream->QueuedCount(), 2u);
    stream->Close();
    EXPECT_EQ(stream->QueuedCount(), 0u);
    stream->Release();
}

// A transport factory whose TCP streams read the test's clock.
class ClockedNet : public IZevoNet {
public:
    // Holds one reference to the real factory, dropped in the destructor, and forwards everything
    // to it except the creation of TCP streams. The clock is only referenced and must outlive
    // every stream made here.
    explicit ClockedNet(IClock& clock) : m_clock(clock), m_net(ZCreateCUNet()) {}
    int32_t Release() override {
        // The decrement is atomic and yields the old count, so exactly one caller sees 1 and
        // deletes the object.
        const int32_t before = m_refs--;
        if (before == 1) delete this;
        return before;
    }
    int32_t AddRef() override { return ++m_refs; }
    IZevoSocket* CreateSocket() override { return m_net->CreateSocket(); }
    IZevoDispatchStream* GetDispatcher() override { return m_net->GetDispatcher(); }
    IZevoStream* CreateTcpStream() override { return new CZevoTcpStream(m_clock); }
    IZevoStream* CreateUdpStream() override { return m_net->CreateUdpStream(); }

private:
    // Private, so that the object can be destroyed only through Release.
    ~ClockedNet() override { m_net->Release(); }
    IClock& m_clock;
    IZevoNet* m_net;
    std::atomic<int32_t> m_refs{1};
};

class TcpDataStreamTest : public ::testing::Test {
protected:
    void SetUp() override { m_listener = ListenLoopback(m_port); }
    void TearDown() override { CloseQuietly(m_listener); }

    int m_listener = -1;
    int m_port = 0;
};

TEST_F(TcpDataStreamTest, QueuedBuffersArriveWholeAndInOrder) {
    IZNetStream* stream = ZevoCreateStream();
    // Connect can succeed before accept is called: the kernel completes the handshake and parks
    // the connection in the listener's backlog.
    ASSERT_EQ(stream->Connect("127.0.0.1", m_port, 2000), 0);
    int peer = accept(m_listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    const std::string small = Pattern(1000);
    const std::string large = Pattern(3 * 1024 * 1024, 11);  // beyond the 1 MiB send buffer
    EXPECT_EQ(stream->Send(small.data(), static_cast<int>(small.size())), 0);
    EXPECT_EQ(stream->Send(large.data(), static_cast<int>(large.size())), 0);
    std::string received(small.size() + large.size(), '\0');
    ASSERT_TRUE(ReceiveExactly(peer, received.data(), received.size()));
    EXPECT_EQ(received, small + large);
    stream->Release();
    CloseQuietly(peer);
}

TEST_F(TcpDataStreamTest, SendNeedsAConnection) {
    IZNetStream* stream = ZevoCreateStream();
    EXPECT_EQ(stream->Send("x", 1), -1);
    int closedPort = 0;
    // Binding a port and closing it again yields a number on which nobody listens, so the
    // connection attempt is refused at once.
    int unused = ListenLoopback(closedPort);
    CloseQuietly(unused);
    EXPECT_EQ(stream->Connect("127.0.0.1", closedPort, 1000), -1);
    EXPECT_EQ(stream->Send("x", 1), -1);
    stream->Release();
}

TEST_F(TcpDataStreamTest, SendRefusesOnceNothingMovedForThreeSeconds) {
    // The socket stream may outlive the test, even the exit handlers, by a step
    // still in flight: the clock is never destroyed.
    static SimulatedClock& clock = *new SimulatedClock(1000);
    auto* stream = new CZNetStream(new ClockedNet(clock));
    ASSERT_EQ(stream->Connect("127.0.0.1", m_port, 2000), 0);
    int peer = accept(m_listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(stream->Send("right after connecting", 22), 0) << "the connection counts as a transfer";
    std::string received(22, '\0');
    // The peer has the bytes before the clock moves, so they were sent at time 1000 and not after
    // the jump.
    ASSERT_TRUE(ReceiveExactly(peer, received.data(), received.size()));

    // The clock goes from 1000 to 6000, well past the three seconds, without any real waiting.
    clock.Advance(5000);
    EXPECT_EQ(stream->Send("too late", 8), -1);
    // A refused buffer must not stay behind in the queue, or it could still be sent after the
    // caller was told it failed.
    EXPECT_EQ(stream->QueuedCount(), 0u);
    stream->Close();
    EXPECT_EQ(stream->Send("closed", 6), -1);
    stream->Release();
    CloseQuietly(peer);
}

}  // namespace
