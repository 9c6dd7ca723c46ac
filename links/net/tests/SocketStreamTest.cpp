/*
 * Runs the socket streams against real loopback peers: bytes written to a stream's send ring must
 * come out at the peer's socket, and bytes the peer sends must turn up in the receive ring. The
 * fixture tests share a TCP stream set-up, attached and added to a dispatcher in SetUp, so the
 * rings fill and drain in the background while the test polls them. The activity tests build
 * streams directly on a SimulatedClock and need no socket. The last test covers connect, accept
 * and their timeouts without a stream.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "net/CZevoTcpStream.h"
#include "net/CZevoUdpStream.h"
#include "net/ZevoNet.h"
#include "net/tests/LoopbackPair.h"
#include "platform/SimulatedClock.h"
#include "tests/support/peers/LoopbackPort.h"

namespace {
std::vector<uint8_t> Pattern(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = PatternByte(i);
    return bytes;
}

// Pushes every byte into the stream's send ring, waiting while it is full;
// tells whether the ring was ever found full.
bool WriteAllToRing(IZevoStream* stream, const std::vector<uint8_t>& bytes) {
    bool sawFull = false;
    size_t done = 0;
    while (done < bytes.size()) {
        // Write may take fewer bytes than offered, or 0 when the ring is full, so `done` moves by
        // what was taken and the rest is offered again.
        const int taken = stream->Write(ZEVO_DIR_SEND, bytes.data() + done, static_cast<int>(bytes.size() - done));
        if (taken == 0) {
            sawFull = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done += static_cast<size_t>(taken);
    }
    return sawFull;
}

// Gathers `count` bytes in as many reads as it takes. When WaitUntil gives up first, the result is
// cut to the bytes that did arrive, so a caller's comparison fails on the length instead of on
// zero padding.
std::vector<uint8_t> ReadFromRing(IZevoStream* stream, size_t count) {
    std::vector<uint8_t> bytes(count);
    size_t done = 0;
    WaitUntil([&] {
        done +=
            static_cast<size_t>(stream->Read(ZEVO_DIR_RECEIVE, bytes.data() + done, static_cast<int>(count - done)));
        return done == count;
    });
    bytes.resize(done);
    return bytes;
}

class TcpStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_transport.Open();
        m_pair = m_transport.pair;
        m_stream = m_transport.net->CreateTcpStream();
        ASSERT_EQ(m_stream->Attach(m_pair.client), 0);
        ASSERT_EQ(m_transport.dispatcher->AddStream(m_stream), 0);
    }
    void TearDown() override { m_transport.Close(m_stream); }

    LoopbackTransport m_transport;
    LoopbackPair m_pair;
    IZevoStream* m_stream = nullptr;
};

TEST_F(TcpStreamTest, BytesCrossBothWaysThroughTheRingsUnchanged) {
    const std::vector<uint8_t> data = Pattern(3 * 1024 * 1024);  // several rings' worth
    // The peer sends from its own thread because 3 MiB may not fit in the socket buffers and the
    // ring: sending first and reading afterwards on one thread could block for good.
    std::thread peer([&] { EXPECT_TRUE(SendAll(m_pair.server, data.data(), data.size())); });
    EXPECT_EQ(ReadFromRing(m_stream, data.size()), data);
    peer.join();

    std::vector<uint8_t> echoed(data.size());
    std::thread reader([&] { EXPECT_TRUE(ReceiveExactly(m_pair.server, echoed.data(), echoed.size())); });
    WriteAllToRing(m_stream, data);
    reader.join();
    EXPECT_EQ(echoed, data);
    EXPECT_EQ(m_stream->IsActive(ZEVO_DIR_RECEIVE, 60000), 1);
    EXPECT_EQ(m_stream->IsActive(ZEVO_DIR_SEND, 60000), 1);
}

TEST_F(TcpStreamTest, PeerThatStopsReadingFillsTheSendRingAndLosesNothing) {
    const std::vector<uint8_t> data = Pattern(6 * 1024 * 1024);
    std::atomic<size_t> written{0};
    std::thread writer([&] {
        while (written < data.size()) {
            const size_t done = written;
            const int taken = m_stream->Write(ZEVO_DIR_SEND, data.data() + done, static_cast<int>(data.size() - done));
            if (taken == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            written += static_cast<size_t>(taken);
        }
    });
    // The peer reads nothing until the writer is stuck: socket buffers and ring are full.
    size_t seen = 0;
    ASSERT_TRUE(WaitUntil([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const size_t now = written;
        // Two equal samples at least 100 ms apart count as stuck; `now > 0` keeps a writer that
        // has not started yet from passing as one.
        const bool stuck = now == seen && now > 0;
        seen = now;
        return stuck;
    }));
    EXPECT_LT(seen, data.size());
    // A ring of N bytes holds N - 1, and the writer gets stuck when it is full; what the socket
    // buffers took comes on top.
    EXPECT_GE(seen, static_cast<size_t>(ZEVO_STREAM_RING_SIZE - 1));
    std::vector<uint8_t> received(data.size());
    // Reading frees room, which lets the writer finish; joining it before this read would wait for
    // ever.
    EXPECT_TRUE(ReceiveExactly(m_pair.server, received.data(), received.size()));
    writer.join();
    EXPECT_EQ(received, data);
}

TEST_F(TcpStreamTest, CloseSendsWhatTheSendRingHoldsThenClosesTheConnection) {
    const std::vector<uint8_t> data = Pattern(400 * 1024);
    // One Write has to take all 409600 bytes, so that Close runs with data possibly still waiting
    // in the ring.
    ASSERT_EQ(m_stream->Write(ZEVO_DIR_SEND, data.data(), static_cast<int>(data.size())),
              static_cast<int>(data.size()));
    m_stream->Close();
    bool closed = false;
    const std::string received = ReceiveUntilClosed(m_pair.server, closed);
    EXPECT_TRUE(closed);
    ASSERT_EQ(received.size(), data.size());
    EXPECT_EQ(std::memcmp(received.data(), data.data(), data.size()), 0);
}

TEST_F(TcpStreamTest, PeerCloseFailsTheReceiveDirectionAfterItsLastBytes) {
    ASSERT_TRUE(SendAll(m_pair.server, "tail", 4));
    CloseQuietly(m_transport.pair.server);
    // A window of 60000 ms is far longer than this test should take, so 0 here points to the
    // peer's close and not to idle time. The four bytes are read only afterwards, to show that
    // they outlive the failure.
    ASSERT_TRUE(WaitUntil([&] { return m_stream->IsActive(ZEVO_DIR_RECEIVE, 60000) == 0; }));
    const std::vector<uint8_t> tail = ReadFromRing(m_stream, 4);
    EXPECT_EQ(std::string(tail.begin(), tail.end()), "tail");
}

TEST(TcpStream, ActivityIsMeasuredOnTheStreamsClock) {
    SimulatedClock clock(5000);
    auto* stream = new CZevoTcpStream(clock);
    EXPECT_EQ(stream->IsActive(ZEVO_DIR_RECEIVE, 100), 1);  // counted from creation
    // At 5099 the age is 99 and still inside the window of 100; at 5100 it is 100 and outside. The
    // datagram stream draws this line one millisecond later.
    clock.Advance(99);
    EXPECT_EQ(stream->IsActive(ZEVO_DIR_RECEIVE, 100), 1);
    clock.Advance(1);
    EXPECT_EQ(stream->IsActive(ZEVO_DIR_RECEIVE, 100), 0);
    EXPECT_EQ(stream->OnComplete(ZEVO_DIR_RECEIVE, 1, 10), 1);
    EXPECT_EQ(stream->IsActive(ZEVO_DIR_RECEIVE, 100), 1);
    // A 0-byte completion fails the direction for good.
    EXPECT_EQ(stream->OnComplete(ZEVO_DIR_RECEIVE, 1, 0), -1);
    EXPECT_EQ(stream->IsActive(ZEVO_DIR_RECEIVE, 100), 0);
    EXPECT_EQ(stream->OnComplete(ZEVO_DIR_RECEIVE, 1, 10), -1);
    EXPECT_EQ(stream->IsActive(ZEVO_DIR_SEND, 1000), 1);  // the other direction is untouched
    stream->Release();
}

TEST(TcpStream, ReadAndWriteGiveUpWhileTheRingIsReplaced) {
    auto* stream = new CZevoTcpStream();
    // No socket is attached, so the test fills the receive ring itself, in the role the network
    // normally has.
    ASSERT_EQ(stream->Write(ZEVO_DIR_RECEIVE, "abc", 3), 3);
    ASSERT_EQ(stream->SetRingBuffer(ZEVO_DIR_RECEIVE, 16), 0);  // keeps the content
    char out[8] = {};
    EXPECT_EQ(stream->Read(ZEVO_DIR_RECEIVE, out, 8), 3);
    EXPECT_STREQ(out, "abc");
    // The ring is empty again after the read, so a size of 16 leaves room for 15 of the 19 bytes:
    // one byte stays unused.
    EXPECT_EQ(stream->Write(ZEVO_DIR_RECEIVE, "0123456789abcdefXYZ", 19), 15);
    stream->Release();
}

TEST(TcpStream, DetachHandsBackTheSocketOpenAndBlocking) {
    IZevoNet* net = ZCreateCUNet();
    IZevoDispatchStream* dispatcher = net->GetDispatcher();
    LoopbackPair pair = MakeLoopbackPair();
    IZevoStream* stream = net->CreateTcpStream();
    ASSERT_EQ(stream->Attach(pair.client), 0);
    ASSERT_EQ(dispatcher->AddStream(stream), 0);
    const int socket = stream->Detach();
    EXPECT_EQ(socket, pair.client);
    EXPECT_EQ(fcntl(socket, F_GETFL) & O_NONBLOCK, 0);
    dispatcher->RemoveStream(stream);
    stream->Release();
    // The stream has been released by now; traffic over the socket shows that this did not close
    // the detached descriptor.
    ASSERT_TRUE(SendAll(pair.server, "still", 5));
    char text[6] = {};
    EXPECT_TRUE(ReceiveExactly(socket, text, 5));
    EXPECT_STREQ(text, "still");
    CloseQuietly(pair.client);
    CloseQuietly(pair.server);
    dispatcher->Release();
    net->Release();
}

TEST(UdpStream, SendsDatagramsAndIgnoresEmptyOnes) {
    auto bound = [](int& port) {
        const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        port = BindLoopback(s);
        return s;
    };
    int streamPort = 0;
    int peerPort = 0;
    const int streamSocket = bound(streamPort);
    int peer = bound(peerPort);

    IZevoNet* net = ZCreateCUNet();
    IZevoDispatchStream* dispatcher = net->GetDispatcher();
    IZevoStream* stream = net->CreateUdpStream();
    ZevoUdpAttach record{};
    record.socket = streamSocket;
    std::strcpy(record.address, "127.0.0.1");
    record.port = peerPort;
    // A datagram stream is attached through a pointer to a record with the socket and the peer's
    // address, cast to the integer that carries the bare descriptor for TCP.
    ASSERT_EQ(stream->Attach(reinterpret_cast<intptr_t>(&record)), 0);
    ASSERT_EQ(dispatcher->AddStream(stream), 0);
    EXPECT_EQ(stream->GetPollInterval(ZEVO_DIR_SEND, 1 << 20), 30);

    ASSERT_EQ(stream->Write(ZEVO_DIR_SEND, "hello", 5), 5);
    char datagram[16] = {};
    EXPECT_TRUE(ReceiveExactly(peer, datagram, 5));
    EXPECT_STREQ(datagram, "hello");

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(streamPort));
    // A zero-length datagram is legal in UDP and does not mean end of stream, so unlike a 0-byte
    // TCP completion it must not fail the direction.
    sendto(peer, "", 0, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    sendto(peer, "world", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    // The empty datagram leaves nothing; the other comes as its length and its bytes.
    const std::vector<uint8_t> got = ReadFromRing(stream, 9);
    // Four length bytes plus five of text make the 9 read above; the length is compared as this
    // machine lays out a uint32_t.
    const uint32_t length = 5;
    EXPECT_EQ(std::string(got.begin(), got.end()), std::string(reinterpret_cast<const char*>(&length), 4) + "world");
    EXPECT_EQ(stream->IsActive(ZEVO_DIR_RECEIVE, 60000), 1);

    stream->Close();
    EXPECT_EQ(stream->IsActive(ZEVO_DIR_RECEIVE, 60000), 0);  // a closed datagram stream is idle at once
    dispatcher->RemoveStream(stream);
    stream->Release();
    dispatcher->Release();
    net->Release();
    CloseQuietly(peer);
}

TEST(UdpStream, ATransferExactlyMsAgoStillCounts) {
    SimulatedClock clock;
    auto* stream = new CZevoUdpStream(clock);
    clock.Advance(100);
    EXPECT_EQ(stream->IsActive(ZEVO_DIR_SEND, 100), 1);
    clock.Advance(1);
    EXPECT_EQ(stream->IsActive(ZEVO_DIR_SEND, 100), 0);
    stream->Release();
}

TEST(SocketOperations, ConnectAcceptAndTheirTimeouts) {
    IZevoNet* net = ZCreateCUNet();
    IZevoSocket* sockets = net->CreateSocket();
    int port = 0;
    int listener = ListenLoopback(port);
    const int client = sockets->Connect("127.0.0.1", port, 2000);
    ASSERT_GE(client, 0);
    const int accepted = sockets->Accept(listener, 2000);
    ASSERT_GE(accepted, 0);
    EXPECT_EQ(fcntl(client, F_GETFL) & O_NONBLOCK, 0);  // blocking again after the connect
    EXPECT_EQ(sockets->Accept(listener, 50), -1);       // nobody else is coming
    EXPECT_EQ(sockets->SetBufferSizes(accepted, 0x10000, 0x10000), 1);
    sockets->CloseSocket(client);
    sockets->CloseSocket(accepted);
    CloseQuietly(listener);
    EXPECT_EQ(sockets->Connect("127.0.0.1", port, 2000), -1);  // nobody listens any more
    // The .invalid top-level domain is reserved and does not resolve, so this covers a failed name
    // lookup.
    EXPECT_EQ(sockets->Connect("no.such.host.invalid", port, 200), -1);
    EXPECT_EQ(sockets->OpenMulticast(0, "not a group", 0), -1);
    sockets->Release();
    net->Release();
}

}  // namespace
