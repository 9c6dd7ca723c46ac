#pragma once
// Received talk audio handed on as a media frame: the 32-byte frame header of
// the stream library (audio, codec 21) and the payload. The talk time counts
// a 90 kHz clock.
#include <cstdint>
#include <vector>

#include "talk/koltalk/KolTalk.h"

constexpr uint32_t kTalkAudioCodec = 21;

// `frame`: a talk frame header (host order) followed by its payload.
std::vector<uint8_t> TalkToMediaFrame(const ZTalkFrameHeader& header, const uint8_t* payload);
