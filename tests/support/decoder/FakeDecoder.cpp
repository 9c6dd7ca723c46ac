/*
 * Plays a set of decoders on one UDP socket served by one thread. Start fills the decoders, joins
 * the group and starts Run, which cuts each datagram into packets for Handle. Handle updates the
 * shared state under m_mutex, gathers its replies there and sends them once the lock is released.
 * Test threads see that state through copies, or wait on m_changed for a number of configurations.
 * Stop joins the thread before it closes the socket.
 */
#include "FakeDecoder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

// The search datagram's header, by its own offsets.
constexpr size_t kHeader = 152;
// The two tags take 32 bytes each and the other named fields are 4-byte words. The length word at
// 148 ends the header at 152, where the payload begins.
constexpr size_t kSource = 0, kDestination = 32, kMsgId = 64, kRegno = 68, kArgs = 72, kPort = 76, kError = 80,
                 kLength = 148, kTextWidth = 32;

// Reading byte by byte works at any alignment and on any host byte order. The casts come before
// the shifts because a byte of 128 or more shifted by 24 would not fit an int.
uint32_t Le32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A text that fills its field has no closing zero, so the search stops at the width.
std::string FieldText(const uint8_t* at, size_t width) {
    size_t length = 0;
    while (length < width && at[length]) ++length;
    return std::string(reinterpret_cast<const char*>(at), length);
}

}  // namespace

// The thread uses this class's members, so it has to end here, before they are destroyed and the
// base destructor runs.
FakeDecoder::~FakeDecoder() { Stop(); }

// The offset is not checked: the four bytes from it must lie inside the record. The same holds for
// the other field helpers.
int32_t FakeDecoder::Word(const std::vector<uint8_t>& record, size_t offset) {
    return static_cast<int32_t>(Le32(record.data() + offset));
}

std::string FakeDecoder::Text(const std::vector<uint8_t>& record, size_t offset, size_t width) {
    return FieldText(record.data() + offset, width);
}

void FakeDecoder::PutWord(std::vector<uint8_t>& record, size_t offset, int32_t value) {
    PutLe32(record.data() + offset, static_cast<uint32_t>(value));
}

// Clearing the whole field first removes the tail of a longer old text. At most width - 1 bytes
// are copied, so a closing zero remains: 40 characters in a 32-byte field keep 31. The width must
// be at least 1.
void FakeDecoder::PutText(std::vector<uint8_t>& record, size_t offset, size_t width, const std::string& text) {
    std::memset(record.data() + offset, 0, width);
    std::memcpy(record.data() + offset, text.data(), std::min(text.size(), width - 1));
}

std::vector<uint8_t> FakeDecoder::DefaultRecord(int id) {
    std::vector<uint8_t> record(kRecordSize, 0);
    PutWord(record, 0, id);
    PutWord(record, 4, 2);
    PutText(record, 8, 32, "Decoder " + std::to_string(id));
    PutWord(record, 40, 4);
    PutText(record, 44, 32, "PLAT-" + std::to_string(id));
    PutWord(record, 76, 5060);
    PutText(record, 80, 64, "10.0.0.9");
    PutWord(record, 144, 77);
    PutWord(record, 148, 0);
    char mac[32];
    // The low two bytes of the id end the MAC, so id 300 (0x012C) gives 00:1A:2B:3C:01:2C.
    std::snprintf(mac, sizeof mac, "00:1A:2B:3C:%02X:%02X", (id >> 8) & 0xFF, id & 0xFF);
    PutText(record, 152, 32, mac);
    PutText(record, 184, 64, "192.168." + std::to_string(1 + id / 250) + "." + std::to_string(1 + id % 250));
    PutText(record, 248, 32, "255.255.255.0");
    PutText(record, 280, 32, "192.168.1.254");
    PutWord(record, 312, 0);
    return record;
}

