// Packet-sequence tables fed straight into the reassembly, without a network.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "stream/rtp/G711PayloadRules.h"
#include "stream/rtp/GenericPayloadRules.h"
#include "stream/rtp/H264PayloadRules.h"
#include "stream/rtp/RtpFrameAssembler.h"
#include "stream/rtp/RtpFrameTarget.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Values for the header extension that Build() writes big-endian behind the RTP header. The member
// order matters, because the tests fill it by brace list, as in {Profile(4), 25, 0, 1, 160}.
struct Ext {
    uint8_t profile = 0x40;  // frame type in bits 5..2
    // Lands at packet offset 16, after 12 header bytes and 4 bytes of extension header. The H.264
    // tests read it back as the width, the audio and generic tests as the rate.
    uint16_t word16 = 0;
    uint16_t word18 = 0;
    uint32_t frameNumber = 0;
    // Announced size of the whole frame, not of this packet. For H.264 it includes the 4-byte
    // start code; for generic payloads it leaves out the fragment headers.
    uint32_t frameLength = 0;
};

// One row of a packet table. Loss is expressed by leaving out a sequence number, so the numbers
// must otherwise run on without holes.
struct Pkt {
    Pkt(uint16_t s, uint32_t t, bool m, Bytes p, bool x = false, Ext e = Ext())
        : seq(s), ts(t), marker(m), payload(std::move(p)), hasExt(x), ext(e) {}
    uint16_t seq;
    uint32_t ts;
    bool marker;
    Bytes payload;
    bool hasExt;
    Ext ext;
    // Has to equal the payload type Feed() gives the assembler, which is also 96.
    uint8_t payloadType = 96;
};

// Type 15 gives 0x40 | 0x3C = 0x7C. Types must stay within 0 to 15: 16 << 2 is 0x40 and would
// vanish in the fixed bit.
uint8_t Profile(uint32_t frameType) { return static_cast<uint8_t>(0x40 | (frameType << 2)); }

// Serialises a row in network byte order. The payload starts at offset 12, or at 28 when an
// extension is present. The last four header bytes are a constant SSRC, so all packets belong to
// one source.
Bytes Build(const Pkt& p) {
    Bytes b = {static_cast<uint8_t>(0x80 | (p.hasExt ? 0x10 : 0)),
               static_cast<uint8_t>((p.marker ? 0x80 : 0) | p.payloadType),
               static_cast<uint8_t>(p.seq >> 8),
               static_cast<uint8_t>(p.seq),
               static_cast<uint8_t>(p.ts >> 24),
               static_cast<uint8_t>(p.ts >> 16),
               static_cast<uint8_t>(p.ts >> 8),
               static_cast<uint8_t>(p.ts),
               0x12,
               0x34,
               0x56,
               0x78};
    // The length field counts 32-bit words after the 4-byte extension header: 3 words are the 12
    // bytes of word16, word18, frameNumber and frameLength. Adding a field means raising that 3 as
    // well.
    if (p.hasExt) {
        const Ext& e = p.ext;
        Bytes x = {e.profile,
                   0,
                   0,
                   3,
                   static_cast<uint8_t>(e.word16 >> 8),
                   static_cast<uint8_t>(e.word16),
                   static_cast<uint8_t>(e.word18 >> 8),
                   static_cast<uint8_t>(e.word18),
                   static_cast<uint8_t>(e.frameNumber >> 24),
                   static_cast<uint8_t>(e.frameNumber >> 16),
                   static_cast<uint8_t>(e.frameNumber >> 8),
                   static_cast<uint8_t>(e.frameNumber),
                   static_cast<uint8_t>(e.frameLength >> 24),
                   static_cast<uint8_t>(e.frameLength >> 16),
                   static_cast<uint8_t>(e.frameLength >> 8),
                   static_cast<uint8_t>(e.frameLength)};
        b.insert(b.end(), x.begin(), x.end());
    }
    b.insert(b.end(), p.payload.begin(), p.payload.end());
    return b;
}

struct Frame {
    Bytes bytes;
    size_t truncated;
    uint32_t seconds;
    uint32_t microseconds;
    RtpFrameInfo info;
};

