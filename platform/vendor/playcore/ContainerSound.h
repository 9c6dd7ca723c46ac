#pragma once
// The sound track of a container file, kept as the container's own packets
// with their times, so a file port decodes it while it plays (CFileSound).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecParameters;

struct SoundPacket {
    size_t offset = 0;
    size_t size = 0;
    uint32_t ms = 0;  // on the clock of the file's video units
};

struct ContainerSound {
    struct CodecFree {
        void operator()(AVCodecParameters* codec) const;
    };
    // How the packets are coded; null when the file has no sound FFmpeg decodes.
    std::unique_ptr<AVCodecParameters, CodecFree> codec;
    std::vector<uint8_t> bytes;        // the packets one after another
    std::vector<SoundPacket> packets;  // in the file's order, times never decreasing

    bool Empty() const { return !codec || packets.empty(); }
};