std::string FakeDecoder::Start(const Options& options) {
    m_options = options;
    m_decoders.clear();
    for (int i = 0; i < options.count; ++i) {
        const int id = options.firstId + i;
        // A configuration message has to carry this tag as its destination, for example
        // "decoder-1".
        m_decoders.push_back({"decoder-" + std::to_string(id), DefaultRecord(id), 0, 0, 0});
    }
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) return std::string("socket: ") + std::strerror(errno);
    int yes = 1;
    // Must come before bind. It lets another socket on this host that sets it too share the group
    // port.
    setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options.groupPort));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return "bind to port " + std::to_string(options.groupPort) + ": " + std::strerror(errno);
    ip_mreq membership{};
    if (inet_pton(AF_INET, options.group.c_str(), &membership.imr_multiaddr) != 1) return "no group: " + options.group;
    // The membership is on the loopback interface, so a search has to be sent out there to arrive
    // through it.
    membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    if (setsockopt(m_socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
        return std::string("joining the group: ") + std::strerror(errno);
    // Stop leaves its request standing, and Run would end at once on a restart if it were not
    // cleared before the thread starts.
    ResetStopRequest();
    if (!StartNamedThread("fake_decoder", [this] { Run(); })) return "the decoder thread did not start";
    return "";
}

void FakeDecoder::Stop() {
    RequestStop();
    // The thread polls and reads m_socket, so it has to be gone before the close. The -1
    // afterwards keeps a second call, such as the destructor's, from closing again.
    JoinThreads();
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
}

void FakeDecoder::Run() {
    std::vector<uint8_t> buffer(65536);
    while (WaitForStop(0) == 0) {
        pollfd waiting{m_socket, POLLIN, 0};
        // The 50 ms limit is what lets the loop look at the stop request while no datagrams come.
        if (::poll(&waiting, 1, 50) <= 0) continue;
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t got =
            ::recvfrom(m_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
        // The sender's transport may put several packets queued together into one datagram.
        size_t offset = 0;
        // Testing got first keeps a failed read of -1 from turning into a huge size. Handle relies
        // on a whole header being left. Two queries without payload make 304 bytes, handled at
        // offsets 0 and 152.
        while (got > 0 && offset + kHeader <= static_cast<size_t>(got)) {
            const size_t used = Handle(buffer.data() + offset, static_cast<size_t>(got) - offset, from.sin_addr.s_addr);
            // Without a believable length the next packet's start is unknown, so the rest of the
            // datagram is dropped.
            if (used == 0) break;
            offset += used;
        }
    }
}

std::vector<uint8_t> FakeDecoder::Reply(const std::string& source, const uint8_t* request, int32_t error,
                                        const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> reply(kHeader + payload.size(), 0);
    std::memcpy(reply.data() + kSource, source.data(), std::min(source.size(), kTextWidth - 1));
    // The reply is addressed to the request's source tag, with its sequence number.
    std::memcpy(reply.data() + kDestination, request + kSource, kTextWidth - 1);
    std::memcpy(reply.data() + kMsgId, request + kMsgId, 4);
    std::memcpy(reply.data() + kRegno, request + kRegno, 4);
    std::memcpy(reply.data() + kArgs, request + kArgs, 4);
    PutLe32(reply.data() + kPort, static_cast<uint32_t>(m_options.groupPort));
    PutLe32(reply.data() + kError, static_cast<uint32_t>(error));
    // A status reply has length 0 and is 152 bytes in all; one with a record is 152 + 316 = 468.
    PutLe32(reply.data() + kLength, static_cast<uint32_t>(payload.size()));
    if (!payload.empty()) std::memcpy(reply.data() + kHeader, payload.data(), payload.size());
    return reply;
}

size_t FakeDecoder::Handle(const uint8_t* data, size_t size, uint32_t fromAddress) {
    const int32_t msgId = static_cast<int32_t>(Le32(data + kMsgId));
    const int32_t args = static_cast<int32_t>(Le32(data + kArgs));
    const int port = static_cast<int>(Le32(data + kPort));
    const int32_t length = static_cast<int32_t>(Le32(data + kLength));
    // Length is tested for being negative before the cast to an unsigned size. Once this passes,
    // the payload lies inside the datagram: a 316-byte record needs 468 bytes from data on.
    if (port <= 0 || port > 65535 || length < 0 || kHeader + static_cast<size_t>(length) > size) return 0;
    const std::string destination = FieldText(data + kDestination, kTextWidth);
    std::vector<std::vector<uint8_t>> replies;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (args == 2 && msgId == kMsgRecord) {
            ++m_queries;
            // A query looks at no destination tag, so every decoder replies with its current
            // record.
            for (const Decoder& decoder : m_decoders) replies.push_back(Reply(decoder.tag, data, 0, decoder.record));
        } else if (args == 1) {
            for (Decoder& decoder : m_decoders) {
                // A configuration for an unknown tag is neither counted nor answered, but its
                // length is still returned so the packets behind it are handled.
                if (decoder.tag != destination) continue;
                const uint8_t* payload = data + kHeader;
                // With a status error set the decoder keeps its old state, yet the message is
                // still counted and answered with that error.
                int32_t error = m_options.statusError;
                if (msgId == kMsgRecord && length == static_cast<int32_t>(kRecordSize)) {
                    if (error == 0) {
                        decoder.record.assign(payload, payload + kRecordSize);
                        ++decoder.recordWrites;
                    }
                } else if (msgId == kMsgTestOutput && length == 4) {
                    if (error == 0) decoder.testOutput = static_cast<int32_t>(Le32(payload));
                } else {
                    // Also reached when a known message has the wrong payload length. This 1
                    // replaces a status error from the options.
                    error = 1;  // a message this decoder does not take
                }
                ++decoder.configurations;
                ++m_configurations;
                // A held reply is built now, with the error of this moment, and just its sending
                // waits.
                if (m_holding)
                    m_held.push_back({fromAddress, port, Reply(decoder.tag, data, error, {})});
                else
                    replies.push_back(Reply(decoder.tag, data, error, {}));
            }
        }
        m_changed.notify_all();
    }
    for (const auto& reply : replies) SendTo(fromAddress, port, reply);
    return kHeader + static_cast<size_t>(length);
}

void FakeDecoder::SendTo(uint32_t address, int port, const std::vector<uint8_t>& datagram) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    // The address came from recvfrom in network order and goes back unchanged, while the port is
    // in host order and needs htons.
    to.sin_addr.s_addr = address;
    ::sendto(m_socket, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void FakeDecoder::HoldAnswers(bool hold) {
    std::vector<Held> held;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holding = hold;
        // Taking the held answers out under the lock lets them be sent without it. Holding again
        // leaves those already waiting in place.
        if (!hold) held.swap(m_held);
    }
    for (const Held& answer : held) SendTo(answer.address, answer.port, answer.datagram);
}

std::vector<FakeDecoder::Decoder> FakeDecoder::Decoders() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, so the caller can look at it while the thread goes on changing the decoders.
    return m_decoders;
}

int FakeDecoder::Queries() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queries;
}

bool FakeDecoder::WaitForConfigurations(int count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The count is the total since the object was made, not since this call: to wait for a second
    // message, ask for 2. Refused messages count too. A total already reached returns true at
    // once, and a time-out gives false.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_configurations >= count; });
}
