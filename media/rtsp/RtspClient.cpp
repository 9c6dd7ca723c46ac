/*
 * Runs an RTSP conversation over one non-blocking TCP connection, opened on demand when a request
 * is sent. SendRequest gives a request its CSeq, files it in m_pending and appends its text to
 * m_output, which Flush drains. Incoming bytes gather in m_input, where ProcessInput splits them
 * into interleaved frames for the channel receivers and messages for HandleResponse or
 * HandleServerRequest. Connection errors end in ConnectionFailed, which closes the socket and
 * fails the waiting requests. Callbacks may send, close or destroy the client, so m_alive and
 * m_connection tell the code that called them whether it may go on.
 */
#include "rtsp/RtspClient.h"

#include <arpa/inet.h>
#include <strings.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "rtsp/NetUtil.h"

namespace rtsp {

namespace {

// "12.345" without the process's locale.
std::string FormatNpt(double seconds) {
    // Casting a negative double to an unsigned integer is undefined, so negative times become 0
    // first.
    if (seconds < 0) seconds = 0;
    // Rounding to whole milliseconds before splitting lets the carry reach the seconds: 1.9996
    // becomes 2000 and prints as "2.000", not "1.1000".
    uint64_t millis = static_cast<uint64_t>(seconds * 1000.0 + 0.5);
    char text[48];
    std::snprintf(text, sizeof text, "%llu.%03u", static_cast<unsigned long long>(millis / 1000),
                  static_cast<unsigned>(millis % 1000));
    return text;
}

// Rejects blanks, control characters such as CR and LF, DEL and ';'. The cast matters where char
// is signed: bytes from 0x80 up would otherwise be negative and count as control characters.
bool IsPrintableToken(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || c == ';') return false;
    }
    return true;
}

// Reads "a-b" (or "a", then b is a + 1) of a Transport parameter.
bool ReadPortPair(const std::string& text, unsigned& first, unsigned& second) {
    // The longest valid text is "65535-65535", 11 characters.
    if (text.empty() || text.size() > 11) return false;
    unsigned values[2] = {0, 0};
    size_t digits[2] = {0, 0};
    int part = 0;
    for (char c : text) {
        // Only the first '-' switches to the second number; another one falls through to the digit
        // test and fails.
        if (c == '-' && part == 0) {
            part = 1;
            continue;
        }
        if (c < '0' || c > '9') return false;
        values[part] = values[part] * 10 + static_cast<unsigned>(c - '0');
        // Tested after each digit, so the value cannot overflow however many digits follow.
        if (values[part] > 65535) return false;
        ++digits[part];
    }
    // Refuses "-5" and "5-", where one side of the dash has no digits.
    if (digits[0] == 0 || (part == 1 && digits[1] == 0)) return false;
    first = values[0];
    // "6000" gives 6000 and 6001. A lone "65535" gives 65536, which is no port, so callers must
    // check second before narrowing it.
    second = part == 1 ? values[1] : values[0] + 1;
    return true;
}

}  // namespace

std::unique_ptr<RtspClient> RtspClient::CreateNew(UsageEnvironment& env, const std::string& url) {
    RtspUrl parsed;
    std::string error;
    if (!ParseRtspUrl(url, parsed, error)) {
        env.SetResultMsg("Bad RTSP URL: " + error);
        return nullptr;
    }
    return std::make_unique<RtspClient>(env, parsed);
}

RtspClient::RtspClient(UsageEnvironment& env, const RtspUrl& url)
    : m_env(env), m_url(url), m_baseUrl(url.urlWithoutCredentials), m_input(kInputBufferSize) {
    if (m_url.hasCredentials) m_auth.SetCredentials(m_url.username, m_url.password);
    // Frames written to the channel table, such as receiver reports, come back through this lambda
    // into m_output. It captures this, so the destructor has to take it out again.
    m_channels->SetWriter([this](uint8_t channel, const uint8_t* data, size_t size) {
        return QueueInterleavedFrame(channel, data, size);
    });
}

RtspClient::~RtspClient() {
    *m_alive = false;
    // The channel table is shared and can outlive the client; without this a later write would
    // call into a destroyed object. The failure task below holds this as well and is cancelled for
    // the same reason.
    m_channels->SetWriter(nullptr);
    m_env.Scheduler().UnscheduleDelayedTask(m_failureTask);
    CloseConnection();
}