// Stands in for the sink: it lends one buffer for the payload and keeps a copy of each frame
// handed on. The default growLimit of 0 refuses any real growth, so the capacity is then fixed.
class RecordingTarget : public IRtpFrameTarget {
public:
    explicit RecordingTarget(size_t capacity, size_t growLimit = 0) : m_area(capacity), m_growLimit(growLimit) {}
    uint8_t* PayloadArea() override { return m_area.data(); }
    size_t PayloadCapacity() const override { return m_area.size(); }
    bool GrowPayload(size_t size) override {
        // The refusal comes before the resize, so a huge request such as 0xFFFFFFF0 allocates
        // nothing and leaves the area as it was.
        if (size > m_growLimit) return false;
        // Resizing keeps the bytes already collected but may move them, so a pointer obtained
        // earlier from PayloadArea() must be fetched again.
        m_area.resize(size);
        return true;
    }
    void OnFrame(const RtpFrame& f) override {
        // The bytes are copied because the next frame is written into the same area. f.size must
        // not exceed the area; what did not fit is reported in f.truncated instead.
        frames.push_back(
            {Bytes(m_area.begin(), m_area.begin() + f.size), f.truncated, f.seconds, f.microseconds, f.info});
    }
    std::vector<Frame> frames;

private:
    Bytes m_area;
    size_t m_growLimit;
};

// Runs packets through a fresh assembler and returns the frames handed on.
std::vector<Frame> Feed(RtpPayloadRules& rules, const std::vector<Pkt>& packets, size_t capacity = 4096,
                        size_t growLimit = 0, uint32_t clockRate = 90000) {
    RtpFrameAssembler assembler(rules, 96, clockRate);
    RecordingTarget target(capacity, growLimit);
    assembler.SetTarget(&target);
    for (const Pkt& p : packets) {
        // The datagram lives for one loop pass only, so whatever the assembler needs later must
        // already be in the target's area.
        Bytes b = Build(p);
        assembler.HandlePacket(b.data(), b.size());
    }
    // Nothing is flushed at the end. A picture without extension that still waits for the next
    // timestamp is missing from the result, which is why many tables end with an extra slice.
    return target.frames;
}

// The constants below are built with this during static initialisation. They run from top to
// bottom, so a part must be defined above the constant that uses it.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kStart = {0, 0, 0, 1};
const Bytes kSps = {0x67, 0x42, 0x00, 0x1f, 0xaa};
const Bytes kPps = {0x68, 0xce, 0x3c, 0x80};
const Bytes kIdrData1 = {0x11, 0x12, 0x13};
const Bytes kIdrData2 = {0x21, 0x22};
const Bytes kIdrData3 = {0x31, 0x32, 0x33, 0x34};
const Bytes kSlice = {0x41, 0x9a, 0x02, 0x03};
// FU-A of an IDR slice (NRI 3, type 5): indicator 0x7C, header start 0x85, middle 0x05, end 0x45.
const Bytes kFuStart = Cat({{0x7C, 0x85}, kIdrData1});
const Bytes kFuMiddle = Cat({{0x7C, 0x05}, kIdrData2});
const Bytes kFuEnd = Cat({{0x7C, 0x45}, kIdrData3});
// The unit as it must come out of the three fragments. Its first byte joins the top bits of the
// indicator, 0x7C & 0xE0 = 0x60, with the type in the fragment header, 0x85 & 0x1F = 5. The size
// is 1 + 3 + 2 + 4 = 10 bytes.
const Bytes kIdrUnit = Cat({{0x65}, kIdrData1, kIdrData2, kIdrData3});
// An aggregate of type 24 (0x78 & 0x1F), with a 16-bit size before each unit: 5 for kSps and 4 for
// kPps.
const Bytes kStapA = Cat({{0x78, 0x00, 0x05}, kSps, {0x00, 0x04}, kPps});

Ext H264Ext(uint32_t type, uint32_t number, uint32_t length) { return {Profile(type), 1920, 1080, number, length}; }

TEST(RtpReassembly, StandardH264AccessUnitsAreSplitIntoStartCodedUnits) {
    H264PayloadRules rules(nullptr);
    auto frames = Feed(rules, {{1, 3000, false, kStapA},
                               {2, 3000, false, kFuStart},
                               {3, 3000, false, kFuMiddle},
                               {4, 3000, true, kFuEnd},
                               {5, 6000, true, kSlice},
                               {6, 9000, true, kSlice}});
    // Three timestamps give two frames. Without an extension a picture ends when the next
    // timestamp arrives, so the slice at 9000 is still open despite its marker.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes, Cat({kStart, kSps, kStart, kPps, kStart, kIdrUnit}));
    EXPECT_EQ(frames[1].bytes, Cat({kStart, kSlice}));
    EXPECT_FALSE(frames[0].info.extended);
    // Timestamp 3000 at 90 kHz is 33 ms.
    EXPECT_EQ(frames[0].seconds, 0u);
    EXPECT_EQ(frames[0].microseconds, 33000u);
}

