#pragma once
// The RTP source of the payloads kolstream plays itself (H.264, G.711 and the
// maker's generic payload): reads every packet of its RTP interface into one
// packet buffer and hands it to the frame reassembly, which writes the frame
// straight into the requesting sink's buffer.
#include <functional>
#include <memory>

#include "rtsp/RtpSource.h"
#include "stream/rtp/RtpFrameAssembler.h"
#include "stream/rtp/RtpFrameTarget.h"
#include "stream/rtp/RtpPayloadRules.h"

class ZFramedRTPSource : public rtsp::RtpSource, private IRtpFrameTarget {
public:
    // Each packet is read into a buffer of this size; longer ones are skipped.
    static constexpr unsigned kPacketBufferSize = 15000;
    // Grows the requesting sink's payload area; returns the new area or null.
    using GrowFunc = std::function<uint8_t*(size_t payloadSize)>;

    ZFramedRTPSource(rtsp::UsageEnvironment& env, rtsp::UdpSocket* rtpSocket, uint8_t payloadFormat,
                     unsigned clockRate, std::unique_ptr<RtpPayloadRules> rules, std::string mimeType);
    ~ZFramedRTPSource() override;

    static std::unique_ptr<ZFramedRTPSource> CreateH264(rtsp::UsageEnvironment& env, rtsp::UdpSocket* rtpSocket,
                                                        uint8_t payloadFormat, unsigned clockRate,
                                                        const int32_t* framingOption);
    static std::unique_ptr<ZFramedRTPSource> CreateGeneric(rtsp::UsageEnvironment& env, rtsp::UdpSocket* rtpSocket,
                                                           uint8_t payloadFormat, unsigned clockRate);
    static std::unique_ptr<ZFramedRTPSource> CreateG711(rtsp::UsageEnvironment& env, rtsp::UdpSocket* rtpSocket,
                                                        uint8_t payloadFormat, unsigned clockRate,
                                                        const std::string& mimeType);

    const char* MimeType() const override { return mimeType_.c_str(); }
    const RtpFrameInfo& Info() const { return rules_->Info(); }
    uint32_t PacketCount() const { return assembler_.PacketCount(); }
    void SetGrowFunc(GrowFunc grow) { grow_ = std::move(grow); }

protected:
    void DoGetNextFrame() override;
    void DoStopGettingFrames() override;

private:
    void ReadPackets();
    uint8_t* PayloadArea() override { return m_to; }
    size_t PayloadCapacity() const override { return m_maxSize; }
    bool GrowPayload(size_t payloadSize) override;
    void OnFrame(size_t frameSize, size_t truncated, uint32_t seconds, uint32_t microseconds) override;

    std::unique_ptr<RtpPayloadRules> rules_;
    RtpFrameAssembler assembler_;
    std::string mimeType_;
    std::vector<uint8_t> packet_;
    GrowFunc grow_;
    bool inRead_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