std::string RtspClient::PeerAddress() const { return m_url.host + ":" + std::to_string(m_url.port); }

std::string RtspClient::Context(unsigned cseq) const { return "CSeq " + std::to_string(cseq) + " to " + PeerAddress(); }

unsigned RtspClient::SendPlainRequest(const char* method, std::string url, ResponseHandler handler,
                                      std::string extraHeaders) {
    Request request;
    request.method = method;
    request.url = std::move(url);
    request.extraHeaders = std::move(extraHeaders);
    request.handler = std::move(handler);
    return SendRequest(std::move(request));
}

unsigned RtspClient::SendOptionsCommand(ResponseHandler handler) {
    return SendPlainRequest("OPTIONS", m_url.urlWithoutCredentials, std::move(handler));
}

unsigned RtspClient::SendDescribeCommand(ResponseHandler handler) {
    return SendPlainRequest("DESCRIBE", m_url.urlWithoutCredentials, std::move(handler), "Accept: application/sdp\r\n");
}

// The request keeps a plain pointer to the subsession, and TakeSetupAnswer writes ports, channels
// and the session id through it. The subsession must therefore live until the answer has been
// handled or the client is gone.
unsigned RtspClient::SendSetupCommand(MediaSubsession& subsession, ResponseHandler handler, RtspTransport transport) {
    Request request;
    request.method = "SETUP";
    request.url = subsession.ControlUrl(m_baseUrl);
    request.handler = std::move(handler);
    request.subsession = &subsession;
    request.transport = transport;
    unsigned port = subsession.ClientPortNum();
    char text[160];
    switch (transport) {
    case RtspTransport::Interleaved:
        // The proposed pair is stored at once and stays in force if the answer names no channels
        // of its own.
        subsession.rtpChannelId = static_cast<uint8_t>(m_nextChannelId);
        subsession.rtcpChannelId = static_cast<uint8_t>(m_nextChannelId + 1);
        std::snprintf(text, sizeof text, "Transport: RTP/AVP%s%s%s=%d-%d\r\n", "/TCP;unicast", "", ";interleaved",
                      m_nextChannelId, m_nextChannelId + 1);
        // Each interleaved SETUP takes the next even/odd pair: 0-1, 2-3, up to 254-255. Then 256 &
        // 0xFF starts again at 0, so both numbers fit the one-byte channel field.
        m_nextChannelId = (m_nextChannelId + 2) & 0xFF;
        break;
    case RtspTransport::Udp:
        std::snprintf(text, sizeof text, "Transport: RTP/AVP%s%s%s=%d-%d\r\n", ";unicast", "", ";client_port", port,
                      port + 1);
        break;
    case RtspTransport::BackConnect: {
        // The local address is taken only from an established connection. While there is none, or
        // it is still being opened, the destination is sent as 0.0.0.0.
        std::string local = m_socket.valid() && !m_connecting ? LocalIpv4Of(m_socket.get()) : "";
        if (local.empty()) local = "0.0.0.0";
        std::snprintf(text, sizeof text, "Transport: RTP/AVP%s%s%s=%d-%d;%s%s\r\n", "/TCP;unicast", "", ";client_port",
                      port, port + 1, "destination=", local.c_str());
        break;
    }
    }
    request.extraHeaders = text;
    return SendRequest(std::move(request));
}

unsigned RtspClient::SendPlayCommand(MediaSession& session, ResponseHandler handler, double start, double end) {
    // Start 10 and end 20 give "npt=10.000-20.000"; start 12.5 with the default end of -1 gives
    // the open range "npt=12.500-".
    return SendPlainRequest("PLAY", session.AggregateUrl(m_baseUrl), std::move(handler),
                            "Range: npt=" + FormatNpt(start) + "-" + (end > start ? FormatNpt(end) : "") + "\r\n");
}

unsigned RtspClient::SendResumeCommand(MediaSession& session, ResponseHandler handler) {
    return SendPlainRequest("PLAY", session.AggregateUrl(m_baseUrl), std::move(handler));
}

unsigned RtspClient::SendPauseCommand(MediaSession& session, ResponseHandler handler) {
    return SendPlainRequest("PAUSE", session.AggregateUrl(m_baseUrl), std::move(handler));
}

unsigned RtspClient::SendSetParameterCommand(MediaSession& session, ResponseHandler handler) {
    return SendPlainRequest("SET_PARAMETER", session.AggregateUrl(m_baseUrl), std::move(handler));
}

