/*
 * Builds and parses the datagrams exchanged with the P2P server, and supplies the head and
 * fixed-text helpers the peer messages use too. Ciphered texts take the first 16 bytes of their
 * own message as key, so a builder must finish those bytes before it enciphers, while length
 * fields from offset 16 on can be filled in afterwards. Apart from ParseClientIdAssigned, the
 * message parsers here check lengths but not the type, so the caller has to pick the parser by
 * ServerTypeOf first.
 */
#include "p2p/ServerWire.h"

#include "p2p/ByteOrder.h"
#include "p2p/Tea.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace p2p {

namespace {

// Copies `text` with its NUL to `out` and enciphers it with the message's first
// 16 bytes; the ciphered length.
size_t PutCiphered(uint8_t* message, size_t offset, const std::string& text, size_t room) {
    size_t plain = text.size() + 1;
    size_t ciphered = TeaPaddedLength(plain);
    // With too little room nothing is written and 0 is returned, so the callers that store a
    // ciphered length store 0 and the message ends after its head fields.
    if (ciphered > room) return 0;
    // Zeroes the padding after the NUL, which is enciphered along with the text.
    std::memset(message + offset, 0, ciphered);
    std::memcpy(message + offset, text.c_str(), plain);
    TeaEncipher(message + offset, ciphered, message);
    return ciphered;
}

}  // namespace

void PutServerHead(uint8_t* out, uint16_t type) {
    PutLe16(out, kServerMagic);
    PutLe16(out + 2, type);
}

void PutFixedText(uint8_t* out, size_t width, const std::string& text) {
    std::memset(out, 0, width);
    // In a field of 16 bytes, 15 characters go in whole and 16 are cut to 15; the zero from the
    // memset ends the text. The width must be at least 1.
    std::memcpy(out, text.data(), text.size() < width ? text.size() : width - 1);
}

uint16_t ServerTypeOf(const uint8_t* data, size_t length) {
    if (length < 4 || GetLe16(data) != kServerMagic) return 0;
    return GetLe16(data + 2);
}

std::string ReadFixedText(const uint8_t* data, size_t length, size_t offset, size_t width) {
    if (offset >= length) return std::string();
    // The field may be cut short by the datagram's end; then the text stops there even without a
    // NUL.
    size_t limit = length - offset < width ? length - offset : width;
    const uint8_t* start = data + offset;
    size_t size = 0;
    while (size < limit && start[size] != 0) ++size;
    if (size == width) --size;  // a full field keeps room for its NUL
    return std::string(reinterpret_cast<const char*>(start), size);
}

bool ParseClientIdAssigned(const uint8_t* data, size_t length, std::string& clientId) {
    constexpr size_t kOffset = 4;
    constexpr size_t kWidth = 100;
    if (ServerTypeOf(data, length) != kClientIdAssigned) return false;
    // Cannot wrap: a type other than 0 means at least 4 bytes arrived.
    size_t limit = length - kOffset < kWidth ? length - kOffset : kWidth;
    size_t size = 0;
    while (size < limit && data[kOffset + size] != 0) {
        uint8_t c = data[kOffset + size];
        if (c < 0x20 || c > 0x7E) return false;
        ++size;
    }
    if (size == 0 || size == limit) return false;  // empty, or no NUL where the field or the datagram ends
    // Assigned only after every check, so a refused datagram leaves the caller's id unchanged.
    clientId.assign(reinterpret_cast<const char*>(data + kOffset), size);
    return true;
}

size_t BuildAddressProbe(uint8_t* out, uint32_t seconds, uint32_t micros) {
    PutServerHead(out, kAddressProbe);
    PutLe32(out + 4, seconds);
    PutLe32(out + 8, micros);
    return 12;
}

size_t BuildAddressReply(uint8_t* out, const AddressReply& reply) {
    PutServerHead(out, kAddressReply);
    PutLe32(out + 4, reply.seconds);
    PutLe32(out + 8, reply.micros);
    PutFixedText(out + 12, 16, reply.mappedAddress);
    PutLe16(out + 28, reply.mappedPort);
    return 30;
}

bool ParseAddressReply(const uint8_t* data, size_t length, AddressReply& reply) {
    if (length < 30) return false;
    reply.seconds = GetLe32(data + 4);
    reply.micros = GetLe32(data + 8);
    reply.mappedAddress = ReadFixedText(data, length, 12, 16);
    reply.mappedPort = GetLe16(data + 28);
    return true;
}

