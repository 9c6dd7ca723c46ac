/*
 * Runs one talk connection as a state machine driven by its loop's thread. Open starts a
 * non-blocking connect and registers for writability; OnEvents then sends the request, and Receive
 * feeds what arrives to m_receiver, whose events move the state to Talking and deliver frames.
 * Send runs on the owner's thread without the loop lock, so m_state is atomic and a send that
 * fails is handed to the loop through PostFailure. The client lives by its reference count, and
 * the last drop is made under the loop lock.
 */
#include "talk/koltalk/TalkClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "common/AtomicAddFetch.h"
#include "common/DebugPrintf.h"
#include "common/StringUtil.h"
#include "talk/koltalk/TalkAccount.h"
#include "talk/koltalk/TalkLog.h"
#include "talk/koltalk/TalkLoop.h"

namespace {

// Starts at 1 because 0 is the loop's wake-up id. Serials are not reused, so a stale one finds no
// client.
std::atomic<uint64_t> g_nextSerial{1};
constexpr int kSendBufferBytes = 102400;
// Receives per readiness: a flooding device cannot hold the loop for long.
constexpr int kReceivesPerEvent = 64;

// The socket is non-blocking, so EINPROGRESS is the normal result and the outcome arrives later as
// an epoll event. A host name instead of a dotted IPv4 address gives -1 before a socket is made.
int StartConnect(const char* ip, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, ip, &address.sin_addr) != 1) return -1;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int size = kSendBufferBytes;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

// One log entry per line of the receiver's note.
void LogNote(const std::string& note) {
    // A note of "ab", a line end and "cd" gives two entries; an empty note gives none.
    size_t start = 0;
    while (start < note.size()) {
        size_t end = note.find('\n', start);
        if (end == std::string::npos) end = note.size();
        TalkLog("%s\n", note.substr(start, end - start).c_str());
        start = end + 1;
    }
}

}  // namespace

// m_receiver is built from m_mode, so m_mode must stay declared before it in the class.
TalkClient::TalkClient(std::shared_ptr<TalkLoop> loop, int socket, const TalkCallbacks& callbacks, void* user,
                       const TalkMediaInfo& media)
    : m_loop(std::move(loop)),
      m_socket(socket),
      m_serial(g_nextSerial++),
      m_mode(TalkModeOfAdapter(TextFromField(media.adapter_name, sizeof media.adapter_name).c_str())),
      m_media(media),
      m_callbacks(callbacks),
      m_user(user),
      m_receiver(m_mode) {}

TalkClient::~TalkClient() { close(m_socket); }

TalkClient* TalkClient::Open(std::shared_ptr<TalkLoop> loop, const char* ip, uint16_t port,
                             const TalkCallbacks& callbacks, void* user, const TalkMediaInfo& media) {
    int fd = StartConnect(ip, port);
    if (fd < 0) return nullptr;
    auto* client = new TalkClient(loop, fd, callbacks, user, media);  // owned by its references
    TalkLog("new client:%lx fd:%d\n", static_cast<unsigned long>(client->m_serial), fd);
    TalkLog("enter set_media_info client:%lx\n", static_cast<unsigned long>(client->m_serial));
    TalkLog(
        "set client client's media_info pu_id:%s channel:%d audio samples_per_sec:%d encode_type:%d "
        "audio_bits:%d audio_channel:%d\n",
        TextFromField(media.pu_id, sizeof media.pu_id).c_str(), media.channel, media.samples_per_sec, media.encode_type,
        media.audio_bits, media.audio_channel);
    TalkLog("out set_media_info client:%lx\n", static_cast<unsigned long>(client->m_serial));
    // From here on the loop thread may run the handler, and even on_error, before Open has
    // returned the handle.
    if (!loop->Register(client, EPOLLOUT)) {
        delete client;
        return nullptr;
    }
    return client;
}

void TalkClient::Ref() { AtomicAddFetch(m_references, 1); }

void TalkClient::Unref(bool logged) {
    // The loop takes its short hold on a registered client under its lock. So
    // the last reference is dropped and the client unregistered under that
    // lock too: the loop can no longer find a client whose count reached zero
    // and raise it again (it would then free the client a second time).
    std::shared_ptr<TalkLoop> loop = m_loop;  // the lock lives in the loop
    {
        std::lock_guard<std::recursive_mutex> lock(loop->Lock());
        int32_t left = AtomicAddFetch(m_references, -1);
        if (logged || left == 0)
            TalkLog("client_unref cli:0x%lx fd:%d\n", static_cast<unsigned long>(m_serial), m_socket);
        if (left != 0) return;
        TalkLog("del client:0x%lx fd:%d\n", static_cast<unsigned long>(m_serial), m_socket);
        loop->Unregister(this);
    }
    // The lock is released by now. The local pointer keeps the loop until this method returns,
    // even if the client held the last one.
    delete this;
}