TEST(RtpReassembly, AStreamStartingAtTimestampZeroKeepsItsFirstPictureApart) {
    // Cameras announce rtptime=0; the first picture then has timestamp 0.
    H264PayloadRules rules(nullptr);
    // If 0 were taken to mean that no timestamp has been seen yet, the change to 3600 would go
    // unnoticed and the slice would be joined to the first picture.
    auto frames = Feed(rules, {{1, 0, false, kFuStart},
                               {2, 0, false, kFuMiddle},
                               {3, 0, true, kFuEnd},
                               {4, 3600, true, kSlice},
                               {5, 7200, true, kSlice}});
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes, Cat({kStart, kIdrUnit}));
    EXPECT_EQ(frames[0].microseconds, 0u);
    EXPECT_EQ(frames[1].bytes, Cat({kStart, kSlice}));
    EXPECT_EQ(frames[1].microseconds, 40000u);
}

// In this aggregate the size also covers the order difference (1 byte) and the time offset (2
// bytes): 8 stands for 3 + 5 bytes of kSps, 7 for 3 + 4 bytes of kPps. Copying by the bare size
// would run into the next unit.
TEST(RtpReassembly, MultiTimeAggregatesAreSplitToo) {
    H264PayloadRules rules(nullptr);
    // MTAP16: decoding order base, then per unit its size, order difference and time offset.
    const Bytes mtap =
        Cat({{0x7A, 0x00, 0x01}, {0x00, 0x08, 0x00, 0x00, 0x00}, kSps, {0x00, 0x07, 0x00, 0x00, 0x00}, kPps});
    auto frames = Feed(rules, {{1, 3000, true, mtap}, {2, 6000, true, kSlice}});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, Cat({kStart, kSps, kStart, kPps}));
}

TEST(RtpReassembly, LengthPrefixOptionPrecedesEachUnitWithItsLength) {
    // A non-null pointer to 0 selects length prefixes, while the null pointer in the other tests
    // gives start codes.
    int32_t option = 0;
    H264PayloadRules rules(&option);
    auto frames = Feed(rules, {{1, 3000, false, kStapA},
                               {2, 3000, false, kFuStart},
                               {3, 3000, false, kFuMiddle},
                               {4, 3000, true, kFuEnd},
                               {5, 6000, true, kSlice}});
    ASSERT_EQ(frames.size(), 1u);
    // The prefix is four bytes, big-endian, and does not count itself. For the fragmented unit the
    // 10 is only certain once the end fragment is in.
    EXPECT_EQ(frames[0].bytes, Cat({{0, 0, 0, 5}, kSps, {0, 0, 0, 4}, kPps, {0, 0, 0, 10}, kIdrUnit}));
}

TEST(RtpReassembly, LostFragmentDropsOnlyTheDamagedAccessUnitOfAStandardStream) {
    H264PayloadRules rules(nullptr);
    auto frames = Feed(rules, {{1, 3000, true, kSlice},
                               {2, 6000, false, kFuStart},
                               /* 3 lost */ {4, 6000, true, kFuEnd},
                               {5, 9000, true, kSlice},
                               {6, 12000, true, kSlice}});
    // Of four timestamps, 6000 is dropped for its missing fragment and 12000 is still open. The
    // picture at 3000 was already handed on when packet 2 brought a new timestamp, before the gap
    // showed.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes, Cat({kStart, kSlice}));
    EXPECT_EQ(frames[1].bytes, Cat({kStart, kSlice}));
    EXPECT_EQ(frames[1].microseconds, 100000u);  // ts 9000
}

