/*
 * Maps adapter names to talk modes, and modes to the sample rate and block size to capture.
 */
#include "talk/zevotalk/TalkModes.h"

#include "common/StringUtil.h"
#include "talk/koltalk/TalkWire.h"

ZevoTalkMode TalkModeForAdapter(const std::string& adapterName) {
    if (StrCompareNoCase(adapterName, "ZevoPlayCtrlHIK") == 0) return ZevoTalkMode::Pcm16k;
    if (StrCompareNoCase(adapterName, "ZevoPlayCtrlDAH") == 0) return ZevoTalkMode::Dah;
    if (StrCompareNoCase(adapterName, "ZevoPlayCtrlHBN") == 0) return ZevoTalkMode::Hbn;
    return ZevoTalkMode::ALaw;
}

bool TalkAdapterSupported(const std::string& adapterName) {
    // This answer comes from koltalk's mapping, because the ALaw fallback above accepts any name.
    return TalkModeOfAdapter(adapterName.c_str()) != TalkMode::Unsupported;
}

TalkCaptureFormat CaptureFormatOf(ZevoTalkMode mode) {
    switch (mode) {
    case ZevoTalkMode::Pcm16k:
        // 1280 bytes are 640 16-bit samples, 40 ms at 16000 Hz.
        return {16000, 1280};
    case ZevoTalkMode::Hbn:
        return {8000, 640};
    default:
        return {8000, 320};
    }
}
