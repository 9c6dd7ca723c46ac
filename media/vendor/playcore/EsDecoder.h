#pragma once
// Decodes an H.264 or H.265 elementary stream given in pieces of any size:
// FFmpeg's parser finds the access units, the decoder makes pictures. The
// codec is told by the first network abstraction unit headers that arrive.
// A container's video of any codec FFmpeg decodes is decoded too, its packets
// whole, once the decoder is opened with the container's parameters.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vendor/playcore/VideoPicture.h"

struct AVCodecContext;
struct AVCodecParameters;
struct AVCodecParserContext;

// Other: any codec FFmpeg decodes, opened from a container's parameters.
enum class VideoCodec { Unknown, H264, H265, Other };

// The codec whose unit headers the bytes begin with (after a start code), or
// Unknown when no start code with a telling header is found.
VideoCodec DetectVideoCodec(const uint8_t* data, size_t length);
// Whether the bytes begin with an Annex B start code (00 00 01 or 00 00 00 01).
bool StartsWithStartCode(const uint8_t* data, size_t length);

class EsDecoder {
public:
    using PictureSink = std::function<void(const VideoPicture& picture, bool keyFrame)>;

    EsDecoder();
    ~EsDecoder();
    EsDecoder(const EsDecoder&) = delete;
    EsDecoder& operator=(const EsDecoder&) = delete;

    // Feeds bytes; every finished picture goes to `sink` during the call.
    // False when the decoder could not be made for the stream's codec.
    bool Input(const uint8_t* data, size_t length, const PictureSink& sink);
    // Opens the decoder for a container's video; its packets then go to
    // DecodeUnit as the container gives them. False when FFmpeg cannot decode it.
    bool OpenFor(const AVCodecParameters& codec);
    // Decodes one whole access unit, past the parser.
    bool DecodeUnit(const uint8_t* data, size_t length, const PictureSink& sink);
    // Hands out what the parser still holds (end of a file).
    void Flush(const PictureSink& sink);
    // Forgets every byte and picture in flight; the codec stays.
    void Reset();
    // Forgets the codec too: the next bytes or OpenFor choose it again.
    void Forget();
    VideoCodec Codec() const { return m_codec; }

private:
    bool Open(VideoCodec codec);
    void Decode(const uint8_t* data, size_t length, bool key, const PictureSink& sink);

    struct Owners;
    std::unique_ptr<Owners> m_owners;
    VideoCodec m_codec = VideoCodec::Unknown;
};

// One access unit of an elementary stream.
struct EsUnit {
    size_t offset = 0;
    size_t size = 0;
    bool key = false;
};
// The access units of a whole elementary stream, in order.
std::vector<EsUnit> FindAccessUnits(const uint8_t* data, size_t length);