TEST(RtpReassembly, GapAtAnAccessUnitBoundaryNeverHandsOnAHeadlessUnit) {
    H264PayloadRules rules(nullptr);
    // The first packet of the unit at 6000 is lost: its remaining fragments must not form a frame.
    auto frames = Feed(rules, {{1, 3000, true, kSlice},
                               /* 2 lost */ {3, 6000, false, kFuMiddle},
                               {4, 6000, true, kFuEnd},
                               {5, 9000, true, kSlice},
                               {6, 12000, true, kSlice}});
    for (const Frame& f : frames) EXPECT_EQ(Bytes(f.bytes.begin(), f.bytes.begin() + 4), kStart);
    // The slice at 3000 is not handed on either: it was still open when the gap showed at packet
    // 3, unlike in the test above. 12000 remains open, so only 9000 comes out.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].microseconds, 100000u);
}

TEST(RtpReassembly, ExtendedFuFrameInOrderAndWithTheMiddleLost) {
    H264PayloadRules rules(nullptr);
    // The announced length counts the start code: 4 + 10 = 14.
    const uint32_t len = static_cast<uint32_t>(4 + kIdrUnit.size());
    auto frames = Feed(rules, {{1, 3000, false, kFuStart, true, H264Ext(1, 7, len)},
                               {2, 3000, false, kFuMiddle, true, H264Ext(1, 7, len)},
                               {3, 3000, true, kFuEnd, true, H264Ext(1, 7, len)},
                               {4, 6000, false, kFuStart, true, H264Ext(2, 8, len)},
                               /* 5 lost */ {6, 6000, true, kFuEnd, true, H264Ext(2, 8, len)},
                               {7, 9000, true, kSlice, true, H264Ext(2, 9, 4 + 4)}});
    // Frames with the extension end at the marker, so the one at 9000 is delivered although no
    // packet follows it.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].bytes, Cat({kStart, kIdrUnit}));
    EXPECT_TRUE(frames[0].info.extended);
    EXPECT_EQ(frames[0].info.frameNumber, 7u);
    EXPECT_EQ(frames[0].info.width, 1920);
    // The end fragment alone: shorter than the announced length, so the sink drops it.
    EXPECT_EQ(frames[1].bytes, kIdrData3);
    // 4 bytes against the announced 14. A damaged extended frame is still handed on, and this
    // mismatch is how the receiver can tell.
    EXPECT_NE(frames[1].bytes.size(), frames[1].info.frameLength);
    EXPECT_EQ(frames[2].bytes, Cat({kStart, kSlice}));
    EXPECT_EQ(frames[2].info.frameNumber, 9u);
}

// Packet 10 carries the marker and its frame is complete, so the jump to 14 touches no collected
// data. Both announce 8 bytes, start code plus the 4 of kSlice.
TEST(RtpReassembly, ExtendedGapBetweenFramesDropsNothing) {
    H264PayloadRules rules(nullptr);
    auto frames = Feed(
        rules, {{10, 3000, true, kSlice, true, H264Ext(2, 1, 8)}, {14, 6000, true, kSlice, true, H264Ext(2, 2, 8)}});
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].info.frameNumber, 2u);
    EXPECT_EQ(frames[1].bytes, Cat({kStart, kSlice}));
}

TEST(RtpReassembly, ExtendedPayloadBeyondTheAreaIsTruncatedAndCounted) {
    H264PayloadRules rules(nullptr);
    Bytes big(100, 0x41);
    auto frames = Feed(rules, {{1, 3000, true, big, true, H264Ext(2, 1, 104)}}, 50);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes.size(), 50u);
    // Start code and payload make 104 bytes. The area holds 50 and may not grow, so 54 are counted
    // as lost.
    EXPECT_EQ(frames[0].truncated, 54u);
}

TEST(RtpReassembly, StandardFrameBeyondTheAreaIsDropped) {
    H264PayloadRules rules(nullptr);
    Bytes big(100, 0x41);
    // Same payload and area as in the test above, but without an extension, so the picture is
    // dropped whole instead of being cut.
    auto frames = Feed(rules, {{1, 3000, true, big}, {2, 6000, true, kSlice}, {3, 9000, true, kSlice}}, 50);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, Cat({kStart, kSlice}));
}

TEST(RtpReassembly, ForeignExtensionIsNotReadAsFrameInformation) {
    H264PayloadRules rules(nullptr);
    // Neither profile has the top bits 01 that Profile() sets; both start with 10. Looking at the
    // type bits alone would make 0xBE an end of stream.
    Ext foreign{0x80, 1920, 1080, 5, 999};
    Ext oneByteHeader{0xBE, 0, 0, 0, 0};  // RFC 8285 0xBEDE: bits 5..2 of 0xBE read as 15
    auto frames = Feed(rules, {{1, 3000, true, kSlice, true, foreign},
                               {2, 6000, true, kSlice, true, oneByteHeader},
                               {3, 9000, true, kSlice, true, foreign}});
    // Two frames from three packets show that they are treated as standard ones, with the last
    // still open. Width stays 0, so the 1920 was not picked up.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_FALSE(frames[0].info.extended);
    EXPECT_EQ(frames[0].bytes, Cat({kStart, kSlice}));
    EXPECT_EQ(frames[0].info.width, 0);
}

