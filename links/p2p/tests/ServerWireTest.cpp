// The server protocol's formats: TEA against its published vector, and the
// parsers against lengths and texts that claim more than arrived.
#include "p2p/ByteOrder.h"
#include "p2p/ServerWire.h"
#include "p2p/StreamWire.h"
#include "p2p/Tea.h"

#include <gtest/gtest.h>

#include <cstring>

namespace p2p {
namespace {

TEST(Tea, MatchesThePublishedVectorAndRoundTrips) {
    uint8_t key[16] = {};
    uint8_t block[8] = {};
    TeaEncipher(block, sizeof(block), key);
    // The cipher's 32-bit words are read back little-endian, so this pins the byte order as well
    // as the rounds; a round trip alone would pass with either order.
    EXPECT_EQ(0x41EA3A0Au, GetLe32(block));
    EXPECT_EQ(0x94BAA940u, GetLe32(block + 4));
    // Fifteen characters and the ending zero fill 16 bytes exactly, two whole 8-byte blocks.
    uint8_t text[16] = "server list!!!!";
    uint8_t copy[16];
    std::memcpy(copy, text, sizeof(text));
    for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(i * 7);
    TeaEncipher(copy, sizeof(copy), key);
    // Without this check, a cipher that left the bytes alone would still pass the round trip
    // below.
    EXPECT_NE(0, std::memcmp(copy, text, sizeof(text)));
    TeaDecipher(copy, sizeof(copy), key);
    EXPECT_EQ(0, std::memcmp(copy, text, sizeof(text)));
}

TEST(ServerList, RoundTripsAndKeepsTheFirstFiftyValidLines) {
    std::vector<ServerEndpoint> many;
    for (int i = 0; i < 60; ++i) many.push_back({"10.0.0." + std::to_string(i), static_cast<uint16_t>(8000 + i)});
    uint8_t datagram[kServerDatagramMax];
    size_t length = BuildServerList(datagram, 1, many);
    std::vector<ServerEndpoint> parsed;
    ASSERT_TRUE(ParseServerList(datagram, length, parsed));
    ASSERT_EQ(50u, parsed.size());
    // Order matters as well as the count: entries 0 to 49 survive, so the last port is 8000 + 49 =
    // 8049.
    EXPECT_EQ("10.0.0.0", parsed[0].address);
    EXPECT_EQ(8049, parsed[49].port);
}

TEST(ServerList, ReadsLinesWithinTheirWidthAndSkipsTheRest) {
    struct Case {
        const char* line;
        bool kept;
    } cases[] = {
        {"127.0.0.1:8000", true},        {"1.2.3.4:65535", true},
        {"1.2.3.4:65536", false},        {"1.2.3.4:0", false},
        {"1.2.3.4:-1", false},           {"host.example:8000", false},
        {"1234567890.123456:80", false},  // address wider than its 15 characters
        {"1.2.3.4:80junk", false},       {"", false},
    };
    for (const Case& c : cases) {
        // Zeroing also clears the ciphered length at offset 16, which is what marks the lines from
        // offset 20 on as plain text.
        uint8_t datagram[kServerDatagramMax] = {};
        PutLe16(datagram, kServerMagic);
        PutLe16(datagram + 2, kServerList);
        size_t length = 20 + std::strlen(c.line) + 1;
        std::memcpy(datagram + 20, c.line, std::strlen(c.line));  // length 0: plain text
        std::vector<ServerEndpoint> parsed;
        // A line that is refused does not fail the list: parsing still succeeds and the entry is
        // just left out, even when it was the only one.
        ASSERT_TRUE(ParseServerList(datagram, length, parsed));
        EXPECT_EQ(c.kept ? 1u : 0u, parsed.size()) << c.line;
    }
}

TEST(ServerList, AForgedCipheredLengthReadsOnlyWhatArrived) {
    uint8_t datagram[kServerDatagramMax];
    size_t length = BuildServerList(datagram, 1, {{"127.0.0.1", 8000}});
    // The forged value is a multiple of 8, so a check for whole cipher blocks alone would let it
    // through; it has to be held against the bytes that arrived.
    PutLe32(datagram + 16, 0xFFFFFFF0u);
    std::vector<ServerEndpoint> parsed;
    ASSERT_TRUE(ParseServerList(datagram, length, parsed));  // no read beyond the datagram (ASan)
    for (size_t cut = 0; cut < length; ++cut) ParseServerList(datagram, cut, parsed);
}

TEST(ServerMessages, KeepAliveCarriesTheIdEncipheredAndRefusesForgedLengths) {
    uint8_t datagram[kServerDatagramMax];
    KeepAlive sent;
    sent.time = 1234;
    sent.natType = 3;
    sent.clientId = "0123456789abcdef0123456789abcdef";
    size_t length = BuildKeepAlive(datagram, sent);
    // The 20-byte head is followed by five 8-byte cipher blocks. The 32 characters of the id alone
    // would fill four, so the fifth leaves room for an ending zero.
    EXPECT_EQ(20u + 40u, length);
    EXPECT_EQ(nullptr, std::memchr(datagram + 20, '0', 8)) << "the id travels enciphered";
    KeepAlive parsed;
    ASSERT_TRUE(ParseKeepAlive(datagram, length, parsed));
    EXPECT_EQ(sent.clientId, parsed.clientId);
    EXPECT_EQ(3, parsed.natType);
    // One byte less leaves 39 of the 40 enciphered bytes, so the last block is incomplete and the
    // message is refused.
    EXPECT_FALSE(ParseKeepAlive(datagram, length - 1, parsed));
    for (size_t cut = 0; cut < 20; ++cut) EXPECT_FALSE(ParseKeepAlive(datagram, cut, parsed));
}

TEST(ServerMessages, FixedTextsStopAtTheirFieldAndTheDatagramsEnd) {
    uint8_t datagram[40];
    std::memset(datagram, 'x', sizeof(datagram));
    // No zero ends the text, so the 16-byte field yields 15 characters: its last byte is kept for
    // the end.
    EXPECT_EQ(15u, ReadFixedText(datagram, sizeof(datagram), 12, 16).size());
    // The datagram ends before the field does: 15 - 12 leaves 3 characters.
    EXPECT_EQ(3u, ReadFixedText(datagram, 15, 12, 16).size());
    // Here the field starts past the end; 10 - 12 in unsigned arithmetic would wrap to a huge
    // length, so the start must be checked first.
    EXPECT_EQ("", ReadFixedText(datagram, 10, 12, 16));
    AddressReply reply;
    EXPECT_FALSE(ParseAddressReply(datagram, 29, reply));
}

TEST(StreamMessages, CountsAndLengthsAreBoundedByTheDatagram) {
    uint8_t datagram[64] = {};
    AckMessage ack;
    ack.missing = {5, 6};
    size_t length = BuildAck(datagram, ack);
    ASSERT_EQ(24u, length);
    AckMessage parsed;
    EXPECT_TRUE(ParseAck(datagram, length, parsed));
    EXPECT_EQ(ack.missing, parsed.missing);
    EXPECT_FALSE(ParseAck(datagram, length - 1, parsed));
    // Stream messages are big-endian, unlike the server's. The count now claims 347 entries, more
    // than 64 bytes could hold even at one byte each.
    PutBe16(datagram + 6, 347);
    EXPECT_FALSE(ParseAck(datagram, sizeof(datagram), parsed));

    DataHeader header;
    header.sequence = 1;
    header.payloadLength = 10;
    BuildDataHeader(datagram, header);
    DataHeader read;
    // A 16-byte header and 10 bytes of payload make 26; at 25 the header promises one byte more
    // than came.
    EXPECT_TRUE(ParseData(datagram, 26, read));
    EXPECT_FALSE(ParseData(datagram, 25, read));
    // 16 + 1385 = 1401 matches the length passed below, so the refusal must come from a limit on
    // the payload itself.
    header.payloadLength = 1385;
    BuildDataHeader(datagram, header);
    EXPECT_FALSE(ParseData(datagram, 1401, read));
}

}  // namespace
}  // namespace p2p
