// The stream transport on the loopback: write boundaries, reads in pieces,
// what a peer (or whoever sends from its address) may and may not do, dead
// peers and closes during traffic.
#include "CUdpDelayRelay.h"
#include "LoopbackTestHelpers.h"
#include "StreamPair.h"
#include "p2p/ByteOrder.h"
#include "p2p/StreamWire.h"
#include "platform/SimulatedClock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace p2p::test {
namespace {

void SendRaw(int fd, uint16_t toPort, const uint8_t* data, size_t length) {
    sockaddr_in to = LoopbackAddress(toPort);
    sendto(fd, data, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
}

// Receives one datagram of the given type within the time, else an empty vector.
std::vector<uint8_t> ReceiveType(int fd, uint16_t type, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    uint8_t buffer[2048];
    while (std::chrono::steady_clock::now() < end) {
        ssize_t length = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (length > 0 && StreamTypeOf(buffer, static_cast<size_t>(length)) == type) {
            return std::vector<uint8_t>(buffer, buffer + length);
        }
        if (length <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

void WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Opens `pair` with `relay` between its ends and waits until both sides can write.
bool OpenThrough(StreamPair& pair, CUdpDelayRelay& relay) {
    return pair.Open() && relay.Start(LoopbackAddress(pair.portA), LoopbackAddress(pair.portB)) &&
           pair.Join(relay.PortForA(), relay.PortForB()) && pair.WaitWritable(20000);
}

// A stream whose peer is a test socket played by hand.
struct PlayedPeer {
    CStreamTransport transport;
    uint16_t streamPort = 0;
    uint16_t peerPort = 0;
    int handle = -1;
    UniqueFd peer;

    // Starts the stream and answers its first sync: its first MTU probe (empty when none came).
    std::vector<uint8_t> Start() {
        handle = transport.Start() ? transport.Create(BindLoopbackUdp(streamPort), 65536, 65536) : -1;
        peer = BindLoopbackUdp(peerPort);
        if (handle <= 0 || !transport.SetPeer(handle, "127.0.0.1", peerPort)) return {};
        std::vector<uint8_t> sync = ReceiveType(peer.get(), kSync, 2000);
        if (sync.empty()) return {};
        sync[3] = kSyncAnswer & 0xFF;
        Send(sync.data(), sync.size());
        return ReceiveType(peer.get(), kMtuProbe, 2000);
    }
    void Send(const uint8_t* data, size_t length) { SendRaw(peer.get(), streamPort, data, length); }
    // Starts the stream, answers its MTU probe and reports this side's receive
    // buffers in a sync; true once the stream takes writes.
    bool StartWritable(uint16_t capacity, uint16_t freeSegments) {
        std::vector<uint8_t> probe = Start();
        if (probe.empty()) return false;
        probe[3] = kMtuProbeAnswer & 0xFF;
        Send(probe.data(), kStreamHeaderBytes);
        uint8_t datagram[kStreamDatagramMax];
        SyncMessage own;
        own.stamp = StampNow();
        own.receiveCapacity = capacity;
        own.freeSegments = freeSegments;
        Send(datagram, BuildSync(datagram, kSync, own));
        if (ReceiveType(peer.get(), kSyncAnswer, 2000).empty()) return false;
        WaitFor([&] { return transport.FreeSpace(handle, nullptr) > 0; }, 2000);
        return transport.FreeSpace(handle, nullptr) > 0;
    }
};

TEST(StreamTransport, WritesArriveWithTheirBoundariesAndSmallReadsTakeTheRest) {
    StreamPair pair;
    ASSERT_TRUE(pair.Open());
    EXPECT_EQ(0, pair.transport.Write(pair.a, "early", 5)) << "no write before the MTU is known";
    EXPECT_EQ(0, pair.transport.FreeSpace(pair.a, nullptr));
    ASSERT_TRUE(pair.Join(pair.portB, pair.portA));
    ASSERT_TRUE(pair.WaitWritable(5000));
    int payload = 0;
    EXPECT_EQ(46 * 1384, pair.transport.FreeSpace(pair.a, &payload));
    EXPECT_EQ(1384, payload);

    std::vector<uint8_t> first = RandomBytes(3000, 1);  // three segments, one write
    std::vector<uint8_t> second = RandomBytes(10, 2);
    ASSERT_EQ(3000, pair.transport.Write(pair.a, first.data(), 3000));
    ASSERT_EQ(10, pair.transport.Write(pair.a, second.data(), 10));

    std::vector<uint8_t> got;
    uint8_t small[1000];
    // The first write comes back in pieces of the buffer and ends at its boundary.
    while (got.size() < first.size()) {
        int read = pair.transport.Read(pair.b, small, sizeof(small));
        ASSERT_GE(read, 0);
        if (read == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        got.insert(got.end(), small, small + read);
    }
    EXPECT_EQ(first, got);
    uint8_t big[4096];
    int read = 0;
    WaitFor([&] { return (read = pair.transport.Read(pair.b, big, sizeof(big))) != 0; }, 2000);
    ASSERT_EQ(10, read);
    EXPECT_EQ(0, std::memcmp(big, second.data(), 10));
}

TEST(StreamTransport, CarriesMegabytesEachWay) {
    StreamPair pair;
    ASSERT_TRUE(pair.OpenJoined());
    std::vector<uint8_t> there = RandomBytes(4 << 20, 3);
    std::vector<uint8_t> back = RandomBytes(4 << 20, 4);
    TransferResult backResult;
    auto thereResult = Transfer(pair.transport, pair.a, pair.b, there, 60000);
    backResult = Transfer(pair.transport, pair.b, pair.a, back, 60000);
    ASSERT_TRUE(thereResult.complete);
    ASSERT_TRUE(backResult.complete);
    EXPECT_TRUE(thereResult.received == there);
    EXPECT_TRUE(backResult.received == back);
}

TEST(StreamTransport, IgnoresEveryDatagramFromAnAddressOtherThanThePeers) {
    StreamPair pair;
    ASSERT_TRUE(pair.OpenJoined());
    uint16_t strangerPort = 0;
    UniqueFd stranger = BindLoopbackUdp(strangerPort);
    uint8_t datagram[64];
    // A stranger's sync is not answered, its close closes nothing, its data is not taken.
    SyncMessage sync;
    sync.receiveCapacity = 20;
    SendRaw(stranger.get(), pair.portA, datagram, BuildSync(datagram, kSync, sync));
    SendRaw(stranger.get(), pair.portA, datagram, BuildClose(datagram, StampNow()));
    DataHeader data;
    data.sequence = 1;
    data.payloadLength = 4;
    data.ackEvery = 1;
    BuildDataHeader(datagram, data);
    std::memcpy(datagram + 16, "evil", 4);
    SendRaw(stranger.get(), pair.portA, datagram, 20);
    EXPECT_TRUE(ReceiveType(stranger.get(), kSyncAnswer, 300).empty());

    std::vector<uint8_t> bytes = RandomBytes(5000, 5);
    auto result = Transfer(pair.transport, pair.b, pair.a, bytes, 10000);
    ASSERT_TRUE(result.complete) << "the stream was closed or fed by a stranger";
    EXPECT_TRUE(result.received == bytes);
}

// A test socket plays a hostile peer: it answers the stream's sync and probe,
// then sends datagrams whose counts and lengths claim more than they carry.
TEST(StreamTransport, ForgedLengthsAndSizesFromThePeerChangeNothing) {
    PlayedPeer played;
    std::vector<uint8_t> probe = played.Start();
    ASSERT_EQ(1400u, probe.size());
    CStreamTransport& transport = played.transport;
    const int handle = played.handle;

    // An answer claiming 65535 bytes cannot make segments larger than they hold.
    uint8_t answer[16];
    std::memcpy(answer, probe.data(), 16);
    answer[3] = kMtuProbeAnswer & 0xFF;
    PutBe16(answer + 12, 65535);
    played.Send(answer, 16);
    PutBe16(answer + 12, 1400);
    played.Send(answer, 16);
    int payload = 0;
    WaitFor([&] { return transport.FreeSpace(handle, &payload) > 0; }, 2000);
    EXPECT_EQ(1384, payload);

    uint8_t datagram[32] = {};
    DataHeader data;
    data.sequence = 1;
    data.payloadLength = 1384;  // claims 1384 bytes, carries 16
    data.ackEvery = 1;
    BuildDataHeader(datagram, data);
    played.Send(datagram, sizeof(datagram));
    // An acknowledgement claiming 346 missing numbers in a 20-byte datagram.
    PutBe16(datagram, kStreamMagic);
    PutBe16(datagram + 2, kAck);
    PutBe16(datagram + 4, 46);
    PutBe16(datagram + 6, 346);
    PutBe32(datagram + 8, 0);
    played.Send(datagram, 20);
    // Cut datagrams of every type.
    for (uint16_t type = kSync; type <= kClose; ++type) {
        if (type == kClose) continue;
        PutBe16(datagram + 2, type);
        for (size_t length = 0; length < 16; ++length) played.Send(datagram, length);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    uint8_t buffer[2048];
    EXPECT_EQ(0, transport.Read(handle, buffer, sizeof(buffer))) << "forged data was delivered";
    EXPECT_EQ(46 * 1384, transport.FreeSpace(handle, nullptr));
    EXPECT_EQ(5, transport.Write(handle, "hello", 5));
}

// A relayed stream takes whatever comes from the relay's address. The first
// segment is lost on the way; an acknowledgement sent from there for numbers
// never sent, before the real one asks for that segment again, must not count
// it as arrived.
TEST(StreamTransport, AForgedAcknowledgementFromThePeersAddressLosesNoData) {
    StreamPair pair;
    CUdpDelayRelay relay(100, 100);
    ASSERT_TRUE(OpenThrough(pair, relay));
    std::atomic<bool> lost{false};
    relay.DropFromA([&](const uint8_t* data, size_t length) {
        DataHeader header;
        if (lost || !ParseData(data, length, header) || header.sequence != 1) return false;
        lost = true;
        return true;
    });
    std::vector<uint8_t> bytes = RandomBytes(16000, 8);
    ASSERT_EQ(16000, pair.transport.Write(pair.a, bytes.data(), static_cast<int>(bytes.size())));
    WaitFor([&] { return lost.load(); }, 5000);
    ASSERT_TRUE(lost);
    AckMessage forged;
    forged.freeSegments = 46;
    forged.highestReceived = 1000000;
    uint8_t datagram[64];
    relay.SendToA(datagram, BuildAck(datagram, forged));

    std::vector<uint8_t> received;
    uint8_t buffer[65536];
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (received.size() < bytes.size() && std::chrono::steady_clock::now() < end) {
        int read = pair.transport.Read(pair.b, buffer, sizeof(buffer));
        ASSERT_GE(read, 0);
        if (read == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        received.insert(received.end(), buffer, buffer + read);
    }
    ASSERT_EQ(bytes.size(), received.size()) << "the segment the forgery counted as arrived was never sent again";
    EXPECT_TRUE(received == bytes);
}

// An acknowledgement from the relay's address inside the sent range counts a
// segment the peer never got (the last of a write, lost on the way every time)
// as arrived. Nothing is sent after it, so no acknowledgement goes beyond the
// forged one; but the peer's own, still on their way, disagree with it and so
// do its answers after: the stream ends within seconds instead of waiting for
// that segment for ever, on both sides.
TEST(StreamTransport, AForgedAcknowledgementInsideTheSentRangeEndsTheStream) {
    StreamPair pair;
    CUdpDelayRelay relay(5, 5);
    ASSERT_TRUE(OpenThrough(pair, relay));
    std::atomic<int> lost{0};
    relay.DropFromA([&](const uint8_t* data, size_t length) {
        DataHeader header;
        if (StreamTypeOf(data, length) != kData || !ParseData(data, length, header) || header.sequence != 4) {
            return false;
        }
        ++lost;
        return true;
    });
    std::vector<uint8_t> bytes = RandomBytes(4 * 1384, 9);
    ASSERT_EQ(static_cast<int>(bytes.size()),
              pair.transport.Write(pair.a, bytes.data(), static_cast<int>(bytes.size())));
    // Sent again on the peer's word: its acknowledgements list it as missing.
    WaitFor([&] { return lost >= 3; }, 5000);
    ASSERT_GE(lost.load(), 3);
    AckMessage forged;
    forged.freeSegments = 46;
    forged.highestReceived = 4;
    uint8_t datagram[64];
    relay.SendToA(datagram, BuildAck(datagram, forged));

    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> received;
    uint8_t buffer[65536];
    int read = 0;
    while ((read = pair.transport.Read(pair.b, buffer, sizeof(buffer))) >= 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        received.insert(received.end(), buffer, buffer + read);
        if (read == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(-1, read) << "the peer's stream still waits for the freed segment";
    EXPECT_EQ(-1, pair.transport.Write(pair.a, "more", 4)) << "the sender still takes writes";
    EXPECT_TRUE(std::equal(received.begin(), received.end(), bytes.begin())) << "what arrived before the gap";
    EXPECT_EQ(3u * 1384, received.size());
}

// A test socket plays the peer: after a sync that reports room, one that
// reports no receive capacity at all must not stop the sender.
TEST(StreamTransport, ASyncWithoutCapacityDoesNotStopTheSender) {
    PlayedPeer played;
    ASSERT_TRUE(played.StartWritable(46, 46));
    CStreamTransport& transport = played.transport;
    const int handle = played.handle;
    const int peer = played.peer.get();
    uint8_t datagram[kStreamDatagramMax];
    SyncMessage own;
    own.stamp = StampNow();
    own.receiveCapacity = 0;
    own.freeSegments = 0;
    played.Send(datagram, BuildSync(datagram, kSync, own));
    // Answered after the sync: the sync was handled when the answer comes.
    played.Send(datagram, BuildMtuProbe(datagram, StampNow(), 64));
    ASSERT_FALSE(ReceiveType(peer, kMtuProbeAnswer, 2000).empty());

    EXPECT_EQ(5, transport.Write(handle, "hello", 5));
    EXPECT_FALSE(ReceiveType(peer, kData, 2000).empty()) << "the sync without capacity stopped the sender";
}

// The sequence numbers of the data datagrams that reach `fd` within the time.
std::vector<uint32_t> DataSequences(int fd, int timeoutMs) {
    std::vector<uint32_t> sequences;
    for (std::vector<uint8_t> data; !(data = ReceiveType(fd, kData, timeoutMs)).empty();) {
        DataHeader header;
        if (ParseData(data.data(), data.size(), header)) sequences.push_back(header.sequence);
    }
    return sequences;
}

// A stream whose receive buffers are full of segments beyond a gap can never
// take the segment that fills it: everything sent after is sent again for
// ever (550,736 of 583,185 segments at 5 % loss on a loaded machine). Both
// sides keep the last buffer for the gap.
TEST(StreamTransport, SegmentsBeyondAGapNeverTakeTheBufferTheGapNeeds) {
    PlayedPeer played;  // plays the sender
    std::vector<uint8_t> probe = played.Start();
    ASSERT_FALSE(probe.empty());
    const int capacity = 65536 / kSegmentBytes;
    uint8_t datagram[kStreamDatagramMax] = {};
    auto sendSegment = [&](uint32_t sequence) {
        DataHeader header;
        header.sequence = sequence;
        header.payloadLength = 4;
        header.endOfWrite = true;
        header.ackEvery = 1;
        BuildDataHeader(datagram, header);
        std::memcpy(datagram + kStreamHeaderBytes, &sequence, 4);
        played.Send(datagram, kStreamHeaderBytes + 4);
    };
    // Segment 1 is lost; one more than the buffers hold arrive after it.
    for (uint32_t sequence = 2; sequence <= static_cast<uint32_t>(capacity) + 1; ++sequence) sendSegment(sequence);
    WaitFor([&] { return !ReceiveType(played.peer.get(), kAck, 100).empty(); }, 2000);
    sendSegment(1);
    std::vector<uint32_t> read;
    uint8_t buffer[4];
    WaitFor(
        [&] {
            int length = 0;
            while ((length = played.transport.Read(played.handle, buffer, sizeof buffer)) == 4) {
                uint32_t sequence = 0;
                std::memcpy(&sequence, buffer, 4);
                read.push_back(sequence);
            }
            return read.size() >= static_cast<size_t>(capacity) - 1;
        },
        3000);
    ASSERT_FALSE(read.empty()) << "the segment filling the gap found no buffer";
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(i + 1, read[i]);
}

TEST(StreamTransport, TheSenderKeepsTheReceiversLastBufferForAGap) {
    PlayedPeer played;  // plays the receiver
    ASSERT_TRUE(played.StartWritable(46, 2));
    CStreamTransport& transport = played.transport;
    const int handle = played.handle;
    const int peer = played.peer.get();
    int payload = 0;
    transport.FreeSpace(handle, &payload);
    ASSERT_GT(payload, 0);
    uint8_t datagram[kStreamDatagramMax];
    std::vector<uint8_t> bytes(static_cast<size_t>(payload) * 4, 7);
    ASSERT_EQ(static_cast<int>(bytes.size()), transport.Write(handle, bytes.data(), static_cast<int>(bytes.size())));
    ASSERT_EQ(std::vector<uint32_t>{1}, DataSequences(peer, 200));
    AckMessage ack;
    ack.freeSegments = 2;
    ack.highestReceived = 1;
    played.Send(datagram, BuildAck(datagram, ack));
    ASSERT_EQ((std::vector<uint32_t>{2, 3}), DataSequences(peer, 200));

    // Segment 2 was lost and 3 holds one of the two buffers: the last one is
    // segment 2's, so it goes again and segment 4 waits.
    ack.freeSegments = 1;
    ack.highestReceived = 3;
    ack.missing = {2};
    played.Send(datagram, BuildAck(datagram, ack));
    EXPECT_EQ(std::vector<uint32_t>{2}, DataSequences(peer, 200));
}

// A reader that stops reading fills its buffers and the sender's: while the
// peer reports no room the sender asks ever more seldom (some thousands of
// requests a second before), and when the reader takes up again everything
// arrives byte-exact.
TEST(StreamTransport, AStalledReaderIsAskedSeldomAndGetsEverythingWhenItReads) {
    StreamPair pair;
    ASSERT_TRUE(pair.OpenJoined());
    std::vector<uint8_t> bytes = RandomBytes(200000, 11);
    size_t written = 0;
    auto writeWhatFits = [&] {
        int taken = pair.transport.Write(pair.a, bytes.data() + written,
                                         static_cast<int>(std::min<size_t>(bytes.size() - written, 16384)));
        if (taken > 0) written += static_cast<size_t>(taken);
        return taken;
    };
    WaitFor([&] { return writeWhatFits() == 0 && pair.transport.FreeSpace(pair.a, nullptr) == 0; }, 5000);
    ASSERT_LT(written, bytes.size()) << "the stream took everything without a reader";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the peer's buffers are full by now
    const uint64_t before = pair.transport.Counters(pair.a).ackRequests;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const uint64_t asked = pair.transport.Counters(pair.a).ackRequests - before;
    EXPECT_LT(asked, 40u) << "requests while the peer had no room";

    std::vector<uint8_t> received;
    uint8_t buffer[65536];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (received.size() < bytes.size() && std::chrono::steady_clock::now() < end) {
        if (written < bytes.size()) writeWhatFits();
        int read = pair.transport.Read(pair.b, buffer, sizeof(buffer));
        ASSERT_GE(read, 0);
        received.insert(received.end(), buffer, buffer + read);
        if (read == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(received == bytes) << received.size() << " of " << bytes.size() << " bytes";
}

TEST(StreamTransport, APeerThatStopsAnsweringSyncsClosesTheStream) {
    SimulatedClock clock(1000);
    CStreamTransport transport(clock);
    ASSERT_TRUE(transport.Start());
    uint16_t streamPort = 0;
    uint16_t peerPort = 0;
    int handle = transport.Create(BindLoopbackUdp(streamPort), 65536, 65536);
    UniqueFd silent = BindLoopbackUdp(peerPort);
    ASSERT_TRUE(transport.SetPeer(handle, "127.0.0.1", peerPort));
    uint8_t buffer[64];
    // Each step waits for its sync to reach the silent peer, so late passes of
    // the transport's thread on a loaded machine cannot merge two steps. The
    // thread notes the clock when it starts: one that started after a step
    // needs the clock moved on a little (more time adds no sync of its own).
    auto syncArrives = [&] {
        for (int wait = 0; wait < 20; ++wait) {
            if (!ReceiveType(silent.get(), kSync, 100).empty()) return true;
            clock.Advance(20);
        }
        return false;
    };
    // Fifteen unanswered syncs, 200 ms apart, keep it open; the next one due ends it.
    for (int sync = 1; sync <= 15; ++sync) {
        clock.Advance(200);
        ASSERT_TRUE(syncArrives()) << "sync " << sync << " was not sent";
        ASSERT_EQ(0, transport.Read(handle, buffer, sizeof(buffer))) << "closed after " << sync << " syncs";
    }
    clock.Advance(200);
    WaitFor([&] { return transport.Read(handle, buffer, sizeof(buffer)) == -1; }, 2000);
    EXPECT_EQ(-1, transport.Read(handle, buffer, sizeof(buffer)));
}

TEST(StreamTransport, ThePeersCloseEndsTheStreamAfterWhatWasWritten) {
    StreamPair pair;
    ASSERT_TRUE(pair.OpenJoined());
    ASSERT_EQ(4, pair.transport.Write(pair.a, "last", 4));
    uint8_t buffer[16];
    int read = 0;
    WaitFor([&] { return (read = pair.transport.Read(pair.b, buffer, sizeof(buffer))) != 0; }, 2000);
    ASSERT_EQ(4, read);
    pair.transport.Close(pair.a);
    WaitFor([&] { return pair.transport.Read(pair.b, buffer, sizeof(buffer)) == -1; }, 2000);
    EXPECT_EQ(-1, pair.transport.Read(pair.b, buffer, sizeof(buffer)));
    EXPECT_EQ(-1, pair.transport.Write(pair.a, "x", 1));
}

TEST(StreamTransport, ClosingDuringTrafficHundredsOfTimesStaysClean) {
    std::vector<uint8_t> bytes = RandomBytes(256 << 10, 6);
    for (int round = 0; round < 200; ++round) {
        StreamPair pair;
        ASSERT_TRUE(pair.OpenJoined());
        Transfer(pair.transport, pair.a, pair.b, bytes, 2 + round % 5);
        if (round % 2) pair.transport.Close(round % 4 == 1 ? pair.a : pair.b);
        // The transport goes with its streams while datagrams are on their way.
    }
}

// The sender backs off while the stalled reader has no room: a close of
// either end, or the transport going, inside that back-off stays clean.
TEST(StreamTransport, ClosingAStalledStreamHundredsOfTimesStaysClean) {
    std::vector<uint8_t> bytes = RandomBytes(64 << 10, 12);
    for (int round = 0; round < 200; ++round) {
        StreamPair pair;
        ASSERT_TRUE(pair.OpenJoined());
        // Nobody reads at b: a's buffers fill and it waits for room.
        for (int i = 0; i < 50 && pair.transport.Write(pair.a, bytes.data(), static_cast<int>(bytes.size())) > 0; ++i) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 7));
        if (round % 3 == 1) pair.transport.Close(pair.a);
        if (round % 3 == 2) pair.transport.Close(pair.b);
    }
}

TEST(StreamTransport, RefusesBadSocketsAndWindows) {
    CStreamTransport transport;
    ASSERT_TRUE(transport.Start());
    uint16_t port = 0;
    EXPECT_EQ(-1, transport.Create(UniqueFd(), 65536, 65536));
    EXPECT_EQ(-3, transport.Create(BindLoopbackUdp(port), 1000, 65536));
    EXPECT_EQ(-1, transport.Read(99, nullptr, 0));
    EXPECT_EQ(-1, transport.Write(99, "x", 1));
    EXPECT_EQ(-1, transport.FreeSpace(99, nullptr));
}

}  // namespace
}  // namespace p2p::test