TEST(RtpReassembly, EndOfStreamPacketHandsOnAnEmptyType15Frame) {
    G711PayloadRules rules;
    Ext audio{Profile(4), 25, 0, 1, 160};
    // No payload at all: the packet must still produce a frame, since its type is the whole
    // message.
    Ext end{Profile(15), 0, 0, 2, 0};
    auto frames =
        Feed(rules, {{1, 160, true, Bytes(160, 0xD5), true, audio}, {2, 320, true, {}, true, end}}, 4096, 0, 8000);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes.size(), 160u);
    EXPECT_EQ(frames[1].bytes.size(), 0u);
    EXPECT_EQ(frames[1].info.frameType, 15u);
    EXPECT_EQ(frames[1].info.frameNumber, 2u);
}

TEST(RtpReassembly, EndOfStreamPacketFirstHandsOnTheFinishedLastPictureOfAStandardStream) {
    // A storage server's stream without frame information: the last picture
    // has no next timestamp to end it, only the end-of-record packet.
    H264PayloadRules rules(nullptr);
    // The end packet below repeats timestamp 6000 and has no marker, so no change of timestamp can
    // finish the last picture. It has to be completed by the end packet itself, ahead of the end
    // frame.
    Ext end{Profile(15), 0, 0, 7, 0};
    auto frames = Feed(rules, {{1, 3000, true, kSlice},
                               {2, 6000, false, kFuStart},
                               {3, 6000, false, kFuMiddle},
                               {4, 6000, true, kFuEnd},
                               {5, 6000, false, {}, true, end}});
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].bytes, Cat({kStart, kIdrUnit}));
    EXPECT_FALSE(frames[1].info.extended);
    // 6000 / 90 is 66.67 ms, cut to whole milliseconds.
    EXPECT_EQ(frames[1].microseconds, 66000u);
    EXPECT_TRUE(frames[2].bytes.empty());
    EXPECT_EQ(frames[2].info.frameType, 15u);
    EXPECT_EQ(frames[2].info.frameNumber, 7u);

    // A picture cut short (no marker bit, or a unit still open) is not taken
    // for a whole one: it goes on inside the end-of-stream frame as received.
    const std::vector<std::vector<Pkt>> unfinished = {
        {{1, 3000, true, kSlice}, {2, 6000, false, kSlice}, {3, 6000, false, {}, true, end}},
        {{1, 3000, true, kSlice}, {2, 6000, true, kFuStart}, {3, 6000, false, {}, true, end}}};
    // The first sequence lacks the marker. The second has it, but its fragmented unit never got an
    // end fragment. Either one is enough to keep the picture from counting as whole.
    for (const auto& packets : unfinished) {
        H264PayloadRules cutRules(nullptr);
        auto cut = Feed(cutRules, packets);
        // Just the slice at 3000 and the end frame, which is not empty here because it carries the
        // leftover bytes.
        ASSERT_EQ(cut.size(), 2u);
        EXPECT_EQ(cut[1].info.frameType, 15u);
        EXPECT_FALSE(cut[1].bytes.empty());
    }
}

TEST(RtpReassembly, G711PacketsAreFramesCarryingTheExtensionRate) {
    G711PayloadRules rules;
    Ext audio{Profile(4), 25, 0, 1, 160};
    auto frames = Feed(rules,
                       {{1, 160, true, Bytes(160, 0xD5), true, audio},
                        {2, 320, true, Bytes(160, 0x55), true, audio},
                        {3, 480, true, Bytes(160, 0x55), true, audio}},
                       4096, 0, 8000);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].bytes, Bytes(160, 0xD5));
    EXPECT_EQ(frames[0].info.rate, 25);
    // 320 ticks at 8000 Hz are 40 ms; each packet of 160 bytes lasts 20 ms.
    EXPECT_EQ(frames[1].microseconds, 40000u);

    G711PayloadRules plain;
    auto plainFrames = Feed(plain, {{1, 160, true, Bytes(160, 0xD5)}, {2, 320, true, Bytes(160, 0x55)}}, 4096, 0, 8000);
    ASSERT_EQ(plainFrames.size(), 1u);  // a frame without extension ends when the next timestamp arrives
    // No extension supplied a type here, yet it is the same 4 that the audio extension above
    // announces.
    EXPECT_EQ(plainFrames[0].info.frameType, 4u);
    EXPECT_EQ(plainFrames[0].microseconds, 20000u);
}

