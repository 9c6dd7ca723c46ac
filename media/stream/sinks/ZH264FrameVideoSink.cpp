#include "stream/sinks/ZH264FrameVideoSink.h"

#include "stream/log/KsLog.h"
#include "stream/rtp/ByteOrder.h"

namespace {
constexpr size_t kBufferSize = 0xFFFFF;
constexpr uint32_t kCodecH264 = 11;
}  // namespace

ZH264FrameVideoSink::ZH264FrameVideoSink(rtsp::UsageEnvironment& env, ZStreamHandle sessionId,
                                         ZStreamFrameCallback callback, void* user, const int32_t* framingOption)
    : ZFrameSink(env, kBufferSize, sessionId, callback, user), m_framingOption(framingOption) {
    HeaderPtr()->frameType = 1;
    HeaderPtr()->codec = kCodecH264;
}

uint32_t ZH264FrameVideoSink::FrameTypeOf(const uint8_t* payload, size_t size, bool startCodes) {
    size_t pos = 0;
    while (pos + 4 < size) {
        const uint8_t nalType = payload[pos + 4] & 0x1F;
        if (nalType == 7 || nalType == 8) return 1;
        // Access unit delimiters and SEI come before the parameter sets of a key frame.
        if (nalType != 9 && nalType != 6) return 2;
        size_t next = size;
        if (startCodes) {
            for (size_t i = pos + 5; i + 3 < size; ++i) {
                if (payload[i] == 0 && payload[i + 1] == 0 && payload[i + 2] == 0 && payload[i + 3] == 1) {
                    next = i;
                    break;
                }
            }
        } else {
            next = pos + 4 + ReadBe32(payload + pos);
        }
        if (next <= pos) return 2;
        pos = next;
    }
    return 2;
}

ZH264FrameVideoSink::~ZH264FrameVideoSink() { KsTrace("ZH264FrameVideoSink is destroying...\r\n"); }

void ZH264FrameVideoSink::DeliverFrame(const RtpFrame& frame) {
    if (!m_callback) return;
    const RtpFrameInfo& info = frame.info;
    const size_t frameSize = frame.size;
    ZFrameHeader* header = HeaderPtr();
    header->codec = kCodecH264;
    if (!info.extended) {
        // Only whole units reach here; a frame is at least a prefix and a NAL header.
        if (frameSize <= 4) return;
        header->frameNumber = ++m_counter;
        header->frameType = FrameTypeOf(Payload(), frameSize, !m_framingOption || *m_framingOption == 1);
        header->payloadLength = static_cast<uint32_t>(frameSize);
        KsDebug(
            "Start Deliver Frame: SessionId: %d, frame_num = %u. frame type: %u, width %u, height %u, "
            "frame->size %zu\n",
            m_sessionId, header->frameNumber, header->frameType, header->width, header->height, frameSize);
        Emit(frameSize + sizeof(ZFrameHeader));
        KsDebug("End Deliver Frame: %u. SessionId: %d.\n", header->frameNumber, m_sessionId);
        return;
    }
    header->frameType = info.frameType;
    if (info.frameType == 15) {
        header->payloadLength = static_cast<uint32_t>(frameSize);
        Emit(frameSize + sizeof(ZFrameHeader));
        KsTrace("Deliver End Frame Type: %u. SessionId: %d.\n", info.frameType, m_sessionId);
        return;
    }
    if (frameSize != info.frameLength && info.frameNumber != 0) {
        KsWarning("Frame %u is corrupted, expect %u bytes, actually total %zu bytes received.\n", info.frameNumber,
                  info.frameLength, frameSize);
        return;
    }
    if (m_counter != 0 && m_counter != info.frameNumber && info.frameNumber - m_counter >= 20)
        KsWarning("Detect frame lossing: %u, expecting %u, but %u currently.\n", info.frameNumber - m_counter,
                  m_counter, info.frameNumber);
    m_counter = info.frameNumber + 1;
    header->frameNumber = info.frameNumber;
    header->width = info.width;
    header->height = info.height;
    header->payloadLength = static_cast<uint32_t>(frameSize);
    KsDebug(
        "Start Deliver Frame: SessionId: %d, frame_num = %u. frame type: %u, width %u, height %u, "
        "frame->size %zu\n",
        m_sessionId, header->frameNumber, header->frameType, header->width, header->height, frameSize);
    if (info.width == 0 || info.height == 0) {
        KsWarning("Maybe not receive rtp extension data, width(%u), height(%u).\n", info.width, info.height);
        return;
    }
    if (info.previousWidth != info.width || info.previousHeight != info.height) {
        if (m_firstSizeChange)
            m_firstSizeChange = false;
        else
            KsTrace("lastVideoWidth(%u), lastVideoHeight(%u): videoWidth(%u), VideoHeight(%u).\n", info.previousWidth,
                    info.previousHeight, info.width, info.height);
    }
    Emit(frameSize + sizeof(ZFrameHeader));
    KsDebug("End Deliver Frame: %u. SessionId: %d.\n", header->frameNumber, m_sessionId);
}
