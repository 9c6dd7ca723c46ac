/*
 * Runs the command frames of one connection in two phases per direction: Poll does a phase's work,
 * and OnComplete, given a byte count, answers whether the phase is finished (1), goes on (0) or
 * has failed (negative). Sending prints a queued document into m_output in phase 1 and writes it
 * to the socket stream in phase 0. Receiving fills m_reader in phase 1 until ReceivedFrame has
 * parsed a body into m_current; phase 0 delivers that to the sink and frees the reader for the
 * next frame. Once m_closed is set it stays set, and both calls answer -1.
 */
#include "command/CCommandStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "common/DebugPrintf.h"
#include "common/LogWrite.h"
#include "net/ZevoStreamWake.h"
#include "xml/XmlMemory.h"

namespace {
constexpr size_t kInitialOutputBuffer = 1024;

std::string PeerNameOf(int socket) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (socket < 0 || getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return "unknown peer";
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

// The body is text up to its length; a zero byte may only pad its end.
bool IsTextBody(const char* body, uint32_t length) {
    // The bytes a, b, 0, 0 with length 4 pass, because the zeros run to the end. The bytes a, 0, b
    // with length 3 fail, because the scan stops at b before the end.
    const void* zero = std::memchr(body, 0, length);
    if (zero == nullptr) return true;
    const char* rest = static_cast<const char*>(zero);
    const char* end = body + length;
    while (rest < end && *rest == 0) ++rest;
    return rest == end;
}
}  // namespace

CCommandStream::CCommandStream(int socket, IZevoNet* net, IZevoDispatchStream* dispatcher, ICommandMessageSink* sink,
                               IClock& clock)
    : m_clock(clock),
      m_dispatcher(dispatcher),
      m_wake(ZevoStreamWakeOf(dispatcher)),
      m_parser(ZevoCreateParser()),
      m_peerName(PeerNameOf(socket)),
      m_sink(sink),
      m_output(kInitialOutputBuffer, 0) {
    // Both directions count as just used at creation, so IsActive does not call a new connection
    // idle before its first transfer.
    for (auto& tick : m_lastTransfer) tick.store(m_clock.TickMs());
    if (net != nullptr) m_socketStream = net->CreateTcpStream();
    // The checks run left to right: the socket is attached before the dispatcher gets the stream.
    // After a failure m_socketStream may still be set, and the destructor then closes and releases
    // it.
    if (m_socketStream == nullptr || m_dispatcher == nullptr || m_parser == nullptr ||
        m_socketStream->Attach(socket) != 0 || m_dispatcher->AddStream(m_socketStream) != 0) {
        LogWrite("command stream %s: the connection could not be set up", m_peerName.c_str());
        m_closed = true;
        return;
    }
    if (m_wake != nullptr) m_wake->FollowRings(m_socketStream, this);
}

CCommandStream::~CCommandStream() {
    // Undoes the registration made in the constructor while the socket stream is still held. Our
    // reference goes last, as Close and RemoveStream still need the pointer.
    if (m_wake != nullptr && m_socketStream != nullptr) m_wake->FollowRings(m_socketStream, nullptr);
    if (m_socketStream != nullptr) {
        DebugPrintf("---------close tcp handle----%0lx---------", reinterpret_cast<unsigned long>(m_socketStream));
        m_socketStream->Close();
        if (m_dispatcher != nullptr) m_dispatcher->RemoveStream(m_socketStream);
        m_socketStream->Release();
    }
}

int CCommandStream::Detach() {
    Close();
    m_detached = true;
    return ZEVO_NO_SOCKET;
}

// Only sets the flag; the socket stream itself is closed in the destructor.
void CCommandStream::Close() { m_closed = true; }

int CCommandStream::IsActive(int direction, uint32_t ms) {
    if (m_closed || m_socketStream == nullptr || (direction != 0 && direction != 1)) return 0;
    // The unlimited time asks the socket stream about failure only; idleness is judged below from
    // this stream's own transfer times. With ms at 5000, a transfer 4999 ms ago is still active
    // and one 5000 ms ago is not.
    if (!m_socketStream->IsActive(direction, kWaitForever)) return 0;  // the connection failed
    if (direction == ZEVO_DIR_RECEIVE && FrameStalled(ms)) return 0;
    return TickDiff(m_clock.TickMs(), m_lastTransfer[direction].load()) < ms ? 1 : 0;
}

bool CCommandStream::FrameStalled(uint32_t ms) {
    if (!m_frameOpen) return false;
    const uint32_t age = TickDiff(m_clock.TickMs(), m_frameStart.load());
    if (age < ms) return false;
    // The exchange lets just the caller that actually closes the stream write the log line; if it
    // was closed already, the stall is still reported but not logged.
    if (!m_closed.exchange(true)) {
        const uint32_t bodyLength = m_frameBodyLength;
        const std::string expected =
            bodyLength != 0 ? " of " + std::to_string(bodyLength + kCommandFrameHeaderSize) : " (header incomplete)";
        LogWrite(
            "command stream %s: the frame at byte %llu is incomplete after %u ms (%llu bytes%s received); "
            "connection dropped",
            m_peerName.c_str(), static_cast<unsigned long long>(m_frameOffset.load()), age,
            static_cast<unsigned long long>(m_frameReceived.load()), expected.c_str());
    }
    return true;
}

void CCommandStream::FollowFrame(int bytes, bool complete) {
    if (complete) {
        m_frameOpen = false;
        return;
    }
    if (!m_frameOpen) {
        m_frameStart = m_clock.TickMs();
        m_frameOffset = m_reader.FrameOffset();
        m_frameReceived = 0;
        // Set after the start and offset are stored, so a thread that sees the frame open in
        // FrameStalled does not judge it by the previous frame's start time.
        m_frameOpen = true;
    }
    m_frameReceived += static_cast<uint64_t>(bytes);
    m_frameBodyLength = m_reader.ReadingBody() ? m_reader.BodyLength() : 0;
}

void CCommandStream::Post(int direction, int phase) {
    if (m_dispatcher != nullptr) m_dispatcher->QueueEvent(this, direction, phase);
}

void CCommandStream::Wake(IZevoStream* stream, int direction, int phase) {
    if (m_wake != nullptr) m_wake->WakeStep(stream, direction, phase);
}

void CCommandStream::QueueSend(uint32_t sequence, ZXmlPtr<IZXmlDocument> document) {
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_send.push_back({m_clock.TickMs(), sequence, std::string(), 0, std::move(document)});
    }
    // Done after the lock is released, because the woken step takes m_sendMutex itself in
    // FetchFrame.
    Wake(this, ZEVO_DIR_SEND, 1);  // the step that fetches the next document
}