Ext GenericExt(uint32_t number, uint32_t length) { return {Profile(2), 96, 0, number, length}; }

TEST(RtpReassembly, GenericFragmentsFormOneFrame) {
    GenericPayloadRules rules;
    // DD CC 05 00 02 00 01 00: frame 5, two fragments, first fragment.
    Bytes f1 = Cat({{0xDD, 0xCC, 0x05, 0x00, 0x02, 0x00, 0x01, 0x00}, Bytes(10, 1)});
    Bytes f2 = Cat({{0xDD, 0xCC, 0x05, 0x00, 0x02, 0x00, 0x02, 0x00}, Bytes(6, 2)});
    auto frames =
        Feed(rules, {{1, 3000, false, f1, true, GenericExt(40, 16)}, {2, 3000, true, f2, true, GenericExt(41, 16)}});
    // The 8 header bytes of each fragment are stripped: 10 + 6 payload bytes match the announced
    // 16.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, Cat({Bytes(10, 1), Bytes(6, 2)}));
    EXPECT_EQ(frames[0].info.frameNumber, 41u);  // the last fragment's extension
    EXPECT_EQ(frames[0].info.rate, 96);
}

TEST(RtpReassembly, GenericFrameWithALostFragmentIsNotDelivered) {
    GenericPayloadRules rules;
    // A 4-byte header followed by four bytes holding the fragment number, so the content shows
    // which fragment it came from.
    auto frag = [](uint8_t frame, uint8_t count, uint8_t number) {
        return Cat({{0xAA, frame, count, number}, Bytes(4, number)});
    };
    // The three fragments that arrive hold 3 * 4 = 12 bytes, exactly the announced length. A
    // length comparison alone would accept the frame, so the loss must be noticed by the
    // numbering.
    auto frames = Feed(rules, {{1, 3000, false, frag(1, 4, 1), true, GenericExt(1, 12)},
                               /* 2 lost */ {3, 3000, false, frag(1, 4, 3), true, GenericExt(1, 12)},
                               {4, 3000, true, frag(1, 4, 4), true, GenericExt(1, 12)},
                               {5, 6000, true, frag(2, 1, 1), true, GenericExt(2, 4)}});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, Bytes(4, 1));
    // Needed besides the byte check, because fragment 1 of the damaged frame holds the same four
    // bytes.
    EXPECT_EQ(frames[0].info.frameNumber, 2u);
}

TEST(RtpReassembly, GenericFrameLengthGrowsTheAreaOnlyUpToTheSinkLimit) {
    GenericPayloadRules rules;
    Bytes frag = Cat({{0xAA, 1, 1, 1}, Bytes(100, 7)});
    // The announced 100 bytes exceed the area of 50 but stay below the limit of 1000, so the area
    // grows before the data is stored.
    auto grown = Feed(rules, {{1, 3000, true, frag, true, GenericExt(1, 100)}}, 50, 1000);
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(grown[0].bytes, Bytes(100, 7));

    GenericPayloadRules refused;
    auto dropped = Feed(refused,
                        {{1, 3000, true, frag, true, GenericExt(1, 0xFFFFFFF0u)},
                         {2, 6000, true, Cat({{0xAA, 2, 1, 1}, Bytes(4, 9)}), true, GenericExt(2, 4)}},
                        50, 1000);
    // The first frame is dropped because growth to its announced length is refused, even though
    // only 100 bytes came. The next one needs 4 bytes and fits the unchanged area.
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].bytes, Bytes(4, 9));
}

