/*
 * Checks both directions of the search wire format, a 152-byte little-endian header with an
 * optional payload behind it. The parser is fed bytes laid out by hand at fixed offsets, so an
 * error shared with the encoder cannot hide; only the last test encodes and then parses. Parsing
 * also reports how many bytes it used up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/search/ZSearchPacket.h"

namespace {
// A header as a device may send it, byte for byte: texts may fill their
// fields without a terminating zero.
std::vector<uint8_t> RawPacket(const std::string& source, const std::string& destination, int32_t regno, int32_t length,
                               const std::string& payload) {
    std::vector<uint8_t> bytes(kSearchHeaderSize + payload.size(), 0);
    std::memcpy(bytes.data(), source.data(), std::min<size_t>(source.size(), 32));
    std::memcpy(bytes.data() + 32, destination.data(), std::min<size_t>(destination.size(), 32));
    // Writes the low byte first: 0x0102 becomes 02 01 00 00. The cast to unsigned keeps the shifts
    // well defined for negative values such as -5.
    auto put = [&](size_t offset, int32_t value) {
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    };
    put(64, 0x0102);  // msgId
    put(68, regno);
    put(72, -5);     // args
    put(76, 40086);  // port
    put(80, 7);      // err
    std::memcpy(bytes.data() + 84, "first", 5);
    std::memcpy(bytes.data() + 116, "second", 6);
    // Taken as given and not from the payload's size, so a test can announce more or less than
    // follows.
    put(148, length);
    if (!payload.empty()) std::memcpy(bytes.data() + kSearchHeaderSize, payload.data(), payload.size());
    return bytes;
}

SearchParse Parse(const std::vector<uint8_t>& bytes, SearchPacket& packet, size_t& consumed) {
    return ParseSearchPacket(bytes.data(), bytes.size(), packet, consumed);
}
}  // namespace

TEST(SearchPacket, FieldsAreReadLittleEndianAndTextsStopAtTheirWidth) {
    // All 32 bytes are used, so the parser must stop at the field's width and not run on into
    // destination.
    const std::string full(32, 'S');  // no terminating zero
    const std::vector<uint8_t> bytes = RawPacket(full, "Tav_CU_77", 42, 4, "body");
    SearchPacket packet;
    size_t consumed = 0;
    ASSERT_EQ(Parse(bytes, packet, consumed), SearchParse::kPacket);
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_EQ(packet.source, full);
    EXPECT_EQ(packet.destination, "Tav_CU_77");
    EXPECT_EQ(packet.msgId, 0x0102);
    EXPECT_EQ(packet.regno, 42);
    EXPECT_EQ(packet.args, -5);
    EXPECT_EQ(packet.port, 40086);
    EXPECT_EQ(packet.err, 7);
    EXPECT_EQ(packet.text1, "first");
    EXPECT_EQ(packet.text2, "second");
    EXPECT_EQ(packet.length, 4);
    ASSERT_NE(packet.payload, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packet.payload), 4), "body");
}

TEST(SearchPacket, LengthFieldDecidesWhatFollows) {
    // A length of zero or less means no payload, and bytes behind the header stay unconsumed.
    // 65507 is the largest UDP payload over IPv4, so kMaxSearchPayload is 65507 - 152 = 65355. One
    // byte more is malformed at once, although the payload is absent too; asking for more would
    // wait for bytes that cannot come.
    struct Case {
        const char* name;
        int32_t length;
        std::string payload;
        SearchParse result;
        size_t consumed;
    } const cases[] = {
        {"no payload", 0, "", SearchParse::kPacket, 152},
        {"negative length: no payload", -3, "xyz", SearchParse::kPacket, 152},
        {"payload followed by more bytes", 2, "abNEXT", SearchParse::kPacket, 154},
        {"payload cut short", 10, "abc", SearchParse::kNeedMore, 0},
        {"largest payload one datagram holds", kMaxSearchPayload, std::string(kMaxSearchPayload, 'p'),
         SearchParse::kPacket, 65507},
        {"beyond one datagram", kMaxSearchPayload + 1, "", SearchParse::kMalformed, 0},
        {"far beyond", 0x7FFFFFFF, "", SearchParse::kMalformed, 0},
    };
    for (const Case& c : cases) {
        SearchPacket packet;
        // A start value that no case expects shows that the parser sets consumed itself, to 0 when
        // no packet was read.
        size_t consumed = 99;
        EXPECT_EQ(Parse(RawPacket("dev", "tag", 1, c.length, c.payload), packet, consumed), c.result) << c.name;
        EXPECT_EQ(consumed, c.consumed) << c.name;
        if (c.result == SearchParse::kPacket && c.length <= 0) {
            EXPECT_EQ(packet.payload, nullptr) << c.name;
        }
    }
}

TEST(SearchPacket, EverySplitOfAPacketNeedsMoreUntilItIsWhole) {
    const std::vector<uint8_t> bytes = RawPacket("dev", "tag", 9, 20, std::string(20, 'q'));
    // The packet is 172 bytes, so sizes 0 to 171 cover the empty input, every cut in the header
    // and every cut in the payload.
    for (size_t size = 0; size < bytes.size(); ++size) {
        SearchPacket packet;
        size_t consumed = 1;
        EXPECT_EQ(ParseSearchPacket(bytes.data(), size, packet, consumed), SearchParse::kNeedMore) << size;
        EXPECT_EQ(consumed, 0u);
    }
}

TEST(SearchPacket, EncodingCutsTextsToTerminatedFieldsAndRoundTrips) {
    ZSearchPacket header{};
    // With no zero in the 32 bytes, the encoder must bound its read and keep 31 letters plus a
    // zero.
    std::memset(header.source, 'A', sizeof header.source);  // unterminated in memory
    std::strcpy(header.destination, "device-1");
    std::strcpy(header.text1, "t1");
    header.msgId = 3;
    header.regno = 77;
    header.args = 8;
    header.port = 40086;
    const std::vector<uint8_t> bytes = EncodeSearchPacket(header, "payload", 7);
    ASSERT_EQ(bytes.size(), 159u);
    EXPECT_EQ(bytes[31], 0) << "a field always ends in a zero";

    SearchPacket packet;
    size_t consumed = 0;
    ASSERT_EQ(ParseSearchPacket(bytes.data(), bytes.size(), packet, consumed), SearchParse::kPacket);
    EXPECT_EQ(packet.source, std::string(31, 'A'));
    EXPECT_EQ(packet.destination, "device-1");
    EXPECT_EQ(packet.text1, "t1");
    EXPECT_EQ(packet.text2, "");
    EXPECT_EQ(packet.msgId, 3);
    EXPECT_EQ(packet.regno, 77);
    EXPECT_EQ(packet.args, 8);
    EXPECT_EQ(packet.err, 0);
    EXPECT_EQ(packet.length, 7);

    // A null payload wins over the size of 5: the packet is the header alone.
    const std::vector<uint8_t> headerOnly = EncodeSearchPacket(header, nullptr, 5);
    ASSERT_EQ(headerOnly.size(), 152u);
    EXPECT_EQ(headerOnly[148], 0) << "no payload: length 0";
}
