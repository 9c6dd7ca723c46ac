#pragma once
// The RTP source of the payloads kolstream plays itself (H.264, G.711 and the
// maker's generic payload): reads every packet of its RTP interface into one
// packet buffer and hands it to the frame reassembly, which writes the frame
// straight into the sink's frame target (see RtpFrameTarget.h).
#include <memory>
#include <string>
#include <vector>

#include "rtsp/RtpSource.h"
#include "stream/rtp/RtpFrameAssembler.h"
#include "stream/rtp/RtpFrameTarget.h"
#include "stream/rtp/RtpPayloadRules.h"

class ZFramedRTPSource : public rtsp::RtpSource, private IRtpFrameTarget {
public:
    // Each packet is read into a buffer of this size; longer ones are skipped.
    static constexpr unsigned kPacketBufferSize = 15000;

    ZFramedRTPSource(rtsp::UsageEnvironment& env, rtsp::UdpSocket* rtpSocket, uint8_t payloadFormat, unsigned clockRate,
                     std::unique_ptr<RtpPayloadRules> rules, std::string mimeType);
    ~ZFramedRTPSource() override;

    static std::unique_ptr<ZFramedRTPSource> CreateH264(rtsp::UsageEnvironment& env, rtsp::UdpSocket* rtpSocket,
                                                        uint8_t payloadFormat, unsigned clockRate,
                                                        const int32_t* framingOption);
    static std::unique_ptr<ZFramedRTPSource> CreateGeneric(rtsp::UsageEnvironment& env, rtsp::UdpSocket* rtpSocket,
                                                           uint8_t payloadFormat, unsigned clockRate);
    static std::unique_ptr<ZFramedRTPSource> CreateG711(rtsp::UsageEnvironment& env, rtsp::UdpSocket* rtpSocket,
                                                        uint8_t payloadFormat, unsigned clockRate,
                                                        const std::string& mimeType);

    const char* MimeType() const override { return m_mimeType.c_str(); }
    uint32_t PacketCount() const { return m_assembler.PacketCount(); }

    // Frames, each with its facts, go into `target` from now until
    // StopGettingFrames or the source's end (then `onClose`). The request stays
    // open across frames. False when a request is already outstanding.
    bool GetFrames(IRtpFrameTarget& target, OnCloseFunc onClose);

protected:
    void DoGetNextFrame() override;
    void DoStopGettingFrames() override;

private:
    void OnRtpPacket(uint8_t* packet, unsigned size) override;
    void OnReadFailed() override;
    // A plain frame request (GetNextFrame): its buffer is the target, which
    // does not grow, and the frame ends the request.
    uint8_t* PayloadArea() override { return m_to; }
    size_t PayloadCapacity() const override { return m_maxSize; }
    bool GrowPayload(size_t) override { return false; }
    void OnFrame(const RtpFrame& frame) override;

    std::unique_ptr<RtpPayloadRules> m_rules;
    RtpFrameAssembler m_assembler;
    std::string m_mimeType;
    IRtpFrameTarget* m_frameTarget = nullptr;  // of GetFrames
};
