// Feeds outside bytes as a recording file to the container reader of the
// vendor play core: it either refuses the file or gives access units that lie
// inside the stream it made, with times that never go back; so do the packets
// of the sound track beside it.
#include "platform/vendor/playcore/ContainerVideo.h"

#include <cstddef>
#include <cstdint>

#include "FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteFuzzInputFile("recording", data, size);
    ContainerVideo video;
    if (!ReadContainerVideo(path, size_t(64) << 20, video)) return 0;
    if (video.units.empty() || video.units.size() != video.unitMs.size()) __builtin_trap();
    size_t end = 0;
    for (size_t i = 0; i < video.units.size(); ++i) {
        const EsUnit& unit = video.units[i];
        if (unit.offset != end || unit.size == 0) __builtin_trap();
        end = unit.offset + unit.size;
        if (i > 0 && video.unitMs[i] < video.unitMs[i - 1]) __builtin_trap();
    }
    if (end != video.stream.size()) __builtin_trap();
    const ContainerSound& sound = video.sound;
    if (!sound.codec && !sound.packets.empty()) __builtin_trap();
    end = 0;
    for (size_t i = 0; i < sound.packets.size(); ++i) {
        const SoundPacket& packet = sound.packets[i];
        if (packet.offset != end || packet.size == 0) __builtin_trap();
        end = packet.offset + packet.size;
        if (i > 0 && packet.ms < sound.packets[i - 1].ms) __builtin_trap();
    }
    if (end != sound.bytes.size()) __builtin_trap();
    return 0;
}
