#include "stream/sinks/ZFrameSink.h"

#include <cstring>
#include <new>
#include <utility>

#include "stream/log/KsLog.h"
#include "stream/rtp/ZFramedRTPSource.h"

ZFrameSink::ZFrameSink(rtsp::UsageEnvironment& env, size_t bufferSize, ZStreamHandle sessionId,
                       ZStreamFrameCallback callback, void* user)
    : rtsp::MediaSink(env), m_sessionId(sessionId), m_callback(callback), m_user(user), m_buffer(bufferSize) {
    HeaderPtr()->magic = kZFrameMagic;
}

ZFrameSink::~ZFrameSink() {
    StopPlaying();  // no frame request may stay outstanding into the buffer
    KsTrace("ZFrameSink is destroying...\r\n");
}

uint8_t* ZFrameSink::GrowBuffer(size_t payloadSize) {
    if (payloadSize > kMaxFramePayload) return nullptr;
    if (payloadSize <= PayloadCapacity()) return Payload();
    try {
        m_buffer.resize(payloadSize + sizeof(ZFrameHeader));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return Payload();
}

bool ZFrameSink::StartPlaying(ZFramedRTPSource& source, AfterPlayingFunc afterPlaying) {
    if (!IsPlaying()) m_frames = &source;
    return rtsp::MediaSink::StartPlaying(source, std::move(afterPlaying));
}

bool ZFrameSink::StartPlaying(rtsp::MediaSource& source, AfterPlayingFunc afterPlaying) {
    if (!IsPlaying()) m_frames = nullptr;
    return rtsp::MediaSink::StartPlaying(source, std::move(afterPlaying));
}

void ZFrameSink::StopPlaying() {
    rtsp::MediaSink::StopPlaying();
    m_frames = nullptr;
}

bool ZFrameSink::ContinuePlaying() {
    if (!m_source) return false;
    if (m_source == m_frames) return m_frames->GetFrames(*this, [this] { OnClosed(); });
    return m_source->GetNextFrame(
        Payload(), static_cast<unsigned>(PayloadCapacity()),
        [this](unsigned, unsigned truncated, timeval, unsigned) {
            WarnTruncated(truncated);
            ContinuePlaying();
        },
        [this] { OnClosed(); });
}

void ZFrameSink::OnFrame(const RtpFrame& frame) {
    WarnTruncated(frame.truncated);
    ZFrameHeader* header = HeaderPtr();
    header->seconds = frame.seconds;
    header->microseconds = frame.microseconds;
    DeliverFrame(frame);
}

void ZFrameSink::OnClosed() {
    m_frames = nullptr;
    OnSourceClosure();  // may destroy this sink
}

void ZFrameSink::WarnTruncated(size_t truncated) {
    if (truncated > 0)
        KsWarning(
            "ZFramedRTPSource::doGetNextFrame1():       The total received frame size exceeds the client's "
            "buffer size       droping %zu bytes.\r\n",
            truncated);
}

void ZFrameSink::Emit(size_t totalLength) {
    if (m_callback) m_callback(m_sessionId, m_buffer.data(), static_cast<uint32_t>(totalLength), m_user);
}