void TalkClient::Close() {
    {
        // Waits for a handler that is running on the loop thread; after that m_closed holds the
        // callbacks back. The lock is recursive, so an owner can also close from inside a
        // callback.
        std::lock_guard<std::recursive_mutex> lock(m_loop->Lock());
        m_closed = true;
    }
    Unref();
}

void TalkClient::Fail(const char* debugText) {
    // Tests its own flag and not m_state, because Send sets Failed itself before the loop gets
    // here to report it.
    if (m_errorReported) return;
    m_errorReported = true;
    m_state = Failed;
    // A failed connection leaves the set: it would only report its error again.
    m_loop->Unwatch(this);
    DebugPrintf("%s", debugText);
    // Kept last, as the owner may close the client from the callback.
    if (!m_closed && m_callbacks.on_error != nullptr) m_callbacks.on_error(this, m_user);
}

void TalkClient::OnEvents(uint32_t events) {
    switch (m_state.load()) {
    case Connecting:
        if (events & (EPOLLERR | EPOLLHUP)) {
            Fail("talk_client conn_read 2\n");
            return;
        }
        if (events & EPOLLOUT) SendRequest();
        return;
    case RequestSent:
    case Talking:
        // Errors and hang-ups go to Receive as well: recv still hands over the bytes that came
        // before them and then tells the cause.
        if (events & (EPOLLIN | EPOLLERR | EPOLLHUP)) Receive();
        return;
    default:
        return;
    }
}

void TalkClient::SendRequest() {
    size_t size = TalkRequestSize(m_mode);
    if (size == 0) {
        Fail("talk_client conn_read 2\n");
        return;
    }
    TalkAccount account = ReadTalkAccount();
    uint8_t request[sizeof(proxy_talk_req_t)];
    BuildTalkRequest(m_mode, m_media, account.user, account.password, request);
    ssize_t sent = send(m_socket, request, size, MSG_NOSIGNAL);
    if (sent != static_cast<ssize_t>(size)) {
        Fail("talk_client conn_read 2\n");
        return;
    }
    m_state = RequestSent;
    // Stops watching for writability: an idle socket is nearly always writable, and the
    // level-triggered set would report it without pause.
    m_loop->Watch(this, EPOLLIN);
}

void TalkClient::Receive() {
    // Stopping after 64 receives loses nothing, since the level-triggered set reports unread bytes
    // again. The state is tested each time because Send may fail the talk from another thread
    // meanwhile.
    for (int i = 0; i < kReceivesPerEvent && m_state.load() != Failed; ++i) {
        ssize_t got = recv(m_socket, m_receiver.Space(), m_receiver.Missing(), 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (got <= 0) {
            if (m_state.load() == Talking) {
                DebugPrintf("RECV_HDR socket_read ret:%d\n", static_cast<int>(got));
                Fail("talk_client conn_read 4\n");
            } else {
                Fail("talk_client conn_read 3\n");
            }
            return;
        }
        CTalkReceiver::Event event = m_receiver.Commit(static_cast<size_t>(got));
        LogNote(m_receiver.Note());
        switch (event) {
        case CTalkReceiver::Event::More:
            break;
        case CTalkReceiver::Event::Accepted:
            // Set before the callback, so a Send made inside on_connected goes out instead of
            // being dropped.
            m_state = Talking;
            if (!m_closed && m_callbacks.on_connected != nullptr) m_callbacks.on_connected(this, m_user);
            break;
        case CTalkReceiver::Event::Frame:
            if (!m_closed && m_callbacks.on_data != nullptr) m_callbacks.on_data(this, m_receiver.Frame(), m_user);
            break;
        case CTalkReceiver::Event::Failed:
            Fail(m_state.load() == Talking ? "talk_client conn_read 4\n" : "talk_client conn_read 3\n");
            return;
        }
    }
}

int TalkClient::Send(uint8_t* frame) {
    switch (m_state.load()) {
    case Connecting:
    case RequestSent:
        return 0;  // frames before the answer are dropped
    case Talking:
        break;
    default:
        return -1;
    }
    ZTalkFrameHeader header;
    std::memcpy(&header, frame, sizeof header);
    if (header.length > kTalkMaxPayload) return -1;
    // Taken before the header is turned to wire order, because in proxy mode header.length is
    // byte-swapped afterwards.
    const size_t total = sizeof header + header.length;
    FrameHeaderToWire(m_mode, &header);
    std::memcpy(frame, &header, sizeof header);  // the caller's copy is in wire order afterwards
    size_t done = 0;
    while (done < total) {
        ssize_t sent = send(m_socket, frame + done, total - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        // A full send buffer ends the talk too: with MSG_DONTWAIT send returns -1 instead of
        // holding the caller.
        if (sent <= 0) break;
        done += static_cast<size_t>(sent);
    }
    if (done == total) return 0;
    // A frame cut short leaves the stream out of step: the connection ends.
    m_state = Failed;
    // Posted instead of failed here, since Fail needs the loop lock and its callback belongs on
    // the loop's thread.
    m_loop->PostFailure(this);
    return -1;
}
