// Feeds outside bytes as a recording file to the container reader of the
// vendor play core: it either refuses the file or hands out packets with
// bytes, whose times never go back within a kind, from the start and again
// after a seek half way.
#include <cstddef>
#include <cstdint>

#include "FuzzInputFile.h"
#include "vendor/playcore/CContainerFile.h"

namespace {
// Reads at most `limit` packets: their times never go back.
void ReadPackets(CContainerFile& file, int limit) {
    uint32_t lastVideo = 0, lastSound = 0;
    FilePacket packet;
    for (int i = 0; i < limit && file.Read(packet); ++i) {
        if (packet.data == nullptr || packet.size == 0) __builtin_trap();
        uint32_t& last = packet.video ? lastVideo : lastSound;
        if (packet.ms < last) __builtin_trap();
        last = packet.ms;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteFuzzInputFile("recording", data, size);
    CContainerFile::OpenResult result = CContainerFile::OpenResult::NotContainer;
    std::unique_ptr<CContainerFile> file = CContainerFile::Open(path, result);
    if (!file) {
        if (result == CContainerFile::OpenResult::Opened) __builtin_trap();
        return 0;
    }
    if (file->VideoCodec() == nullptr) __builtin_trap();
    ReadPackets(*file, 100000);
    if (file->Seek(file->DurationMs() / 2)) ReadPackets(*file, 1000);
    if (file->Seek(0)) ReadPackets(*file, 1000);
    return 0;
}
