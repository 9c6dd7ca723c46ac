// Feeds outside bytes, as a serial line delivers them in reads of any size, to
// the keyboard's frame decoder and the key entry behind it.
#include "platform/SimulatedClock.h"
#include "plugins/tvwall/keyboard/CMatrixKeyEntry.h"
#include "plugins/tvwall/keyboard/MatrixFrameDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    SimulatedClock clock;
    CMatrixKeyEntry entry(clock);
    entry.SetSink([](int, const MatrixKeyEvent& event) {
        if (event.count < 0 || event.count > MatrixKeyEvent::kMaxCodes) __builtin_trap();
    });
    CMatrixFrameDecoder decoder;
    // The first byte chooses the read size, so one input covers many splits.
    const size_t step = 1 + data[0] % 64;
    for (size_t at = 1; at < size; at += step) {
        const size_t length = std::min(step, size - at);
        decoder.Feed(data + at, length, [&](const MatrixFrame& frame) {
            if (frame.code.empty() || frame.code.size() % 2 != 0) __builtin_trap();
            if (const MatrixKeyCode* key = FindMatrixKeyCode(frame.code)) entry.Run(*key, frame.axes);
            clock.Advance(3001);
        });
        if (decoder.Held() > CMatrixFrameDecoder::kCapacity) __builtin_trap();
    }
    return 0;
}