std::string RtspClient::BuildRequestText(const Request& request) {
    std::string text = request.method + " " + request.url + " RTSP/1.0\r\n";
    text += "CSeq: " + std::to_string(request.cseq) + "\r\n";
    // The authorisation is computed from the same method and URL as the request line, since a
    // Digest response covers both. A repeated request therefore needs its text built anew.
    text += m_auth.AuthorizationHeader(request.method, request.url);
    if (!m_userAgent.empty()) text += "User-Agent: " + m_userAgent + "\r\n";
    // Empty until a SETUP answer has delivered an id; from then on each request carries it.
    if (!m_sessionId.empty()) text += "Session: " + m_sessionId + "\r\n";
    text += request.extraHeaders;
    text += "\r\n";
    return text;
}

// The refusals come before a CSeq is taken, so a refused request uses up no number, leaves nothing
// in m_pending and its handler is not called. Once past them, the request is filed and its CSeq
// returned even if the connection cannot be opened; the failure then reaches the handler through
// the deferred task.
unsigned RtspClient::SendRequest(Request request) {
    if (m_pending.size() >= kMaxPendingRequests) {
        m_env.SetResultMsg(request.method + " to " + PeerAddress() + " not sent: " + std::to_string(m_pending.size()) +
                           " requests wait for an answer");
        return 0;
    }
    if (m_output.size() > kMaxOutputBytes) {
        m_env.SetResultMsg(request.method + " to " + PeerAddress() + " not sent: the connection does not drain");
        return 0;
    }
    // A blank or control character would end the URL, or the whole request line, too early.
    for (char c : request.url) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) {
            m_env.SetResultMsg(request.method + " to " + PeerAddress() + " not sent: bad control URL");
            return 0;
        }
    }
    request.cseq = m_nextCSeq++;
    unsigned cseq = request.cseq;
    std::string text = BuildRequestText(request);
    std::string error;
    int errorCode = 0;
    bool connected = EnsureConnection(error, errorCode);
    // Filed before any byte is sent, so that a failure during Flush finds this request among those
    // it has to fail.
    m_pending.emplace(cseq, std::move(request));
    if (!connected) {
        // Reported from the event loop, never from inside the caller's send.
        if (m_deferredErrorCode == 0) {
            m_deferredErrorCode = errorCode;
            m_deferredError = error;
        }
        if (!m_failureTask) {
            m_failureTask = m_env.Scheduler().ScheduleDelayedTask(0, [this] {
                // Cleared before ConnectionFailed runs handlers: EnsureConnection refuses to
                // connect while the task is set, so a handler that sends again could not open a
                // new connection.
                m_failureTask = 0;
                int code = m_deferredErrorCode;
                // A local copy, because ConnectionFailed takes the text by reference and uses it
                // while handlers run that may destroy the client.
                std::string reason = m_deferredError;
                m_deferredErrorCode = 0;
                m_deferredError.clear();
                ConnectionFailed(code, reason);
            });
        }
        return cseq;
    }
    // While the connection is still being opened the text only waits here; OnSocketEvent flushes
    // it once the socket is writable.
    m_output += text;
    if (!m_connecting) Flush();
    return cseq;
}

bool RtspClient::EnsureConnection(std::string& error, int& errorCode) {
    // A failure is waiting to be reported, and reporting it closes the connection and fails
    // everything in m_pending. A connection opened now would be torn down with it, so the request
    // joins the same failure instead.
    if (m_failureTask) {
        error = m_deferredError;
        errorCode = m_deferredErrorCode;
        return false;
    }
    if (m_socket.valid()) return true;
    if (!ResolveIpv4(m_url.host, m_url.port, m_peer)) {
        errorCode = -EHOSTUNREACH;
        error = "cannot resolve host " + m_url.host;
        return false;
    }
    UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid() || !MakeNonBlocking(fd.get())) {
        errorCode = -errno;
        error = std::string("cannot create socket: ") + std::strerror(errno);
        return false;
    }
    if (connect(fd.get(), reinterpret_cast<sockaddr*>(&m_peer), sizeof m_peer) != 0) {
        // A non-blocking connect normally ends with EINPROGRESS; its real outcome is read later in
        // OnSocketEvent.
        if (errno != EINPROGRESS) {
            errorCode = -errno;
            error = "cannot connect to " + PeerAddress() + ": " + std::strerror(errno);
            return false;
        }
        m_connecting = true;
    }
    // The socket becomes a member only here, so on the error returns above fd closes itself and
    // m_socket stays invalid.
    m_socket = std::move(fd);
    m_inputBytes = 0;
    ++m_connection;
    UpdateSocketHandler();
    return true;
}

