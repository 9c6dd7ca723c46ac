// Feeds outside frames to the Matroska and AVI recording writers, as a
// recording of one input each. Input: frames, each preceded by its length in
// two little-endian bytes; a frame is one selector byte (bits 0-2 the frame
// type, 3-4 the codec, 6 a gap in the numbering, 7 a header claiming more
// payload than handed over), the seconds and microseconds (4 bytes each) and
// the payload.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "record/CH264ToAvi.h"
#include "recordmkv/CZRecordMKV.h"
#include "stream/ZFrameHeader.h"

namespace {

// A file in memory that the writers open by path.
std::string MemoryFilePath(const char* name) {
    int fd = memfd_create(name, 0);
    return "/proc/self/fd/" + std::to_string(fd);
}

uint32_t U32(const uint8_t* data) {
    uint32_t value;
    std::memcpy(&value, data, 4);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string mkvPath = MemoryFilePath("fuzz.mkv");
    static const std::string aviPath = MemoryFilePath("fuzz.avi");
    static const uint32_t types[] = {1, 2, 3, 4, 4, 15, 5, 0};
    static const uint32_t codecs[] = {kZFrameCodecH264, kZFrameCodecPcma, kZFrameCodecPcmu, kZFrameCodecMpeg4};

    CZRecordMKV mkv;
    CH264ToAvi avi;
    if (mkv.Open(mkvPath.c_str(), "wb+") != 0 || avi.Open(aviPath.c_str(), "wb+") != 0) __builtin_trap();

    std::vector<uint8_t> frame;
    uint32_t number = 0;
    size_t offset = 0;
    while (offset + 2 <= size) {
        size_t length = size_t(data[offset]) | size_t(data[offset + 1]) << 8;
        offset += 2;
        if (length > size - offset) length = size - offset;
        const uint8_t* in = data + offset;
        offset += length;
        if (length < 9) continue;
        uint8_t selector = in[0];
        size_t payload = length - 9;
        ZFrameHeader header{};
        header.magic = kZFrameMagic;
        number += (selector & 0x40) ? 7 : 1;
        header.frameNumber = number;
        header.frameType = types[selector & 7];
        header.codec = codecs[(selector >> 3) & 3];
        header.width = 320;
        header.height = 240;
        header.seconds = U32(in + 1);
        header.microseconds = U32(in + 5);
        header.payloadLength = uint32_t(payload) + ((selector & 0x80) ? 1 : 0);
        // Exactly the header and the payload, so a read past the end is caught.
        frame.assign(reinterpret_cast<const uint8_t*>(&header), reinterpret_cast<const uint8_t*>(&header) + 32);
        frame.insert(frame.end(), in + 9, in + length);
        int given = int(frame.size());
        int stored = mkv.WriteFrame(frame.data(), given);
        if ((selector & 0x80) && stored != -1) __builtin_trap();  // a header past the length is refused
        stored = avi.WriteFrame(frame.data(), given);
        if ((selector & 0x80) && stored != -1) __builtin_trap();
    }
    mkv.Close();
    avi.Close();
    return 0;
}