size_t BuildListRequest(uint8_t* out, uint32_t time) {
    PutServerHead(out, kListRequest);
    PutLe32(out + 4, time);
    PutLe16(out + 8, 1);
    PutLe16(out + 10, static_cast<uint16_t>(kProtocolVersion));
    return 12;
}

size_t BuildServerList(uint8_t* out, uint32_t time, const std::vector<ServerEndpoint>& servers) {
    // Bytes 8 to 15 are not written again but belong to the key, so they must be zero and not
    // leftovers of the buffer.
    std::memset(out, 0, 20);
    PutServerHead(out, kServerList);
    PutLe32(out + 4, time);
    std::string text;
    for (const ServerEndpoint& server : servers) {
        std::string line = server.address + ":" + std::to_string(server.port) + "\n";
        // Counts the final NUL and the cipher's padding, so PutCiphered below has room for
        // whatever was collected. The first line that does not fit ends the list, even if a later
        // one is shorter.
        if (20 + TeaPaddedLength(text.size() + line.size() + 1) > kServerDatagramMax) break;
        text += line;
    }
    size_t ciphered = PutCiphered(out, 20, text, kServerDatagramMax - 20);
    PutLe32(out + 16, static_cast<uint32_t>(ciphered));
    return 20 + ciphered;
}

bool ParseServerList(const uint8_t* data, size_t length, std::vector<ServerEndpoint>& servers) {
    if (length < 20) return false;
    size_t ciphered = GetLe32(data + 16);
    // The ciphered length is believed only as far as bytes arrived.
    size_t available = length - 20;
    size_t textLength = available;
    std::string text;
    // A length of 0 at offset 16 means the list came as plain text, which then runs to the
    // datagram's end.
    if (ciphered != 0) {
        if (ciphered < textLength) textLength = ciphered;
        // Deciphering works in place, so it is done on a copy; the received bytes are const and
        // also supply the key.
        std::vector<uint8_t> plain(data + 20, data + 20 + textLength);
        TeaDecipher(plain.data(), plain.size(), data);
        text.assign(plain.begin(), plain.end());
    } else {
        text.assign(reinterpret_cast<const char*>(data + 20), textLength);
    }
    // Drops the NUL and the padding, which would otherwise be read as part of a last line.
    size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    servers.clear();
    size_t start = 0;
    // The limit counts accepted entries, so skipped lines do not use it up.
    while (start < text.size() && servers.size() < kServerListMax) {
        size_t stop = text.find('\n', start);
        std::string line = text.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
        // A last line without a newline is still read, and the start then moves to the end to
        // finish the loop.
        start = stop == std::string::npos ? text.size() : stop + 1;
        char address[16] = {};
        char rest[2] = {};
        unsigned int port = 0;
        // The address is read within its 15-character field; the port must be one.
        if (line.size() > 40 || std::sscanf(line.c_str(), "%15[0-9,.]:%u%1s", address, &port, rest) != 2) continue;
        // %u takes a minus sign and wraps the value, hence the search for '-'. The range is tested
        // before the cast, which would turn 65616 into 80.
        if (line.find('-') != std::string::npos || port == 0 || port > 65535) continue;
        servers.push_back({address, static_cast<uint16_t>(port)});
    }
    return true;
}

size_t BuildNatTest(uint8_t* out, const NatTest& test) {
    PutServerHead(out, kNatTest);
    PutFixedText(out + 4, 16, test.otherAddress);
    PutLe16(out + 20, test.otherPort);
    PutLe16(out + 22, test.socketIndex);
    return 24;
}

bool ParseNatTest(const uint8_t* data, size_t length, NatTest& test) {
    if (length < 24) return false;
    test.otherAddress = ReadFixedText(data, length, 4, 16);
    test.otherPort = GetLe16(data + 20);
    test.socketIndex = GetLe16(data + 22);
    return true;
}

size_t BuildKeepAlive(uint8_t* out, const KeepAlive& keepAlive) {
    PutServerHead(out, kKeepAlive);
    PutLe32(out + 4, keepAlive.time);
    PutLe32(out + 8, kProtocolVersion);
    PutLe32(out + 12, static_cast<uint32_t>(keepAlive.natType));
    // With its NUL the id then fits the 100 bytes that ParseKeepAlive reads.
    std::string id = keepAlive.clientId.substr(0, 99);
    size_t ciphered = PutCiphered(out, 20, id, kServerDatagramMax - 20);
    PutLe32(out + 16, static_cast<uint32_t>(ciphered));
    return 20 + ciphered;
}