void RtspClient::UpdateSocketHandler() {
    if (!m_socket.valid()) return;
    int conditions = SOCKET_READABLE | SOCKET_EXCEPTION;
    // Writability is watched only while connecting, when it signals completion, or while bytes are
    // unsent. An idle socket is nearly always writable and would wake the loop again and again.
    if (m_connecting || !m_output.empty()) conditions |= SOCKET_WRITABLE;
    m_env.Scheduler().SetBackgroundHandling(m_socket.get(), conditions, [this](int ready) { OnSocketEvent(ready); });
}

void RtspClient::OnSocketEvent(int conditions) {
    if (m_connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the outcome of the pending connect; 0 together with writability means
        // that it is established.
        if (getsockopt(m_socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0) {
            ConnectionFailed(-error, "cannot connect to " + PeerAddress() + ": " + std::strerror(error));
            return;
        }
        if (!(conditions & SOCKET_WRITABLE)) return;
        m_connecting = false;
        UpdateSocketHandler();
        Flush();
        return;
    }
    if (conditions & (SOCKET_READABLE | SOCKET_EXCEPTION)) {
        // Reading runs handlers that may destroy the client, so the flag is copied first and
        // tested before m_socket.
        auto alive = m_alive;
        HandleReadable();
        if (!*alive || !m_socket.valid()) return;
    }
    if (conditions & SOCKET_WRITABLE) Flush();
}

// Sends as much as the socket takes and leaves the rest for the next writable event. It may end in
// ConnectionFailed and so run handlers; callers must not rely on members afterwards without a
// check.
void RtspClient::Flush() {
    while (!m_output.empty() && m_socket.valid() && !m_connecting) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
        // SIGPIPE that would end the process.
        ssize_t sent = send(m_socket.get(), m_output.data(), m_output.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            int error = errno;
            ConnectionFailed(-error, "cannot send to " + PeerAddress() + ": " + std::strerror(error));
            return;
        }
        m_output.erase(0, static_cast<size_t>(sent));
    }
    // Adds or drops the interest in writability, depending on whether bytes are left.
    UpdateSocketHandler();
}

void RtspClient::HandleReadable() {
    unsigned connection = m_connection;
    // The limit of 16 reads per event lets other work on the scheduler have its turn even when the
    // server sends without pause.
    for (int round = 0; round < 16; ++round) {
        // Room is never 0 here: ProcessInput either frees space or fails the connection when one
        // unfinished item fills the buffer. With no room, recv would return 0 and look like a
        // closed connection.
        size_t room = m_input.size() - m_inputBytes;
        ssize_t got = recv(m_socket.get(), m_input.data() + m_inputBytes, room, 0);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            int error = errno;
            ConnectionFailed(-error, "cannot read from " + PeerAddress() + ": " + std::strerror(error));
            return;
        }
        if (got == 0) {
            ConnectionFailed(-ECONNRESET, "connection closed by " + PeerAddress());
            return;
        }
        m_inputBytes += static_cast<size_t>(got);
        // False means that the client may be destroyed, so no member may be read after it.
        if (!ProcessInput()) return;
        // A read that did not fill the room has most likely emptied the socket, so another recv is
        // spared.
        if (connection != m_connection || static_cast<size_t>(got) < room) return;
    }
}

