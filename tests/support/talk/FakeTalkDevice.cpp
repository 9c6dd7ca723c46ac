/*
 * One thread accepts connections, takes a fixed-size request from each, answers it, then cuts the
 * byte stream that follows into frames, which it records and may echo; it can also flood the
 * client. While it runs, only that thread replaces or closes m_connection; test threads send
 * through WriteAll, shut the socket down or wait on m_changed. m_mutex guards the state they
 * share, and m_sendMutex keeps the bytes of one WriteAll call together. Where both are held,
 * m_sendMutex is taken first.
 */
#include "FakeTalkDevice.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {
constexpr uint32_t kMagic = 0x33222233;
constexpr size_t kHeader = 16;
}  // namespace

FakeTalkDevice::FakeTalkDevice() = default;

FakeTalkDevice::~FakeTalkDevice() {
    // The thread is joined first, so it cannot poll or read a descriptor already closed here.
    RequestStop();
    JoinThreads();
    if (m_connection >= 0) close(m_connection);
    if (m_listen >= 0) close(m_listen);
}

std::string FakeTalkDevice::Start(const Options& options) {
    m_options = options;
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) return "socket failed";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options.port);
    if (inet_pton(AF_INET, options.address.c_str(), &address.sin_addr) != 1)
        return "not an address: " + options.address;
    int reuse = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    socklen_t length = sizeof address;
    // With port 0 the system picks a free port at bind, and getsockname writes it back into
    // `address`.
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listen, 8) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return "bind or listen failed";
    m_port = ntohs(address.sin_port);
    if (!StartNamedThread("fake_talk_dev", [this] { Run(); })) return "no thread";
    return {};
}

// Copied with memcpy because a frame may start at any alignment in the buffer. In proxy form the
// bytes 00 00 00 10 read as 16.
uint32_t FakeTalkDevice::Word(const uint8_t* at) const {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return m_options.proxy ? ntohl(value) : value;
}

std::vector<uint8_t> FakeTalkDevice::Header(uint32_t sequence, uint32_t time, uint32_t length) const {
    std::vector<uint8_t> bytes(kHeader);
    uint32_t words[4] = {kMagic, sequence, time, length};
    for (int i = 0; i < 4; ++i) {
        uint32_t word = m_options.proxy ? htonl(words[i]) : words[i];
        std::memcpy(&bytes[4 * i], &word, 4);
    }
    return bytes;
}

void FakeTalkDevice::Run() {
    while (WaitForStop(0) == 0) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {-1, 0, 0}};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            fds[1].fd = m_connection;
        }
        // POLLOUT is asked for only while flooding: a socket with room to send is writable at
        // once, so the loop would otherwise spin without rest.
        bool flooding = m_options.floodPayload > 0 && m_answered;
        fds[1].events = static_cast<short>(POLLIN | (flooding ? POLLOUT : 0));
        // The 20 ms limit brings an idle loop back to the stop check.
        if (poll(fds, fds[1].fd >= 0 ? 2 : 1, 20) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            // A new talk replaces the connection polled here: what was seen
            // on the old one (readiness to flood, say) is not the new one's.
            Accept();
            continue;
        }
        if (fds[1].fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) ReadConnection();
        if (fds[1].fd >= 0 && (fds[1].revents & POLLOUT)) Flood();
    }
}

void FakeTalkDevice::Accept() {
    int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_connection >= 0) close(m_connection);  // the newest talk is served
    m_connection = fd;
    m_answered = false;
    m_peerClosed = false;
    // Bytes left from the old talk must not pass for the start of the new request. Requests,
    // frames and the counters run on across connections.
    m_pending.clear();
    ++m_connections;
    m_changed.notify_all();
}

void FakeTalkDevice::DropConnection() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_connection >= 0) close(m_connection);
    m_connection = -1;
    m_peerClosed = true;
    m_changed.notify_all();
}

