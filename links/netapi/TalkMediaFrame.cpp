/*
 * Builds one contiguous media frame from a talk frame: the header is filled from the talk's
 * sequence, time and length, and the payload is copied in behind it.
 */
#include "netapi/TalkMediaFrame.h"

#include <cstring>

#include "stream/ZFrameHeader.h"

std::vector<uint8_t> TalkToMediaFrame(const ZTalkFrameHeader& talk, const uint8_t* payload) {
    ZFrameHeader header{};
    header.magic = kZFrameMagic;
    header.frameNumber = talk.sequence;
    header.frameType = kZFrameTypeAudio;
    header.codec = kTalkAudioCodec;
    header.seconds = talk.time / 90000;
    // Exact to the millisecond: a time of 135090 is 1501 ms, so seconds is 1 and the remaining 501
    // ms become 501000 microseconds.
    header.microseconds = (talk.time / 90 - header.seconds * 1000) * 1000;
    header.payloadLength = talk.length;
    std::vector<uint8_t> frame(sizeof header + talk.length);
    std::memcpy(frame.data(), &header, sizeof header);
    // An empty talk may come with a null payload, which memcpy does not allow even for zero bytes.
    if (talk.length > 0) std::memcpy(frame.data() + sizeof header, payload, talk.length);
    return frame;
}
