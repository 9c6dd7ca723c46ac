#pragma once
// The messages between the NAT-traversal client and its P2P server: magic
// 0x2012, then the type, every number little-endian, texts fixed and
// NUL-terminated. Parsers read only what arrived: texts up to their field and
// the datagram's end, ciphered lengths no longer than the bytes received.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace p2p {

constexpr uint16_t kServerMagic = 0x2012;
constexpr uint32_t kProtocolVersion = 50;
constexpr size_t kServerDatagramMax = 2048;
constexpr size_t kServerListMax = 50;

enum ServerType : uint16_t {
    kAddressProbe = 1000,
    kAddressReply = 1001,
    kKeepAliveAnswer = 1003,
    kConnectRequest = 1004,
    kConnectResult = 1005,
    kClientIdAssigned = 1007,
    kServerNotice = 1011,
    kKeyedKeepAlive = 1012,
    kKeyedKeepAliveAnswer = 1013,
    kLoginAnswer = 1015,
    kReport = 1016,
    kReportSettings = 1017,
    kNatTest = 1018,
    kNatTestAnswer = 1019,
    kKeepAlive = 1021,
    kKeepAliveAnswerNew = 1022,
    kLogin = 1023,
    kListRequest = 5001,
    kServerList = 5002,
};

struct ServerEndpoint {
    std::string address;  // dotted text, at most 15 characters
    uint16_t port = 0;
};

struct AddressReply {
    uint32_t seconds = 0;  // echoed from the probe
    uint32_t micros = 0;
    std::string mappedAddress;
    uint16_t mappedPort = 0;
};

struct KeepAlive {
    uint32_t time = 0;
    int32_t natType = 0;
    std::string clientId;
};

struct NatTest {
    std::string otherAddress;
    uint16_t otherPort = 0;
    uint16_t socketIndex = 0;
};

// A login answer (1015) or report settings (1017): two values that count only
// when the ciphered decimal check matches the number at offset 12.
struct CheckedAnswer {
    int32_t first = 0;
    int32_t second = 0;
};

// The type of a server datagram; 0 when it is shorter than 4 bytes or has another magic.
uint16_t ServerTypeOf(const uint8_t* data, size_t length);

// Writes the magic and `type`: the head of every server and peer message.
void PutServerHead(uint8_t* out, uint16_t type);
// Writes `text` into a fixed field of `width` bytes, cut to keep its NUL.
void PutFixedText(uint8_t* out, size_t width, const std::string& text);

// Reads the NUL-terminated text of a fixed field of `width` bytes at `offset`,
// stopping at the datagram's end.
std::string ReadFixedText(const uint8_t* data, size_t length, size_t offset, size_t width);

// The id a 1007 assigns: printable characters ended by a NUL inside its
// field of 100 bytes and inside the datagram; false for anything else.
bool ParseClientIdAssigned(const uint8_t* data, size_t length, std::string& clientId);

size_t BuildAddressProbe(uint8_t* out, uint32_t seconds, uint32_t micros);
size_t BuildAddressReply(uint8_t* out, const AddressReply& reply);
bool ParseAddressReply(const uint8_t* data, size_t length, AddressReply& reply);

size_t BuildListRequest(uint8_t* out, uint32_t time);
// `out` holds kServerDatagramMax bytes; lines that do not fit are left out.
size_t BuildServerList(uint8_t* out, uint32_t time, const std::vector<ServerEndpoint>& servers);
// At most 50 entries; lines that are not "address:port" are skipped.
bool ParseServerList(const uint8_t* data, size_t length, std::vector<ServerEndpoint>& servers);

size_t BuildNatTest(uint8_t* out, const NatTest& test);
bool ParseNatTest(const uint8_t* data, size_t length, NatTest& test);

// `out` holds kServerDatagramMax bytes; the id is cut to 99 characters.
size_t BuildKeepAlive(uint8_t* out, const KeepAlive& keepAlive);
bool ParseKeepAlive(const uint8_t* data, size_t length, KeepAlive& keepAlive);
size_t BuildKeepAliveAnswer(uint8_t* out, uint16_t type, int32_t interval);
// The interval of a 1003 or 1022 (0 when the answer carries none).
bool ParseKeepAliveAnswer(const uint8_t* data, size_t length, int32_t& interval);

// Login (1023) of "id|password" and report (1016) of "id|host|server|port", enciphered.
size_t BuildLogin(uint8_t* out, uint32_t seconds, uint32_t micros, const std::string& text);
size_t BuildReport(uint8_t* out, uint32_t time, uint32_t random, const std::string& text);
bool ParseCheckedAnswer(const uint8_t* data, size_t length, CheckedAnswer& answer);
// A login answer or report settings as the server writes them, with `check`
// as the number and its ciphered text; 40 bytes.
size_t BuildCheckedAnswer(uint8_t* out, uint16_t type, const CheckedAnswer& answer, int32_t check);

}  // namespace p2p