void FakeTalkDevice::ReadConnection() {
    uint8_t buffer[65536];
    // Read without the lock, since only this thread changes m_connection while it runs.
    ssize_t got = recv(m_connection, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) {
        DropConnection();
        return;
    }
    m_pending.insert(m_pending.end(), buffer, buffer + got);
    // The proxy form has 40 bytes ahead of the 140-byte base request.
    const size_t requestSize = m_options.proxy ? 180 : 140;
    if (!m_answered) {
        if (m_pending.size() < requestSize) return;
        std::vector<uint8_t> request(m_pending.begin(), m_pending.begin() + static_cast<long>(requestSize));
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(requestSize));
        Answer(request);
    }
    while (m_pending.size() >= kHeader) {
        uint32_t length = Word(&m_pending[12]);
        // TCP may cut a frame anywhere. With 150 bytes pending and a length of 100, 116 are taken
        // and 34 stay as the start of the next frame.
        if (m_pending.size() < kHeader + length) break;
        Frame frame{
            Word(&m_pending[0]),
            Word(&m_pending[4]),
            Word(&m_pending[8]),
            length,
            std::vector<uint8_t>(m_pending.begin() + kHeader, m_pending.begin() + static_cast<long>(kHeader + length)),
            std::chrono::steady_clock::now()};
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(kHeader + length));
        // Sent before the lock below, because WriteAll takes m_mutex itself and the mutex is not
        // recursive.
        if (m_options.echo) SendFrame(frame.sequence, frame.time, frame.payload);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(std::move(frame));
        m_changed.notify_all();
    }
}

void FakeTalkDevice::Answer(const std::vector<uint8_t>& request) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }
    std::vector<uint8_t> answer = request;
    uint32_t magic = m_options.proxy ? htonl(kMagic) : kMagic;
    uint32_t result = m_options.proxy ? htonl(static_cast<uint32_t>(m_options.answerResult))
                                      : static_cast<uint32_t>(m_options.answerResult);
    std::memcpy(&answer[0], &magic, 4);
    const size_t base = m_options.proxy ? 40 : 0;
    uint32_t baseMagic = m_options.badBaseMagic ? htonl(0x12345678) : magic;
    if (m_options.proxy) std::memcpy(&answer[base], &baseMagic, 4);
    // The result is the last word of the base request: bytes 136 to 139, or 176 to 179 behind the
    // proxy's 40. Apart from the magic words, the other bytes go back as received.
    std::memcpy(&answer[base + 136], &result, 4);
    if (m_options.splitAnswer) {
        WriteAll(answer.data(), 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // two reads on the client, whatever its pace
        WriteAll(answer.data() + 50, answer.size() - 50);
    } else {
        WriteAll(answer.data(), answer.size());
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answered = m_options.answerResult == 0 && !m_options.badBaseMagic;
}

void FakeTalkDevice::Flood() {
    // A new talk does not reset m_flooded, so the sequence starts at 1 and runs on; only frames
    // sent whole are counted.
    std::vector<uint8_t> frame = Header(static_cast<uint32_t>(m_flooded + 1), 0, m_options.floodPayload);
    frame.resize(kHeader + m_options.floodPayload, 0x55);
    if (!WriteAll(frame.data(), frame.size())) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_flooded;
}

bool FakeTalkDevice::WriteAll(const uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> lock(m_sendMutex);
    size_t done = 0;
    while (done < size) {
        int fd;
        {
            std::lock_guard<std::mutex> state(m_mutex);
            // m_mutex is held only for this look: kept over a blocking send, it would stall the
            // waiting test threads.
            fd = m_connection;
        }
        if (fd < 0) return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test.
        ssize_t sent = send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        done += static_cast<size_t>(sent);
    }
    return true;
}

bool FakeTalkDevice::SendFrame(uint32_t sequence, uint32_t time, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> frame = Header(sequence, time, static_cast<uint32_t>(payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return WriteAll(frame.data(), frame.size());
}

bool FakeTalkDevice::SendRaw(const std::vector<uint8_t>& bytes) { return WriteAll(bytes.data(), bytes.size()); }

// Shuts the socket down but leaves closing to Run's thread, which may be polling it: recv there
// comes to return 0 and DropConnection follows, which also satisfies WaitForPeerClose. Taking
// m_sendMutex lets a write in progress finish first.
void FakeTalkDevice::CloseConnection() {
    std::lock_guard<std::mutex> send(m_sendMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_connection >= 0) shutdown(m_connection, SHUT_RDWR);
}

// The condition is checked before the first sleep, so a count already reached returns at once;
// false means the time ran out.
bool FakeTalkDevice::WaitForConnections(size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_connections >= count; });
}

bool FakeTalkDevice::WaitForFrames(size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_frames.size() >= count; });
}

bool FakeTalkDevice::WaitForPeerClose(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_peerClosed; });
}

std::vector<std::vector<uint8_t>> FakeTalkDevice::Requests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// Returned as a copy, because the thread may append while the test still reads.
std::vector<FakeTalkDevice::Frame> FakeTalkDevice::Frames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

size_t FakeTalkDevice::Connections() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

size_t FakeTalkDevice::FrameCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

uint64_t FakeTalkDevice::FloodedFrames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_flooded;
}
