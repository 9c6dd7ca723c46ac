#pragma once
// ZevoTalk's talk modes by decoder adapter name (compared without regard to
// case, the one rule koltalk follows too), and what each mode captures.
#include <cstdint>
#include <string>

enum class ZevoTalkMode {
    ALaw = 0,    // G.711 A-law both ways, 8000 Hz
    Pcm16k = 2,  // ZevoPlayCtrlHIK: 16-bit PCM at 16000 Hz
    Dah = 3,     // ZevoPlayCtrlDAH: PCM out, the vendor's decoder adapter plays
    Hbn = 4      // ZevoPlayCtrlHBN: G.722 out, MSV2 sub-frames of A-law back
};

ZevoTalkMode TalkModeForAdapter(const std::string& adapterName);
// Whether koltalk can carry a talk for the adapter (a request exists for it).
bool TalkAdapterSupported(const std::string& adapterName);

struct TalkCaptureFormat {
    uint32_t sampleRate;
    uint32_t blockBytes;
};
TalkCaptureFormat CaptureFormatOf(ZevoTalkMode mode);
