#include "stream/sinks/ZFrameSink.h"

#include <cstring>
#include <new>

#include "stream/log/KsLog.h"
#include "stream/rtp/ZFramedRTPSource.h"

ZFrameSink::ZFrameSink(rtsp::UsageEnvironment& env, size_t bufferSize, ZStreamHandle sessionId,
                       ZStreamFrameCallback callback, void* user)
    : rtsp::MediaSink(env), sessionId_(sessionId), callback_(callback), user_(user), buffer_(bufferSize) {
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
        buffer_.resize(payloadSize + sizeof(ZFrameHeader));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return Payload();
}

const ZFramedRTPSource* ZFrameSink::FramedSource() const { return dynamic_cast<const ZFramedRTPSource*>(m_source); }

bool ZFrameSink::ContinuePlaying() {
    if (!m_source) return false;
    if (auto* source = dynamic_cast<ZFramedRTPSource*>(m_source))
        source->SetGrowFunc([this](size_t payloadSize) { return GrowBuffer(payloadSize); });
    return m_source->GetNextFrame(
        Payload(), static_cast<unsigned>(PayloadCapacity()),
        [this](unsigned frameSize, unsigned truncated, timeval time, unsigned) {
            AfterGettingFrame(frameSize, truncated, time);
        },
        [this] { OnSourceClosure(); });
}

void ZFrameSink::AfterGettingFrame(unsigned frameSize, unsigned truncated, timeval presentationTime) {
    if (truncated > 0)
        KsWarning("ZFramedRTPSource::doGetNextFrame1():       The total received frame size exceeds the client's "
                  "buffer size       droping %u bytes.\r\n",
                  truncated);
    ZFrameHeader* header = HeaderPtr();
    header->seconds = static_cast<uint32_t>(presentationTime.tv_sec);
    header->microseconds = static_cast<uint32_t>(presentationTime.tv_usec);
    DeliverFrame(frameSize);
    ContinuePlaying();
}

void ZFrameSink::Emit(size_t totalLength) {
    if (callback_) callback_(sessionId_, buffer_.data(), static_cast<uint32_t>(totalLength), user_);
}
