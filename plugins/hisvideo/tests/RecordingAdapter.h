#pragma once
// What the recording test adapter saw: every call a record session makes on a
// decoder, with the time it came. The module exports RecordingAdapterLog; a
// test opens the same module and reads the log through it.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct RecordedInput {
    uint32_t tickMs;  // steady milliseconds
    int32_t type;
    int32_t length;
    uint32_t frameNumber;
    uint64_t timeUs;  // from the frame header
};

struct RecordingAdapterLog {
    std::mutex mutex;
    std::vector<RecordedInput> inputs;
    std::vector<std::string> calls;  // "OpenStream", "SetOverlayText:<text>", "Pause", ...
    std::vector<uint8_t> header;     // the last OpenStream header
    int openStreamFailures = 0;      // the next OpenStream calls that fail
    int bufferedFrames = 0;          // answered by GetBufferedFrames

    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        inputs.clear();
        calls.clear();
        header.clear();
        openStreamFailures = 0;
    }
};

using RecordingAdapterLogFn = RecordingAdapterLog* (*)();
