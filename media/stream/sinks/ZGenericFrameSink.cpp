#include "stream/sinks/ZGenericFrameSink.h"

#include <cstring>

#include "stream/log/KsLog.h"
#include "stream/rtp/ByteOrder.h"

namespace {
constexpr size_t kGenericBufferSize = 0x1FFFFF;
constexpr uint32_t kCodecGeneric = 31;
constexpr uint32_t kPrivateMagic = 0x7461762D;  // "tav-"
constexpr size_t kPrivateHeaderSize = 20;
}  // namespace

ZGenericFrameSink::ZGenericFrameSink(rtsp::UsageEnvironment& env, ZStreamHandle sessionId,
                                     ZStreamFrameCallback callback, void* user)
    : ZFrameSink(env, kGenericBufferSize, sessionId, callback, user) {
    HeaderPtr()->frameType = 5;
    HeaderPtr()->codec = kCodecGeneric;
}

ZGenericFrameSink::~ZGenericFrameSink() { KsTrace("~ZGenericFrameSink is destroying...\r\n"); }

void ZGenericFrameSink::DeliverFrame(const RtpFrame& frame) {
    if (!m_callback) return;
    const RtpFrameInfo& info = frame.info;
    const size_t frameSize = frame.size;
    ZFrameHeader* header = HeaderPtr();
    if (info.frameType == 15) {
        header->seconds = 0;
        header->microseconds = 0;
        header->frameType = 15;
        header->payloadLength = static_cast<uint32_t>(frameSize);
        Emit(frameSize + sizeof(ZFrameHeader));
        KsTrace("ZGenericFrameSink Deliver End Frame Type: %u. SessionId: %d.\n", info.frameType, m_sessionId);
        return;
    }
    if (frameSize <= 32) return;
    // The device's frames end with 20 bytes that are not part of the payload.
    header->payloadLength = static_cast<uint32_t>(frameSize - kPrivateHeaderSize);
    uint8_t* payload = Payload();
    if (ReadBe32(payload) == kPrivateMagic) {
        const uint32_t framedLength = ReadBe32(payload + 12);
        if (framedLength != frameSize) {
            KsWarning("the frame is not complete, can't deliver to outside frame_size: %zu real_size: %u.\n", frameSize,
                      framedLength);
            return;
        }
        header->frameNumber = info.frameNumber;
        header->frameType = 1;
        header->width = 704;
        header->height = 576;
        memmove(payload, payload + kPrivateHeaderSize, framedLength - kPrivateHeaderSize);
        Emit(frameSize - kPrivateHeaderSize + sizeof(ZFrameHeader));
        return;
    }
    if (frameSize - kPrivateHeaderSize != info.frameLength) {
        KsWarning("the frame is not complete, can't deliver to outside frame_size: %zu real_size: %u.\n",
                  frameSize - kPrivateHeaderSize, info.frameLength);
        return;
    }
    header->frameNumber = info.frameNumber;
    header->frameType = info.frameType;
    header->width = info.rate;
    header->height = 0;
    Emit(frameSize + sizeof(ZFrameHeader));
}
