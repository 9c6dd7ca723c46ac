/*
 * Default behaviour for payload formats that need no framing around units: nothing is written
 * before or after one, and the payload is copied unchanged.
 */
#include "stream/rtp/RtpPayloadRules.h"

#include <cstring>

size_t RtpPayloadRules::BeginFrameUnit(uint8_t*, size_t) { return 0; }

void RtpPayloadRules::EndFrameUnit(uint8_t*) {}

size_t RtpPayloadRules::CopyPayload(uint8_t* destination, size_t space, const uint8_t* payload, size_t size,
                                    size_t& truncated) {
    // With 100 bytes of space and a payload of 120, 100 are copied and truncated becomes 20.
    size_t copied = size < space ? size : space;
    if (copied > 0) memcpy(destination, payload, copied);
    truncated = size - copied;
    return copied;
}

void RtpPayloadRules::ReadEndOfStreamExtension(const ReceivedRtpPacket& packet) {
    m_info.frameType = packet.ExtFrameType();
    m_info.frameNumber = packet.ExtFrameNumber();
    m_info.frameLength = packet.ExtFrameLength();
    m_info.extended = true;
}
