// Feeds outside bytes as a vendor's recording to the elementary-stream
// reader, as a bare stream and as a program stream: it either refuses the
// file or hands out as many units as it counted, one frame interval apart,
// from the start and again from a seek half way.
#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/log.h>
}

#include "FuzzInputFile.h"
#include "vendor/playcore/CElementaryFile.h"

namespace {
// Reads the units to the end: each has bytes and the next frame's time.
uint64_t ReadUnits(CElementaryFile& file) {
    uint64_t units = 0;
    uint32_t last = 0;
    FilePacket packet;
    while (file.Read(packet)) {
        if (packet.data == nullptr || packet.size == 0 || !packet.video) __builtin_trap();
        if (units > 0 && packet.ms != last + CElementaryFile::kFrameMs) __builtin_trap();
        last = packet.ms;
        ++units;
    }
    return units;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // FFmpeg's parser reports every damaged unit; the fuzzer looks for faults, not those.
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    const std::string path = WriteFuzzInputFile("recording", data, size);
    for (bool programStreams : {false, true}) {
        std::unique_ptr<CElementaryFile> file = CElementaryFile::Open(path, programStreams);
        if (!file) continue;
        const uint64_t units = ReadUnits(*file);
        if (units * CElementaryFile::kFrameMs != file->DurationMs()) __builtin_trap();
        const uint32_t half = file->DurationMs() / 2;
        if (!file->Seek(half)) __builtin_trap();
        FilePacket first;
        if (!file->Read(first) || first.ms > half) __builtin_trap();
        if (!file->Seek(0)) __builtin_trap();
        if (ReadUnits(*file) != units) __builtin_trap();
    }
    return 0;
}
