// The command frame reader on arbitrary bytes, cut into pieces whose sizes
// come from the input itself, as the socket ring hands them over.
#include <cstdint>
#include <cstring>

#include "command/CCommandFrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CCommandFrameReader reader;
    size_t at = 0;
    size_t piece = size > 0 ? 1 + data[0] % 23 : 1;
    while (at < size) {
        const size_t room = static_cast<size_t>(reader.SpaceSize());
        if (room == 0) break;
        size_t count = piece < room ? piece : room;
        if (count > size - at) count = size - at;
        std::memcpy(reader.Space(), data + at, count);
        at += count;
        piece = 1 + (piece * 7 + data[at - 1]) % 61;
        const auto status = reader.Commit(static_cast<int>(count));
        if (status == CCommandFrameReader::kFrameReady) {
            const uint32_t length = reader.BodyLength();
            if (length < 1 || length > kCommandFrameMaxBody || reader.Body()[length] != '\0') __builtin_trap();
            reader.NextFrame();
        } else if (status != CCommandFrameReader::kNeedMore) {
            break;
        }
    }
    return 0;
}
