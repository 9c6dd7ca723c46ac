/*
 * Keeps frames flowing from a source towards the caller's callback. StartPlaying notes whether the
 * source is a ZFramedRTPSource; ContinuePlaying then hands it this sink, and frames arrive in
 * OnFrame, while a plain source is asked for one frame at a time. OnFrame stamps the time into the
 * block's header before DeliverFrame.
 */
#include "stream/sinks/ZFrameSink.h"

#include <cstring>
#include <new>
#include <utility>

#include "stream/log/KsLog.h"
#include "stream/rtp/ZFramedRTPSource.h"

ZFrameSink::ZFrameSink(rtsp::UsageEnvironment& env, size_t bufferSize, ZStreamHandle sessionId,
                       ZStreamFrameCallback callback, void* user)
    : rtsp::MediaSink(env), sessionId_(sessionId), callback_(callback), user_(user), buffer_(bufferSize) {
    // bufferSize counts the header too and must be at least its size, since PayloadCapacity
    // subtracts it unchecked.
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
        // May move the block, so earlier pointers from Payload or Header become invalid.
        buffer_.resize(payloadSize + sizeof(ZFrameHeader));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return Payload();
}

bool ZFrameSink::StartPlaying(ZFramedRTPSource& source, AfterPlayingFunc afterPlaying) {
    // While playing, frames_ belongs to the running source and must not be replaced.
    if (!IsPlaying()) frames_ = &source;
    return rtsp::MediaSink::StartPlaying(source, std::move(afterPlaying));
}

bool ZFrameSink::StartPlaying(rtsp::MediaSource& source, AfterPlayingFunc afterPlaying) {
    if (!IsPlaying()) frames_ = nullptr;
    return rtsp::MediaSink::StartPlaying(source, std::move(afterPlaying));
}

void ZFrameSink::StopPlaying() {
    rtsp::MediaSink::StopPlaying();
    frames_ = nullptr;
}

bool ZFrameSink::ContinuePlaying() {
    if (!m_source) return false;
    if (m_source == frames_) return frames_->GetFrames(*this, [this] { OnClosed(); });
    return m_source->GetNextFrame(
        Payload(), static_cast<unsigned>(PayloadCapacity()),
        [this](unsigned, unsigned truncated, timeval, unsigned) {
            WarnTruncated(truncated);
            // Asks for the next frame, which keeps the chain going until the source closes.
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
    frames_ = nullptr;
    OnSourceClosure();  // may destroy this sink
}

void ZFrameSink::WarnTruncated(size_t truncated) {
    if (truncated > 0)
        KsWarning(
            "ZFramedRTPSource::doGetNextFrame1():       The total received frame size exceeds the client's "
            "buffer size       droping %zu bytes.\r\n",
            truncated);
}

// The callback gets a pointer into the reused buffer, which later frames overwrite.
void ZFrameSink::Emit(size_t totalLength) {
    if (callback_) callback_(sessionId_, buffer_.data(), static_cast<uint32_t>(totalLength), user_);
}