// Takes complete items from the front of m_input and moves the unfinished rest to the start for
// the next read. The used count lets a run of frames be consumed with one move at the end instead
// of one for each frame.
bool RtspClient::ProcessInput() {
    auto alive = m_alive;
    unsigned connection = m_connection;
    // Handlers may close the connection, or close it and open a new one.
    auto gone = [&] { return !*alive || !m_socket.valid() || connection != m_connection; };
    size_t used = 0;
    while (used < m_inputBytes) {
        RtspParseResult item = ParseRtspStream(m_input.data() + used, m_inputBytes - used, m_limits);
        if (item.status == RtspParseStatus::NeedMore) {
            used += item.consumed;
            // The unfinished item starts at byte 0 and the buffer is full, so no further read
            // could ever complete it.
            if (used == 0 && m_inputBytes == m_input.size()) {
                ConnectionFailed(-EMSGSIZE, "answer from " + PeerAddress() + " larger than " +
                                                std::to_string(m_input.size()) + " bytes");
                return false;
            }
            break;
        }
        if (item.status == RtspParseStatus::Error) {
            ConnectionFailed(-EPROTO, "malformed answer from " + PeerAddress() + ": " + item.error + " at byte " +
                                          std::to_string(item.errorOffset));
            return false;
        }
        if (item.status == RtspParseStatus::Frame) {
            // A frame on a channel without a receiver is skipped, but its bytes are still consumed
            // to keep the stream in step.
            if (RtpInterface* receiver = m_channels->Find(item.frameChannel)) {
                receiver->DeliverTcpPacket(item.frameData, item.frameSize);
                if (gone()) return false;
            }
            used += item.consumed;
            continue;
        }
        // A message: drop its bytes first, as its handler may send, close or destroy us.
        used += item.consumed;
        std::memmove(m_input.data(), m_input.data() + used, m_inputBytes - used);
        m_inputBytes -= used;
        used = 0;
        if (item.message.isResponse)
            HandleResponse(item.message);
        else
            HandleServerRequest(item.message);
        if (gone()) return false;
    }
    std::memmove(m_input.data(), m_input.data() + used, m_inputBytes - used);
    m_inputBytes -= used;
    return true;
}

void RtspClient::HandleServerRequest(const RtspMessage& request) {
    unsigned cseq = 0;
    // Without a usable CSeq the server could not match an answer, so none is sent.
    if (!request.CSeq(cseq)) return;
    if (m_output.size() > kMaxOutputBytes) {
        // A server that keeps asking and never reads our answers would make us hold them all.
        ConnectionFailed(-ENOBUFS, "connection to " + PeerAddress() +
                                       " dropped: the server sends requests and "
                                       "does not read our answers");
        return;
    }
    m_output += "RTSP/1.0 405 Method Not Allowed\r\nCSeq: " + std::to_string(cseq) + "\r\n\r\n";
    // Flush may fail the connection and run handlers; ProcessInput tests for that as soon as this
    // method returns.
    Flush();
}

bool RtspClient::QueueInterleavedFrame(uint8_t channel, const uint8_t* data, size_t size) {
    // The frame header has only 16 bits for the length, hence the limit of 0xFFFF.
    if (!m_socket.valid() || m_connecting || size > 0xFFFF) return false;
    if (m_output.size() + size + 4 > kMaxOutputBytes) return false;
    // Each frame is appended whole, behind whole requests, so the two cannot mix in the byte
    // stream. A size of 300 is written as the bytes 1 and 44, since 1 * 256 + 44 = 300.
    m_output += '$';
    m_output += static_cast<char>(channel);
    m_output += static_cast<char>(size >> 8);
    m_output += static_cast<char>(size & 0xFF);
    m_output.append(reinterpret_cast<const char*>(data), size);
    // Sent from the loop, never from inside the caller's report task.
    UpdateSocketHandler();
    return true;
}

