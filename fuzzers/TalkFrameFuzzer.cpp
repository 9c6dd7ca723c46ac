// What a talk device sends, on arbitrary bytes: the answer, then frames, read
// as koltalk reads its socket (never more than is missing, in pieces whose
// sizes the input picks), and every frame's payload cut as HBN sub-frames.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "talk/koltalk/CTalkReceiver.h"
#include "talk/zevotalk/HbnSubFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const TalkMode mode = (data[0] & 1) ? TalkMode::Proxy : TalkMode::Direct;
    const size_t piece = 1 + data[1] % 64;
    CTalkReceiver receiver(mode);
    HbnFormat format;
    size_t at = 2;
    while (at < size) {
        const size_t missing = receiver.Missing();
        if (missing == 0 || missing > kTalkReceiveBuffer) __builtin_trap();
        const size_t take = std::min({piece, missing, size - at});
        std::memcpy(receiver.Space(), data + at, take);
        at += take;
        CTalkReceiver::Event event = receiver.Commit(take);
        if (event == CTalkReceiver::Event::Failed) break;
        if (event != CTalkReceiver::Event::Frame) continue;
        ZTalkFrameHeader header;
        std::memcpy(&header, receiver.Frame(), sizeof header);
        if (header.magic != kTalkMagic || header.length > kTalkMaxPayload) __builtin_trap();
        std::vector<size_t> audio;
        const uint8_t* payload = receiver.Frame() + sizeof header;
        if (!SplitHbnPayload(payload, header.length, format, audio)) continue;
        for (size_t offset : audio) {
            if (offset + kHbnAudioBytes > header.length) __builtin_trap();
            volatile uint8_t last = payload[offset + kHbnAudioBytes - 1];
            (void)last;
        }
        if (format.sampleRate != 8000 && format.sampleRate != 16000) __builtin_trap();
    }
    return 0;
}
