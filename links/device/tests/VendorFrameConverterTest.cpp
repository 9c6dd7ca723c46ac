// Vendor frames rewritten into ZFrameHeader frames, from byte fixtures.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "device/VendorFrameConverter.h"
#include "stream/ZFrameHeader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the lowest byte first whatever the host's byte order: 3000, which is 0x0BB8, becomes B8
// 0B 00 00.
void Put32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The low word goes first, so all eight bytes are in little-endian order: 61234, or 0xEF32,
// becomes 32 EF and six zeros.
void Put64(Bytes& out, uint64_t value) {
    Put32(out, static_cast<uint32_t>(value));
    Put32(out, static_cast<uint32_t>(value >> 32));
}

// Adds neither a length nor a terminator, so a four-letter tag fills exactly four bytes and the
// next word starts at offset 4.
void PutText(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

// An incoming frame of the stream library around a vendor payload.
Bytes Incoming(const Bytes& payload, uint32_t frameType = kZFrameTypeVideo, uint32_t frameNumber = 77) {
    // The fields not set below stay zero, so a size or time seen in the output must come from the
    // vendor payload. The frame number, 77 by default, shows whether the converter passes it on or
    // counts for itself.
    ZFrameHeader header{};
    header.magic = kZFrameMagic;
    header.frameNumber = frameNumber;
    header.frameType = frameType;
    header.codec = kZFrameCodecGeneric;
    header.payloadLength = static_cast<uint32_t>(payload.size());
    Bytes frame(sizeof header);
    std::memcpy(frame.data(), &header, sizeof header);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// A kind-4 block of `length` bytes in all. HBMS counts its length units in
// bytes, MSV2 in four-byte words.
Bytes Block(const char* tag, bool video, uint32_t length, uint32_t w2, uint32_t w3, uint32_t w4 = 0) {
    const bool msv2 = std::string(tag) == "MSV2";
    // The length is split: the remainder goes into bits 0 to 8, the rest from bit 9 up. 600 bytes
    // of HBMS give 88 and 512, and 64 bytes of MSV2 give 0 and 16 words. The units must stay below
    // 2^19, or they would run into the video flag in bit 28.
    uint32_t low = msv2 ? length % 4 : length % 512;
    uint32_t units = msv2 ? length / 4 : length - low;
    uint32_t w1 = low | units << 9 | (video ? 1u << 28 : 0);
    Bytes block;
    PutText(block, tag);
    Put32(block, w1);
    Put32(block, w2);
    Put32(block, w3);
    // An audio header has this fifth word and takes 20 bytes, a video header 16.
    if (!video) Put32(block, w4);
    // The block size ends the loop, not i, which may wrap from 255 to 0. A length below the header
    // size adds no filler and doesn't shorten the header.
    for (uint8_t i = 0; block.size() < length; ++i) block.push_back(i);
    return block;
}

// One delivered frame, taken apart: length is what the callback was told and includes the header,
// payload is only what follows it.
struct Output {
    ZFrameHeader header;
    Bytes payload;
    int length;
};

// Ties Begin and End of a VendorFrameConverter to the lifetime of this object and gathers what it
// delivers, so every instance starts with no flavour decided and a drop count of zero.
class Converter {
public:
    explicit Converter(int kind) { m_converter.Begin(kind); }
    ~Converter() { m_converter.End(); }
    // The tests look at frames right after this call, so the converter has to deliver before
    // Convert returns.
    void Feed(const Bytes& frame) { m_converter.Convert(frame.data(), frame.size(), &Collect, this); }
    std::vector<Output> frames;
    uint32_t Dropped() const { return m_converter.DroppedFrames(); }

private:
    static void Collect(const uint8_t* frame, int length, void* user) {
        // Header and payload are copied, so nothing kept here points into the converter's memory
        // after the callback. The length must cover at least the header, or the range given to
        // assign would be reversed.
        Output out;
        std::memcpy(&out.header, frame, sizeof out.header);
        out.payload.assign(frame + sizeof out.header, frame + length);
        out.length = length;
        static_cast<Converter*>(user)->frames.push_back(out);
    }
    VendorFrameConverter m_converter;
};

// w2 of a video block: key flag, width and height in 16-pixel units, sub-second in ms.
uint32_t VideoWord(bool key, uint32_t width16, uint32_t height16, uint32_t milliseconds) {
    // Width has the seven bits 2 to 8, so above 127 units it would spill into the height. Only
    // seven bits are left for the milliseconds too, and values over 127 lose their top bits.
    return (key ? 1u : 0u) | width16 << 2 | height16 << 9 | milliseconds << 25;
}

// The sequence parameter set of a 352 x 288 stream.
const Bytes kCifSps = {0x00, 0x00, 0x00, 0x01, 0x67, 0x42, 0xc0, 0x0d, 0xda, 0x05, 0x82, 0x5b, 0x01, 0x10,
                       0x00, 0x00, 0x03, 0x00, 0x10, 0x00, 0x00, 0x03, 0x03, 0x20, 0xf1, 0x42, 0xaa, 0x00,
                       0x00, 0x00, 0x01, 0x68, 0xce, 0x0f, 0xc8, 0x00, 0x00, 0x01, 0x65, 0x88};

}  // namespace

TEST(VendorBlocks, TheFirstTaggedFrameDecidesTheFlavour) {
    Converter c(4);
    c.Feed(Incoming(Block("XXXX", true, 64, 0, 0)));
    c.Feed(Incoming(Block("MSV2", true, 64, VideoWord(true, 20, 15, 3), 1000)));
    c.Feed(Incoming(Block("HBMS", true, 64, 0, 0)));  // another flavour's tag is not a block
    ASSERT_EQ(c.frames.size(), 1u);
    const Output& out = c.frames[0];
    EXPECT_EQ(out.header.magic, kZFrameMagic);
    // The converter's own count of video frames, not the 77 of the incoming header.
    EXPECT_EQ(out.header.frameNumber, 1u);
    EXPECT_EQ(out.header.frameType, kZFrameTypeVideoKey);
    EXPECT_EQ(out.header.codec, kZFrameCodecH264);
    // 20 units of 16 pixels make 320 and 15 make 240; the 3 milliseconds become 3000 microseconds
    // below.
    EXPECT_EQ(out.header.width, 320);
    EXPECT_EQ(out.header.height, 240);
    EXPECT_EQ(out.header.seconds, 1000u);
    EXPECT_EQ(out.header.microseconds, 3000u);
    EXPECT_EQ(out.header.payloadLength, 64u);
    EXPECT_EQ(out.length, 96);
    // For this kind the payload keeps the vendor's block header, and the 96 bytes above are 32 of
    // frame header plus these 64.
    EXPECT_EQ(out.payload, Block("MSV2", true, 64, VideoWord(true, 20, 15, 3), 1000));
}

TEST(VendorBlocks, BlocksInOneFrameAndOneBlockOverThree) {
    Converter c(4);
    Bytes first = Block("HBMS", true, 600, VideoWord(false, 4, 3, 0), 5);
    // The 8 from bit 9 up is the sample rate in kHz, reported as 8000 in width; the last word, 42,
    // becomes the frame number. The block is found only through the length of the one before it,
    // at offset 600.
    Bytes audio = Block("HBMS", false, 100, 8u << 9, 6, 42);
    Bytes payload = first;
    payload.insert(payload.end(), audio.begin(), audio.end());
    c.Feed(Incoming(payload));
    ASSERT_EQ(c.frames.size(), 2u);
    EXPECT_EQ(c.frames[0].header.frameType, kZFrameTypeVideo);
    EXPECT_EQ(c.frames[0].header.width, 64);
    EXPECT_EQ(c.frames[0].payload, first);
    EXPECT_EQ(c.frames[1].header.frameType, kZFrameTypeAudio);
    EXPECT_EQ(c.frames[1].header.codec, kZFrameCodecPcma);
    EXPECT_EQ(c.frames[1].header.frameNumber, 42u);
    EXPECT_EQ(c.frames[1].header.width, 8000);  // the sample rate
    EXPECT_EQ(c.frames[1].payload, audio);

    // A block split over three incoming frames is delivered once, whole.
    Bytes big = Block("HBMS", true, 3000, VideoWord(true, 1, 1, 0), 9);
    // Only this piece carries the tag and the length. The next two have no header and are joined
    // on until 3000 bytes are there, so nothing may come out after 2000.
    c.Feed(Incoming(Bytes(big.begin(), big.begin() + 1000)));
    c.Feed(Incoming(Bytes(big.begin() + 1000, big.begin() + 2000)));
    EXPECT_EQ(c.frames.size(), 2u);
    c.Feed(Incoming(Bytes(big.begin() + 2000, big.end())));
    ASSERT_EQ(c.frames.size(), 3u);
    EXPECT_EQ(c.frames[2].length, 3000 + 32);
    EXPECT_EQ(c.frames[2].payload, big);
    EXPECT_EQ(c.frames[2].header.frameNumber, 2u);  // counts video frames

    // Loose bytes without a video frame in progress are dropped.
    c.Feed(Incoming(Bytes(50, 0xAB)));
    EXPECT_EQ(c.frames.size(), 3u);
    // Skipping loose bytes isn't counted; the counter goes up for malformed lengths.
    EXPECT_EQ(c.Dropped(), 0u);
}

TEST(VendorBlocks, MalformedLengthsAreDroppedNotReadPast) {
    struct Case {
        const char* name;
        Bytes frame;
    };
    Bytes zeroLength = Block("HBMS", true, 16, 0, 0);
    // Bytes 4 to 7 are the length word, lowest byte first, so 0x10 in byte 7 is bit 28.
    zeroLength[4] = zeroLength[5] = zeroLength[6] = zeroLength[7] = 0;
    zeroLength[7] = 0x10;  // video bit alone: length 0
    Bytes shortBlock = Block("HBMS", true, 16, 0, 0);
    shortBlock[4] = 8;  // a length of 8 bytes
    Bytes cutHeader = Block("HBMS", true, 16, 0, 0);
    cutHeader.resize(10);
    Bytes cutAudioHeader = Block("HBMS", false, 100, 0, 0);
    // The first 16 bytes are whole and would do for a video block, but the fifth word of an audio
    // header is cut in half.
    cutAudioHeader.resize(18);
    // Cut after wrapping, unlike the blocks above, so the frame header still announces 64 bytes
    // while 63 are left.
    Bytes beyond = Incoming(Block("HBMS", true, 64, 0, 0));
    beyond.resize(beyond.size() - 1);  // the header announces one byte more than the frame holds
    Bytes shortFrame = Incoming({});
    shortFrame.resize(31);
    // The audio case has all its 3000 bytes and is still refused, though a video block of that
    // size is delivered: audio has a smaller limit.
    std::vector<Case> cases = {
        {"zero block length", Incoming(zeroLength)},
        {"audio longer than its buffer", Incoming(Block("HBMS", false, 3000, 0, 0))},
        {"block shorter than its own header", Incoming(shortBlock)},
        {"block header cut short", Incoming(cutHeader)},
        {"audio block header cut short", Incoming(cutAudioHeader)},
        {"payload beyond the frame", beyond},
        {"frame shorter than its header", shortFrame},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Converter c(4);
        c.Feed(Incoming(Block("HBMS", true, 20, 0, 0)));  // decides the flavour
        ASSERT_EQ(c.frames.size(), 1u);
        c.Feed(test.frame);
        EXPECT_EQ(c.frames.size(), 1u);
        EXPECT_EQ(c.Dropped(), 1u);
        // The stream goes on with the next good block.
        c.Feed(Incoming(Block("HBMS", true, 20, 0, 0)));
        EXPECT_EQ(c.frames.size(), 2u);
    }
}

TEST(VendorBlocks, EndOfStreamPassesUnchanged) {
    // The frame is the first one fed, so for kind 4 it must pass even before a tag has decided the
    // flavour.
    for (int kind : {4, 6, 7}) {
        Converter c(kind);
        Bytes end = Incoming({}, kZFrameTypeEndOfStream);
        c.Feed(end);
        ASSERT_EQ(c.frames.size(), 1u) << kind;
        EXPECT_EQ(c.frames[0].header.frameType, kZFrameTypeEndOfStream);
        EXPECT_EQ(c.frames[0].length, 32);
    }
}

TEST(VendorHeaders, AudioAndVideoWithTheirPictureSize) {
    Converter c(6);
    // Builds a 16-byte vendor header: tag, a zero word, the time in microseconds and the key flag.
    // 3500000 comes out as 3 seconds and 500000 microseconds. Unlike kind 4, this header is not
    // part of the delivered payload, and the frame number 12 is taken over from the incoming
    // header.
    auto frame = [](const char* tag, uint32_t time, uint32_t key, const Bytes& data) {
        Bytes payload;
        PutText(payload, tag);
        Put32(payload, 0);
        Put32(payload, time);
        Put32(payload, key);
        payload.insert(payload.end(), data.begin(), data.end());
        return Incoming(payload, kZFrameTypeVideo, 12);
    };
    c.Feed(frame("HXAF", 3500000, 0, Bytes(160, 0x55)));
    c.Feed(frame("HXVF", 4000250, 0, Bytes(10, 1)));  // before any parameter set: no size
    c.Feed(frame("HXVF", 4040000, 1, kCifSps));       // key frame with its parameter set
    c.Feed(frame("HXVF", 4080000, 1, Bytes(20, 0)));  // key frame without: keeps the size
    c.Feed(frame("HXVF", 4120000, 0, Bytes(20, 0)));
    ASSERT_EQ(c.frames.size(), 5u);
    EXPECT_EQ(c.frames[0].header.frameType, kZFrameTypeAudio);
    EXPECT_EQ(c.frames[0].header.codec, kZFrameCodecPcma);
    EXPECT_EQ(c.frames[0].header.width, 8000);
    EXPECT_EQ(c.frames[0].header.height, 0);
    EXPECT_EQ(c.frames[0].header.seconds, 3u);
    EXPECT_EQ(c.frames[0].header.microseconds, 500000u);
    EXPECT_EQ(c.frames[0].header.frameNumber, 12u);
    EXPECT_EQ(c.frames[0].payload, Bytes(160, 0x55));
    EXPECT_EQ(c.frames[1].header.frameType, kZFrameTypeVideo);
    EXPECT_EQ(c.frames[1].header.microseconds, 250u);
    EXPECT_EQ(c.frames[1].header.width, 0);
    EXPECT_EQ(c.frames[2].header.frameType, kZFrameTypeVideoKey);
    EXPECT_EQ(c.frames[2].header.width, 352);
    EXPECT_EQ(c.frames[2].header.height, 288);
    EXPECT_EQ(c.frames[2].payload, kCifSps);
    // The size read from the parameter set two lines of input earlier is remembered and also given
    // to frames that carry none.
    EXPECT_EQ(c.frames[3].header.width, 352);
    EXPECT_EQ(c.frames[4].header.height, 288);

    c.Feed(Incoming(Bytes(15, 0)));  // shorter than the vendor header
    EXPECT_EQ(c.frames.size(), 5u);
    EXPECT_EQ(c.Dropped(), 1u);
}

TEST(VendorRecords, VideoAudioAndRefusedRecords) {
    // The announced length is separate from the data, so a record can claim more than it holds.
    // The fields put it at offset 72 and the data at 76; the two resize calls fill the gaps with
    // zeros.
    auto record = [](uint32_t valid, uint32_t media, uint32_t audioCodec, uint32_t key, uint64_t ms, const Bytes& data,
                     uint32_t announced) {
        Bytes payload;
        Put32(payload, valid);
        Put32(payload, media);
        Put32(payload, audioCodec);
        Put32(payload, 0);
        Put32(payload, 900);  // frame number
        Put32(payload, key);
        Put64(payload, ms);
        payload.resize(payload.size() + 12);
        Put32(payload, 1280);
        Put32(payload, 720);
        payload.resize(payload.size() + 20);
        Put32(payload, announced);
        payload.insert(payload.end(), data.begin(), data.end());
        return Incoming(payload);
    };
    Converter c(7);
    c.Feed(record(1, 1, 0, 1, 61234, Bytes(40, 7), 40));
    c.Feed(record(1, 2, 102, 0, 1000, Bytes(8, 1), 8));
    c.Feed(record(1, 2, 103, 0, 1000, Bytes(8, 2), 8));
    c.Feed(record(1, 2, 104, 0, 1000, Bytes(8, 3), 8));  // unknown audio codec
    c.Feed(record(0, 1, 0, 1, 1000, Bytes(8, 4), 8));    // not valid
    ASSERT_EQ(c.frames.size(), 3u);
    EXPECT_EQ(c.frames[0].header.frameType, kZFrameTypeVideoKey);
    EXPECT_EQ(c.frames[0].header.codec, kZFrameCodecH264);
    EXPECT_EQ(c.frames[0].header.frameNumber, 900u);
    EXPECT_EQ(c.frames[0].header.width, 1280);
    EXPECT_EQ(c.frames[0].header.height, 720);
    // 61234 milliseconds are split into 61 seconds and 234 milliseconds, given as 234000
    // microseconds.
    EXPECT_EQ(c.frames[0].header.seconds, 61u);
    EXPECT_EQ(c.frames[0].header.microseconds, 234000u);
    EXPECT_EQ(c.frames[0].payload, Bytes(40, 7));
    EXPECT_EQ(c.frames[1].header.codec, kZFrameCodecPcma);
    EXPECT_EQ(c.frames[1].header.frameType, kZFrameTypeAudio);
    EXPECT_EQ(c.frames[1].header.width, 8000);
    EXPECT_EQ(c.frames[2].header.codec, kZFrameCodecPcmu);
    // The unknown codec and the record marked not valid are passed over without being counted, as
    // their lengths are in order.
    EXPECT_EQ(c.Dropped(), 0u);

    // A data length beyond the frame, or a record cut before its data length.
    c.Feed(record(1, 1, 0, 1, 0, Bytes(8, 1), 9));
    // Added to the 76 bytes before the data in 32 bits, this length would wrap to 75 and seem to
    // fit, so the check must not rely on such a sum.
    c.Feed(record(1, 1, 0, 1, 0, Bytes(8, 1), 0xFFFFFFFF));
    Bytes cut = record(1, 1, 0, 1, 0, {}, 0);
    cut.resize(cut.size() - 1);
    // The frame header is lowered to match the missing byte, so that the record's own length check
    // has to refuse it and not the check of the frame around it.
    reinterpret_cast<ZFrameHeader*>(cut.data())->payloadLength -= 1;
    c.Feed(cut);
    EXPECT_EQ(c.frames.size(), 3u);
    EXPECT_EQ(c.Dropped(), 3u);
}

TEST(VendorFrames, OtherKindsAreNotConverted) {
    for (int kind : {0, 1, 2, 3, 5, 8, 9, 10}) {
        EXPECT_FALSE(VendorFrameConverter::Converts(kind)) << kind;
        Converter c(kind);
        // A block that kind 4 would deliver, so the empty result is due to the kind alone.
        c.Feed(Incoming(Block("HBMS", true, 20, 0, 0)));
        EXPECT_TRUE(c.frames.empty());
    }
}