bool ParseKeepAlive(const uint8_t* data, size_t length, KeepAlive& keepAlive) {
    if (length < 20) return false;
    keepAlive.time = GetLe32(data + 4);
    keepAlive.natType = static_cast<int32_t>(GetLe32(data + 12));
    size_t ciphered = GetLe32(data + 16);
    // Unlike the server list, a ciphered length beyond the received bytes refuses the message
    // instead of being cut. The time and NAT type are already stored by then, so they count only
    // on true.
    if (ciphered > length - 20) return false;
    std::vector<uint8_t> plain(data + 20, data + 20 + ciphered);
    TeaDecipher(plain.data(), plain.size(), data);
    // An empty ciphered part gives an empty id, since the offset is then already at the end.
    keepAlive.clientId = ReadFixedText(plain.data(), plain.size(), 0, 100);
    return true;
}

size_t BuildKeepAliveAnswer(uint8_t* out, uint16_t type, int32_t interval) {
    PutServerHead(out, type);
    PutLe32(out + 4, static_cast<uint32_t>(interval));
    return 8;
}

bool ParseKeepAliveAnswer(const uint8_t* data, size_t length, int32_t& interval) {
    if (length < 4) return false;
    interval = length >= 8 ? static_cast<int32_t>(GetLe32(data + 4)) : 0;
    return true;
}

size_t BuildLogin(uint8_t* out, uint32_t seconds, uint32_t micros, const std::string& text) {
    PutServerHead(out, kLogin);
    PutLe32(out + 4, seconds);
    PutLe32(out + 8, micros);
    // Offset 12 is part of the key, so it is set before the text is enciphered.
    PutLe32(out + 12, 0);
    // Offset 16 holds the plain length with its NUL, and offset 18 the length after padding.
    PutLe16(out + 16, static_cast<uint16_t>(text.size() + 1));
    size_t ciphered = PutCiphered(out, 20, text, kServerDatagramMax - 20);
    PutLe16(out + 18, static_cast<uint16_t>(ciphered));
    return 20 + ciphered;
}

size_t BuildReport(uint8_t* out, uint32_t time, uint32_t random, const std::string& text) {
    PutServerHead(out, kReport);
    PutLe32(out + 4, time);
    PutLe32(out + 8, kProtocolVersion);
    PutLe32(out + 12, random);
    // No length is stored; the ciphered text runs from offset 16 to the end of the message.
    return 16 + PutCiphered(out, 16, text, kServerDatagramMax - 16);
}

bool ParseCheckedAnswer(const uint8_t* data, size_t length, CheckedAnswer& answer) {
    // 20 ciphered bytes, rounded up to whole blocks.
    if (length < 40) return false;
    // One byte more than the 24 deciphered, so the text always ends in a NUL.
    uint8_t check[25] = {};
    std::memcpy(check, data + 16, 24);
    TeaDecipher(check, 24, data);
    // The check's text has 20 bytes; the last 4 of the three blocks are padding and must not be
    // read as digits.
    check[20] = 0;
    char* end = nullptr;
    long number = std::strtol(reinterpret_cast<const char*>(check), &end, 10);
    // Refuses a text without digits, then one whose number differs. The number at offset 12 is
    // compared as signed, so -5 matches the text "-5".
    if (end == reinterpret_cast<const char*>(check) || number != static_cast<int32_t>(GetLe32(data + 12))) {
        return false;
    }
    answer.first = static_cast<int32_t>(GetLe32(data + 4));
    answer.second = static_cast<int32_t>(GetLe32(data + 8));
    return true;
}

size_t BuildCheckedAnswer(uint8_t* out, uint16_t type, const CheckedAnswer& answer, int32_t check) {
    PutServerHead(out, type);
    PutLe32(out + 4, static_cast<uint32_t>(answer.first));
    PutLe32(out + 8, static_cast<uint32_t>(answer.second));
    PutLe32(out + 12, static_cast<uint32_t>(check));
    // The check's text fills 20 bytes, three whole blocks once ciphered.
    std::memset(out + 16, 0, 24);
    // The longest value, -2147483648, takes 11 characters and a NUL, so it fits the 20 bytes.
    std::snprintf(reinterpret_cast<char*>(out + 16), 20, "%d", check);
    // The key covers the head, both values and the check, so all four must be in place by now.
    TeaEncipher(out + 16, 24, out);
    return 40;
}

}  // namespace p2p
