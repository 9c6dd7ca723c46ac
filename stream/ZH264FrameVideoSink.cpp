/*
 * Fills a frame header for each assembled H.264 frame and passes header and payload on through
 * Emit. Without extension data the sink numbers the frames itself and reads the type from the
 * first unit. With it, number, type and picture size come from the RTP source's info, and frames
 * that fail the length or size checks are not passed on. counter_ serves both ways, as a running
 * count in the first and as the next expected number in the second.
 */
#include "stream/ZH264FrameVideoSink.h"

#include "stream/KsLog.h"
#include "stream/ZFramedRTPSource.h"

namespace {
constexpr size_t kBufferSize = 0xFFFFF;
constexpr uint32_t kCodecH264 = 11;
}  // namespace

ZH264FrameVideoSink::ZH264FrameVideoSink(rtsp::UsageEnvironment& env, ZStreamHandle sessionId,
                                         ZStreamFrameCallback callback, void* user)
    : ZFrameSink(env, kBufferSize, sessionId, callback, user) {
    HeaderPtr()->frameType = 1;
    HeaderPtr()->codec = kCodecH264;
}

ZH264FrameVideoSink::~ZH264FrameVideoSink() { KsTrace("ZH264FrameVideoSink is destroying...\r\n"); }

void ZH264FrameVideoSink::DeliverFrame(size_t frameSize) {
    const ZFramedRTPSource* source = FramedSource();
    if (!callback_ || !source) return;
    const RtpFrameInfo& info = source->Info();
    ZFrameHeader* header = HeaderPtr();
    header->codec = kCodecH264;
    if (!info.extended) {
        // Only whole units reach here; a frame is at least a prefix and a NAL header.
        if (frameSize <= 4) return;
        header->frameNumber = ++counter_;
        // Byte 4 follows the four-byte prefix, and its low five bits are the unit type: 0x67 gives
        // 7 and so frame type 1, 0x65 gives 5 and so type 2.
        const uint8_t nalType = Payload()[4] & 0x1F;
        header->frameType = (nalType == 7 || nalType == 8) ? 1 : 2;
        header->payloadLength = static_cast<uint32_t>(frameSize);
        KsDebug("Start Deliver Frame: SessionId: %d, frame_num = %u. frame type: %u, width %u, height %u, "
                "frame->size %zu\n",
                sessionId_, header->frameNumber, header->frameType, header->width, header->height, frameSize);
        Emit(frameSize + sizeof(ZFrameHeader));
        KsDebug("End Deliver Frame: %u. SessionId: %d.\n", header->frameNumber, sessionId_);
        return;
    }
    header->frameType = info.frameType;
    // The end frame skips the length, number and size checks below. This branch leaves the number,
    // width and height in the header as they were.
    if (info.frameType == 15) {
        header->payloadLength = static_cast<uint32_t>(frameSize);
        Emit(frameSize + sizeof(ZFrameHeader));
        KsTrace("Deliver End Frame Type: %u. SessionId: %d.\n", info.frameType, sessionId_);
        return;
    }
    // This return comes before counter_ moves on, so a corrupted frame shows as a gap of one at
    // the next. Frame number 0 is exempt from the length check.
    if (frameSize != info.frameLength && info.frameNumber != 0) {
        KsWarning("Frame %u is corrupted, expect %u bytes, actually total %zu bytes received.\n", info.frameNumber,
                  info.frameLength, frameSize);
        return;
    }
    // A counter_ of 0 means no number is expected yet. If 100 is expected, 119 passes silently and
    // 120 is reported; the frame goes on either way.
    if (counter_ != 0 && counter_ != info.frameNumber && info.frameNumber - counter_ >= 20)
        KsWarning("Detect frame lossing: %u, expecting %u, but %u currently.\n", info.frameNumber - counter_,
                  counter_, info.frameNumber);
    counter_ = info.frameNumber + 1;
    header->frameNumber = info.frameNumber;
    header->width = info.width;
    header->height = info.height;
    header->payloadLength = static_cast<uint32_t>(frameSize);
    KsDebug("Start Deliver Frame: SessionId: %d, frame_num = %u. frame type: %u, width %u, height %u, "
            "frame->size %zu\n",
            sessionId_, header->frameNumber, header->frameType, header->width, header->height, frameSize);
    // counter_ has already advanced, so a frame dropped here does not look lost when the next one
    // comes.
    if (info.width == 0 || info.height == 0) {
        KsWarning("Maybe not receive rtp extension data, width(%u), height(%u).\n", info.width, info.height);
        return;
    }
    if (info.previousWidth != info.width || info.previousHeight != info.height) {
        if (firstSizeChange_)
            firstSizeChange_ = false;
        else
            KsTrace("lastVideoWidth(%u), lastVideoHeight(%u): videoWidth(%u), VideoHeight(%u).\n",
                    info.previousWidth, info.previousHeight, info.width, info.height);
    }
    Emit(frameSize + sizeof(ZFrameHeader));
    KsDebug("End Deliver Frame: %u. SessionId: %d.\n", header->frameNumber, sessionId_);
}