TEST(RtpReassembly, MalformedPacketsAreDiscarded) {
    H264PayloadRules rules(nullptr);
    std::vector<Pkt> packets = {
        {1, 3000, true, {0x7C}},                    // fragmentation unit without its header
        {2, 6000, true, {0x78, 0x00, 0x09, 0x67}},  // aggregate unit longer than the packet
        {3, 9000, true, {0x78, 0x00}},              // aggregate without units
        {4, 12000, true, kSlice},
        {5, 15000, true, kSlice},
    };
    auto frames = Feed(rules, packets);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, Cat({kStart, kSlice}));
    // 12000 / 90 is 133.33 ms, so the frame is the slice of packet 4. Packet 5 only serves to end
    // it.
    EXPECT_EQ(frames[0].microseconds, 133000u);

    // Datagrams too short for their RTP header are dropped, never kept.
    RtpFrameAssembler assembler(rules, 96, 90000);
    RecordingTarget target(100);
    assembler.SetTarget(&target);
    // One byte short of the fixed 12-byte header.
    uint8_t shortPacket[11] = {0x80};
    assembler.HandlePacket(shortPacket, sizeof shortPacket);
    // 0x90 is version 2 with the extension bit, which requires 16 bytes up to the end of the
    // extension header; only 14 are there. The payload type 96 matches, so the length is the
    // reason for the drop.
    uint8_t extensionCut[14] = {0x90, 96, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0x40, 0};
    assembler.HandlePacket(extensionCut, sizeof extensionCut);
    EXPECT_EQ(assembler.PacketCount(), 0u);
}

// The header is read by the RTP rules: only version 2 counts, and padding
// (its length in the last byte) is never copied into a frame.
TEST(RtpReassembly, PaddingIsStrippedAndOtherVersionsAreDropped) {
    G711PayloadRules rules;
    RtpFrameAssembler assembler(rules, 96, 8000);
    RecordingTarget target(100);
    assembler.SetTarget(&target);
    auto send = [&](Bytes b) { assembler.HandlePacket(b.data(), b.size()); };

    // The last byte, 3, counts the padding including itself. Setting the padding bit 0x20 below
    // makes these three bytes padding; without it the frame would have six bytes.
    Bytes padded = Cat({Build(Pkt(1, 160, true, Bytes({1, 2, 3}))), {0, 0, 3}});
    padded[0] |= 0x20;
    send(padded);
    Bytes versionZero = Build(Pkt(2, 320, true, Bytes({7, 7})));
    versionZero[0] &= 0x3F;
    send(versionZero);
    // Two bytes follow the header and the last claims 9 bytes of padding, more than there is.
    Bytes paddingBeyondPayload = Cat({Build(Pkt(2, 320, true, Bytes({8}))), {9}});
    paddingBeyondPayload[0] |= 0x20;
    send(paddingBeyondPayload);
    // Sequence number 2 again, after two rejected packets that carried it. They must leave no
    // trace, or this one could pass for a duplicate.
    send(Build(Pkt(2, 320, true, Bytes({4}))));
    send(Build(Pkt(3, 480, true, Bytes({5}))));

    ASSERT_EQ(target.frames.size(), 2u);
    EXPECT_EQ(target.frames[0].bytes, Bytes({1, 2, 3}));
    EXPECT_EQ(target.frames[1].bytes, Bytes({4}));
    // Packets 1, 2 and 3 as accepted; the two rejected ones are not counted. The last is still
    // open, hence two frames above.
    EXPECT_EQ(assembler.PacketCount(), 3u);
}

TEST(RtpReassembly, PresentationTimeIsTheRtpClockInMilliseconds) {
    uint32_t s = 0, us = 0;
    RtpFrameAssembler::PresentationTime(90000, 90000, s, us);
    EXPECT_EQ(s, 1u);
    EXPECT_EQ(us, 0u);
    // 135045 / 90 is 1500.5 ms; the half millisecond is cut, leaving 1 s and 500000 us.
    RtpFrameAssembler::PresentationTime(135045, 90000, s, us);
    EXPECT_EQ(s, 1u);
    EXPECT_EQ(us, 500000u);
    // The largest timestamp: multiplied by 1000 it no longer fits 32 bits, so the conversion needs
    // wider arithmetic to reach 47721 s.
    RtpFrameAssembler::PresentationTime(0xFFFFFFFFu, 90000, s, us);
    EXPECT_EQ(s, 47721u);
    EXPECT_LT(us, 1000000u);
    // No division may take place here. s still holds 47721 from the call before, so the zeros show
    // that the outputs are written in this case too.
    RtpFrameAssembler::PresentationTime(1234, 0, s, us);  // a clock rate of 0 from a bad SDP
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(us, 0u);
}

}  // namespace
