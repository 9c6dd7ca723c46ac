#pragma once
// A framed source fed by RTP packets of one subsession. It reads the packets from
// RtpInterface() while a frame is wanted; subclasses build frames of them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rtsp/FramedSource.h"
#include "rtsp/RtpInterface.h"

namespace rtsp {

class RtpSource : public FramedSource {
public:
    // `rtpSocket` (may be null for TCP-only use) belongs to the subsession.
    // Packets are read into a buffer of `packetBufferSize` bytes.
    RtpSource(UsageEnvironment& env, UdpSocket* rtpSocket, uint8_t rtpPayloadFormat, unsigned rtpTimestampFrequency,
              size_t packetBufferSize);

    uint8_t RtpPayloadFormat() const { return m_payloadFormat; }
    unsigned RtpTimestampFrequency() const { return m_timestampFrequency; }
    RtpInterface& Interface() { return m_interface; }

    // How long to wait for a missing packet before going on; sources that do not reorder ignore it.
    virtual void SetPacketReorderingThresholdTime(unsigned microseconds) { (void)microseconds; }

protected:
    // Serves a frame request: starts reading the interface, or reads at once when it
    // already reads. A request made from inside the running read loop is served by it.
    void ServeFrameRequest();
    // Ends reading. A subclass calls it first in its destructor: a read loop further up
    // the stack (the sink destroyed the source from inside) then stops at once.
    void StopReading();
    // One packet read while a frame is wanted; the sink may ask for the next frame or
    // destroy the source from inside.
    virtual void OnRtpPacket(uint8_t* packet, unsigned size) = 0;
    // A read failed (reading stops until the next request); errno tells why.
    virtual void OnReadFailed() {}

private:
    void ReadPackets();

    RtpInterface m_interface;
    uint8_t m_payloadFormat;
    unsigned m_timestampFrequency;
    std::vector<uint8_t> m_packet;
    bool m_inRead = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace rtsp