size_t CCommandStream::QueuedSendCount() {
    std::lock_guard<std::mutex> lock(m_sendMutex);
    return m_send.size();
}

void CCommandStream::SetSink(ICommandMessageSink* sink) {
    // Deliver holds this mutex during OnMessage, so the call waits for a running delivery. It must
    // not be made from inside OnMessage on the same thread, which would lock the mutex twice.
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    m_sink = sink;
}

// Takes the next queued document and prints it into a frame; 0 when there is none.
int CCommandStream::FetchFrame() {
    CommandMessageEntry entry;
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        if (m_send.empty()) return 0;
        // The entry is moved out under the lock and printed after it, so a long print does not
        // hold up QueueSend.
        entry = std::move(m_send.front());
        m_send.pop_front();
    }
    if (entry.document == nullptr) return 0;
    const int room = static_cast<int>(m_output.size()) - kCommandFrameHeaderSize;
    int printed = entry.document->Print(reinterpret_cast<char*>(m_output.data()) + kCommandFrameHeaderSize, room);
    // A result above the room means the text did not fit, so the buffer grows to the printed
    // length plus header and one spare byte, and the document is printed again. The larger buffer
    // is kept for later frames.
    if (printed > room && static_cast<uint32_t>(printed) <= kCommandFrameMaxBody) {
        m_output.assign(static_cast<size_t>(printed) + kCommandFrameHeaderSize + 1, 0);
        printed =
            entry.document->Print(reinterpret_cast<char*>(m_output.data()) + kCommandFrameHeaderSize, printed + 1);
    }
    // The peer refuses an empty body and one above 16 MiB: such a document is not sent.
    if (printed < 1 || static_cast<uint32_t>(printed) > kCommandFrameMaxBody) {
        LogWrite("command stream %s: message %u of %d bytes not sent (a frame body holds 1 to %u bytes)",
                 m_peerName.c_str(), entry.sequence, printed, kCommandFrameMaxBody);
        // The document has already left the queue, so it is discarded and not tried again.
        return 0;
    }
    EncodeCommandFrameHeader(m_output.data(), entry.sequence, static_cast<uint32_t>(printed));
    m_frameLength = printed + kCommandFrameHeaderSize;
    m_frameWritten = 0;
    return m_frameLength;
}

int CCommandStream::Drop(const char* reason) {
    LogWrite("command stream %s: %s in the frame at byte %llu; connection dropped", m_peerName.c_str(), reason,
             static_cast<unsigned long long>(m_reader.FrameOffset()));
    m_closed = true;
    return -1;
}

