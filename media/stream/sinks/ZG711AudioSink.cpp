#include "stream/sinks/ZG711AudioSink.h"

#include "stream/log/KsLog.h"

ZG711AudioSink::ZG711AudioSink(rtsp::UsageEnvironment& env, uint32_t codec, ZStreamHandle sessionId,
                               ZStreamFrameCallback callback, void* user)
    : ZFrameSink(env, 4096, sessionId, callback, user) {
    HeaderPtr()->frameType = 4;
    HeaderPtr()->codec = codec;
}

ZG711AudioSink::~ZG711AudioSink() { KsTrace("ZG711AudioSink is destroying...\r\n"); }

void ZG711AudioSink::DeliverFrame(const RtpFrame& frame) {
    if (!m_callback || frame.size == 0) return;
    const RtpFrameInfo& info = frame.info;
    const size_t frameSize = frame.size;
    ZFrameHeader* header = HeaderPtr();
    header->payloadLength = static_cast<uint32_t>(frameSize);
    header->frameType = info.frameType;
    if (info.extended) {
        header->frameNumber = info.frameNumber;
        header->width = info.rate;
    } else {
        header->frameNumber = ++m_counter;
    }
    Emit(frameSize + sizeof(ZFrameHeader));
}