// Finds the request the answer belongs to and takes it out of m_pending before its handler runs,
// so the handler may send again or lose the connection without meeting this request twice. A 401
// can put it back under a new CSeq; otherwise it ends in exactly one Complete.
void RtspClient::HandleResponse(RtspMessage& response) {
    unsigned cseq = 0;
    std::map<unsigned, Request>::iterator found;
    if (!response.Header("CSeq")) {
        // Answers come in request order on one connection: one without CSeq (VLC's 401)
        // belongs to the oldest request waiting.
        if (m_pending.empty()) return;
        found = m_pending.begin();
    } else if (!response.CSeq(cseq)) {
        if (m_pending.empty()) return;
        // A CSeq that is not a number cannot be matched: it fails the oldest request.
        found = m_pending.begin();
        std::string text = "malformed answer to " + Context(found->first) + ": bad CSeq header";
        Request request = std::move(found->second);
        m_pending.erase(found);
        Complete(std::move(request), -EPROTO, text);
        return;
    } else {
        found = m_pending.find(cseq);
    }
    if (found == m_pending.end()) {
        m_env.SetResultMsg("answer from " + PeerAddress() + " with unknown CSeq " + std::to_string(cseq) + " ignored");
        return;
    }
    Request request = std::move(found->second);
    m_pending.erase(found);

    // A request is repeated at most twice. A third 401, or a challenge that TakeChallenge does not
    // accept, goes on to the handler as result code 401.
    if (response.statusCode == 401 && request.authRetries < 2 &&
        m_auth.TakeChallenge(response.Headers("WWW-Authenticate"))) {
        ++request.authRetries;
        std::string error;
        int errorCode = 0;
        // Repeat the request with the new authorisation and a new CSeq; its handler stays.
        request.cseq = m_nextCSeq++;
        // The subsession, transport and extra headers stay in the request, so a repeated SETUP
        // proposes the same ports or channels as before.
        std::string text = BuildRequestText(request);
        if (!EnsureConnection(error, errorCode)) {
            Complete(std::move(request), errorCode, error);
            return;
        }
        m_pending.emplace(request.cseq, std::move(request));
        m_output += text;
        if (!m_connecting) Flush();
        return;
    }
    if (response.statusCode < 200 || response.statusCode > 299) {
        Complete(std::move(request), response.statusCode,
                 std::to_string(response.statusCode) + " " + response.reasonPhrase);
        return;
    }
    if (request.method == "DESCRIBE") {
        // Later control URLs are resolved against this base. Content-Location counts only when
        // Content-Base is absent, and a base that does not parse leaves the previous one in place.
        const std::string* base = response.Header("Content-Base");
        if (!base) base = response.Header("Content-Location");
        RtspUrl parsed;
        std::string ignored;
        if (base && !base->empty() && ParseRtspUrl(*base, parsed, ignored)) m_baseUrl = parsed.urlWithoutCredentials;
        Complete(std::move(request), 0, response.body);
        return;
    }
    if (request.method == "SETUP") {
        std::string error;
        // Must run before Complete, so that the handler already finds the session id, ports and
        // channels in place.
        if (!TakeSetupAnswer(request, response, error)) {
            std::string text = "malformed answer to " + Context(request.cseq) + ": " + error;
            Complete(std::move(request), -EPROTO, text);
            return;
        }
    }
    Complete(std::move(request), 0, response.body.empty() ? response.reasonPhrase : response.body);
}

