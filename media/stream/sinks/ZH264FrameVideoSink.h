#pragma once
// H.264 access units (codec 11): type from the extension, else 1 when the
// first unit (after access unit delimiters and SEI) is a sequence or picture
// parameter set, 2 otherwise.
#include "stream/sinks/ZFrameSink.h"

class ZH264FrameVideoSink : public ZFrameSink {
public:
    // `framingOption` is the session's: 1 start codes, else 4-byte lengths.
    ZH264FrameVideoSink(rtsp::UsageEnvironment& env, ZStreamHandle sessionId, ZStreamFrameCallback callback, void* user,
                        const int32_t* framingOption);
    // The type of an access unit without frame information: 1 or 2.
    static uint32_t FrameTypeOf(const uint8_t* payload, size_t size, bool startCodes);
    ~ZH264FrameVideoSink() override;

protected:
    void DeliverFrame(const RtpFrame& frame) override;

private:
    const int32_t* m_framingOption;
    bool m_firstSizeChange = true;
};
