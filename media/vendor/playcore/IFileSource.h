#pragma once
// What a file port plays from: the file's video and sound packets in file
// order, each with its time on the video's clock (0 at the first picture,
// never decreasing within a kind). A source reads on the port's play thread
// only; what it keeps does not grow with the file's length.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "decode/FFmpegOwners.h"

struct FilePacket {
    bool video = false;  // else sound
    bool key = false;    // a video packet decoding can start at
    uint32_t ms = 0;
    const uint8_t* data = nullptr;  // valid while `owner` (or, without one, the source) lives
    size_t size = 0;
    AVPacketPtr owner;  // the container's packet, when the bytes are its
};

class IFileSource {
public:
    virtual ~IFileSource() = default;

    // The file's length as the file gives it.
    virtual uint32_t DurationMs() const = 0;
    // How the video is coded; null for an Annex B elementary stream, whose
    // codec the decoder tells from its unit headers.
    virtual const AVCodecParameters* VideoCodec() const = 0;
    // How the sound is coded; null when the file has no sound FFmpeg decodes.
    virtual const AVCodecParameters* SoundCodec() const = 0;
    // The next packet; false at the end of the file or when it cannot be read.
    virtual bool Read(FilePacket& packet) = 0;
    // Goes back or on to the key frame at or before `ms` (the first one when
    // none is); reading goes on from there.
    virtual bool Seek(uint32_t ms) = 0;
    // About how many pictures follow the one at `playedMs`.
    virtual int32_t FramesAfter(uint32_t playedMs) const = 0;
};
