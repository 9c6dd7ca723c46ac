/*
 * Turns the bytes of a talk connection into events, as a state machine that the caller feeds. The
 * caller receives at most Missing() bytes into Space() and passes the count to Commit, which moves
 * from the answer to headers and payloads. All units share one buffer, so a finished frame must be
 * used before more bytes are received.
 */
#include "talk/koltalk/CTalkReceiver.h"

#include <cstring>

#include "common/StringUtil.h"

CTalkReceiver::CTalkReceiver(TalkMode mode) : m_mode(mode), m_buffer(kTalkReceiveBuffer) {
    m_want = TalkRequestSize(mode);
}

// Resets only the counters and leaves the bytes alone, so Frame() still shows the frame just
// completed.
void CTalkReceiver::StartHeader() {
    m_phase = Phase::Header;
    m_fill = 0;
    m_want = sizeof(ZTalkFrameHeader);
}

CTalkReceiver::Event CTalkReceiver::Commit(size_t count) {
    m_note.clear();
    if (m_want == 0) return Event::Failed;  // no request exists for this mode
    // The clamp keeps m_fill from passing m_want; otherwise the unsigned subtraction in Missing()
    // would wrap to a huge size.
    m_fill += count < Missing() ? count : Missing();
    switch (m_phase) {
    case Phase::Answer:
        return CheckAnswer();
    case Phase::Header:
        return Missing() == 0 ? CheckHeader() : Event::More;
    case Phase::Payload:
        if (Missing() > 0) return Event::More;
        StartHeader();
        return Event::Frame;
    }
    return Event::Failed;
}

CTalkReceiver::Event CTalkReceiver::CheckAnswer() {
    const bool direct = m_mode == TalkMode::Direct;
    if (Missing() > 0) {
        // The texts name the expected size only; the count received follows.
        StrFormat(m_note, "%s header's %d recv header's size %d\n", direct ? "[ERR] HI_TALK_REQ" : "proxy_talk_req",
                  static_cast<int>(m_want), static_cast<int>(m_fill));
        return Event::More;
    }
    TalkAnswerDetail detail;
    TalkAnswer answer = CheckTalkAnswer(m_mode, m_buffer.data(), &detail);
    if (!direct && answer != TalkAnswer::BadMagic)
        StrFormat(m_note, "pu_id:%s channel:%d\n", detail.puId.c_str(), detail.channel);
    std::string line;
    switch (answer) {
    case TalkAnswer::BadMagic:
        StrFormat(line,
                  direct ? "[ERR] server response's HI_TALK_REQ_T magic:%d is not right\n"
                         : "server response's proxy_talk_req_t magic:%d is not right\n",
                  static_cast<int>(detail.magic));
        m_note += line;
        return Event::Failed;
    case TalkAnswer::BadBaseMagic:
        m_note += StrFormat(line, "base_req magic:%d is not right\n", static_cast<int>(detail.magic));
        return Event::Failed;
    case TalkAnswer::Refused:
        m_note += direct ? "[ERR] Tav device talk server response fail\n" : "proxy talk server response fail\n";
        return Event::Failed;
    case TalkAnswer::Accepted:
        m_note += direct ? "[INFO] Tav device talk server response ok\n" : "proxy talk server response ok\n";
        StartHeader();
        return Event::Accepted;
    }
    return Event::Failed;
}

CTalkReceiver::Event CTalkReceiver::CheckHeader() {
    ZTalkFrameHeader header;
    std::memcpy(&header, m_buffer.data(), sizeof header);
    FrameHeaderToHost(m_mode, &header);
    // Written back because the frame is later handed out straight from this buffer.
    std::memcpy(m_buffer.data(), &header, sizeof header);
    if (header.magic != kTalkMagic) {
        StrFormat(m_note,
                  m_mode == TalkMode::Proxy ? "RECV_DATA server response's proxy_talk_req_t magic:%d is not right\n"
                                            : "RECV_DATA server response's Tav device magic:%d is not right\n",
                  static_cast<int>(header.magic));
        return Event::Failed;
    }
    // A frame longer than the buffer would overrun it: the talk ends instead.
    if (header.length > kTalkMaxPayload) {
        StrFormat(m_note, "[ERR] frame length:%u above %u, talk closed\n", header.length, kTalkMaxPayload);
        return Event::Failed;
    }
    // An empty frame is complete with its header; in the payload phase the caller would be asked
    // to receive zero bytes.
    if (header.length == 0) {
        StartHeader();
        return Event::Frame;
    }
    m_phase = Phase::Payload;
    // m_fill stays at 16, so the payload lands right behind the header: a length of 320 makes
    // m_want 336 and Missing() 320.
    m_want = sizeof header + header.length;
    return Event::More;
}