// The body is complete: parse exactly its bytes into the current message.
int CCommandStream::ReceivedFrame() {
    const uint32_t length = m_reader.BodyLength();
    // The parser gets a pointer without a length, so a zero in the middle would silently cut the
    // message short.
    if (!IsTextBody(m_reader.Body(), length)) return Drop("a zero byte inside the body");
    const int64_t treeBytes = ZevoXmlTreeBytes(m_reader.Body());
    // Measured on the text before parsing, so an oversized tree is refused before it is built. A
    // negative result turns into a huge unsigned value and is refused too.
    if (static_cast<uint64_t>(treeBytes) > kMaxMessageTreeBytes) {
        const std::string reason = "a body whose parsed tree would hold " + std::to_string(treeBytes) +
                                   " bytes (at most " + std::to_string(kMaxMessageTreeBytes) + ")";
        return Drop(reason.c_str());
    }
    ZXmlPtr<IZXmlDocument> document(m_parser->CreateDocument());
    if (document == nullptr) return Drop("no memory for the document");
    if (document->Parse(m_reader.Body()) != 0) {
        const char* error = document->GetErrorText();
        const std::string reason = std::string("a body that is not XML (") + (error ? error : "parse error") + ")";
        return Drop(reason.c_str());
    }
    // The type is read once, here: whoever sorts the message later reads the entry.
    IZXmlElement* root = document->FirstChildElement("message");
    const char* type = root != nullptr ? root->GetAttribute("type") : nullptr;
    // A missing root or type attribute gives an empty type and the message is still delivered.
    m_current = {m_clock.TickMs(), m_reader.Header().sequence, type != nullptr ? type : "",
                 static_cast<uint64_t>(treeBytes), std::move(document)};
    return 1;
}

// Hands the parsed message to the sink.
int CCommandStream::Deliver() {
    CommandMessageEntry entry = std::move(m_current);
    m_current = {};
    // The answer is 1 even with nothing to hand over or no sink, since OnComplete treats a count
    // of 0 or less as a failed connection.
    if (entry.document == nullptr) return 1;
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    if (m_sink != nullptr) m_sink->OnMessage(std::move(entry));
    return 1;
}

int CCommandStream::Poll(int direction, int phase) {
    if (m_closed || m_socketStream == nullptr) return -1;
    if (direction == ZEVO_DIR_SEND) {
        if (phase == 1) return FetchFrame();
        // A partial write resumes where it stopped: if 600 bytes of a 1000 byte frame are taken,
        // OnComplete answers 0 and the next Poll offers the remaining 400.
        const int written =
            m_socketStream->Write(ZEVO_DIR_SEND, m_output.data() + m_frameWritten, m_frameLength - m_frameWritten);
        if (written > 0) Wake(m_socketStream, ZEVO_DIR_SEND, 1);  // it has bytes to fetch now
        return written;
    }
    if (phase == 0) return Deliver();
    const int read = m_socketStream->Read(ZEVO_DIR_RECEIVE, m_reader.Space(), m_reader.SpaceSize());
    if (read > 0) Wake(m_socketStream, ZEVO_DIR_RECEIVE, 0);  // its ring has room again
    return read;
}

int CCommandStream::OnComplete(int direction, int phase, int bytes) {
    if (m_closed || bytes <= 0) {
        m_closed = true;
        return -1;
    }
    // Only phases that exchange bytes with the socket stream refresh the time; printing a document
    // or delivering a message does not make the link look alive.
    if ((direction == ZEVO_DIR_SEND && phase == 0) || (direction == ZEVO_DIR_RECEIVE && phase == 1)) {
        m_lastTransfer[direction].store(m_clock.TickMs());
    }
    if (direction == ZEVO_DIR_SEND) {
        if (phase == 1) return 1;
        m_frameWritten += bytes;
        return m_frameWritten >= m_frameLength ? 1 : 0;
    }
    if (phase == 0) {
        // The reader is reset only after delivery, so until then its header and frame offset still
        // describe the message in hand.
        m_reader.NextFrame();
        return 1;
    }
    const CCommandFrameReader::Status status = m_reader.Commit(bytes);
    // Must follow Commit, which moves the reader into the body phase that FollowFrame looks at. A
    // refused header also ends the tracking, as its status is not kNeedMore.
    FollowFrame(bytes, status != CCommandFrameReader::kNeedMore);
    switch (status) {
    case CCommandFrameReader::kNeedMore:
        return 0;
    case CCommandFrameReader::kFrameReady:
        return ReceivedFrame();
    case CCommandFrameReader::kBadMagic: {
        char reason[64];
        // The reader decodes the header before refusing it, so the rejected value can still be
        // named here.
        std::snprintf(reason, sizeof reason, "a bad magic 0x%08x", m_reader.Header().magic);
        Drop(reason);
        return -1;
    }
    case CCommandFrameReader::kBadLength: {
        char reason[64];
        std::snprintf(reason, sizeof reason, "a body length of %u", m_reader.Header().length);
        Drop(reason);
        return -2;
    }
    }
    return -1;
}

void CCommandStream::AddTraffic(int direction, int bytes) {
    if (direction == 0 || direction == 1) m_traffic[direction].Add(m_clock.TickMs(), bytes);
}

int CCommandStream::GetRate(int direction) {
    if (direction != 0 && direction != 1) return 0;
    return m_traffic[direction].Rate(m_clock.TickMs());
}

// The direction is ignored: both share one rule based on the rate.
int CCommandStream::GetPollInterval(int, int rate) { return TcpPollInterval(rate); }