// Takes the session id, the server's ports and the channels from a SETUP answer, then connects the
// subsession's source to them. A false return sets error, and the caller reports it as -EPROTO.
bool RtspClient::TakeSetupAnswer(Request& request, const RtspMessage& response, std::string& error) {
    const std::string* session = response.Header("Session");
    if (session) {
        // "ABC ;timeout=60" gives the id "ABC" once the trailing blank is dropped.
        std::string id = session->substr(0, session->find(';'));
        while (!id.empty() && id.back() == ' ') id.pop_back();
        // The id is copied into the Session header of the requests that follow, where a line break
        // or blank would spoil the header.
        if (id.empty() || id.size() > kMaxSessionIdLength || !IsPrintableToken(id)) {
            error = "bad Session header";
            return false;
        }
        m_sessionId = id;
        size_t timeout = session->find("timeout=");
        if (timeout != std::string::npos) {
            unsigned seconds = 0;
            size_t pos = timeout + 8;
            size_t digits = 0;
            // Nine digits give at most 999999999, which fits a 32-bit unsigned; further digits are
            // ignored.
            while (pos < session->size() && (*session)[pos] >= '0' && (*session)[pos] <= '9' && digits < 9) {
                seconds = seconds * 10 + static_cast<unsigned>((*session)[pos] - '0');
                ++pos;
                ++digits;
            }
            m_sessionTimeout = seconds;
        }
    } else if (m_sessionId.empty()) {
        error = "no Session header";
        return false;
    }
    MediaSubsession* subsession = request.subsession;
    if (!subsession) return true;
    subsession->sessionId = m_sessionId;
    uint16_t serverRtcpPort = 0;
    if (const std::string* transport = response.Header("Transport")) {
        size_t start = 0;
        // Walks the parameters between semicolons. For "RTP/AVP;unicast;server_port=6000-6001" the
        // third item sets serverPortNum to 6000 and serverRtcpPort to 6001; unknown items are
        // passed over.
        while (start < transport->size()) {
            size_t end = transport->find(';', start);
            std::string item = transport->substr(start, end == std::string::npos ? std::string::npos : end - start);
            unsigned value = 0;
            unsigned second = 0;
            if (strncasecmp(item.c_str(), "server_port=", 12) == 0 && ReadPortPair(item.substr(12), value, second)) {
                subsession->serverPortNum = static_cast<uint16_t>(value);
                // The second port may be 65536 after a lone "65535"; it becomes 0, and
                // StartReceiverReports then sends no reports over UDP.
                serverRtcpPort = second <= 65535 ? static_cast<uint16_t>(second) : 0;
            } else if (strncasecmp(item.c_str(), "interleaved=", 12) == 0 &&
                       ReadPortPair(item.substr(12), value, second) &&
                       request.transport == RtspTransport::Interleaved && value <= 254 && second <= 255) {
                subsession->rtpChannelId = static_cast<uint8_t>(value);
                subsession->rtcpChannelId = static_cast<uint8_t>(second);
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    // Done after the loop above, since the server may have replaced the proposed channels.
    if (request.transport == RtspTransport::Interleaved && subsession->RtpSourceOf()) {
        subsession->RtpSourceOf()->Interface().SetInterleavedChannel(m_channels, subsession->rtpChannelId);
    }
    StartReceiverReports(*subsession, request.transport, serverRtcpPort);
    return true;
}

void RtspClient::StartReceiverReports(MediaSubsession& subsession, RtspTransport transport, uint16_t serverRtcpPort) {
    RtpSource* source = subsession.RtpSourceOf();
    if (!source) return;
    if (transport == RtspTransport::Interleaved) {
        // The callback holds the table weakly, so it does not keep it alive; once the table is
        // gone, a report simply returns false.
        std::weak_ptr<InterleavedChannels> channels = m_channels;
        uint8_t channel = subsession.rtcpChannelId;
        source->Interface().StartReceiverReports([channels, channel](const uint8_t* data, size_t size) {
            auto connection = channels.lock();
            return connection && connection->Write(channel, data, size);
        });
    } else if (transport == RtspTransport::Udp && serverRtcpPort != 0 && subsession.RtcpSocket() &&
               subsession.RtcpSocket()->Valid()) {
        // The RTCP socket belongs to the subsession, which outlives its source.
        int socketFd = subsession.RtcpSocket()->Fd();
        // Reports go to the address of the RTSP connection, with only the port exchanged for the
        // server's RTCP port.
        sockaddr_in server = m_peer;
        server.sin_port = htons(serverRtcpPort);
        source->Interface().StartReceiverReports([socketFd, server](const uint8_t* data, size_t size) {
            return sendto(socketFd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&server),
                          sizeof server) == static_cast<ssize_t>(size);
        });
    }
}

void RtspClient::Complete(Request request, int resultCode, const std::string& resultString) {
    if (resultCode != 0) m_env.SetResultMsg(resultString);
    // The handler runs last because it may destroy the client. The request was passed by value, so
    // the handler object itself survives the call.
    if (request.handler) request.handler(*this, resultCode, resultString);
}

void RtspClient::ConnectionFailed(int code, const std::string& reason) {
    // Closing first lets a handler that sends again open a fresh connection.
    CloseConnection();
    std::map<unsigned, Request> failed;
    // The swap leaves m_pending empty, so requests that handlers send from here on are kept apart
    // and not failed by this loop.
    failed.swap(m_pending);
    auto alive = m_alive;
    for (auto& [cseq, request] : failed) {
        std::string text = Context(cseq) + ": " + reason;
        Complete(std::move(request), code, text);
        if (!*alive) return;
    }
    if (m_connectionLost) {
        m_env.SetResultMsg(reason);
        // Called through a copy, because the handler may destroy the client and the member with
        // it.
        ConnectionLostHandler handler = m_connectionLost;
        handler(code, reason);
    }
}

// Leaves m_pending alone: ConnectionFailed fails those requests itself, while the destructor drops
// them without calling their handlers.
void RtspClient::CloseConnection() {
    // Unregistered before the close, as the system may give the same descriptor number to the next
    // socket.
    if (m_socket.valid()) m_env.Scheduler().DisableBackgroundHandling(m_socket.get());
    m_socket.reset();
    m_connecting = false;
    // Unsent bytes may start in the middle of a request and would make no sense on a new
    // connection.
    m_output.clear();
    m_inputBytes = 0;
}

}  // namespace rtsp
