/*
 * Turns compressed video into planar 4:2:0 pictures with FFmpeg. Input takes a stream cut
 * anywhere: the codec is recognised from unit headers, a parser joins the bytes into whole units,
 * and Decode hands each finished frame to the sink. DecodeUnit skips the parser for data already
 * cut into units, and is the one to use after OpenFor, which sets up a decoder without a parser.
 * Nothing here locks, so calls on one decoder must not overlap.
 */
#include "vendor/playcore/EsDecoder.h"

#include <algorithm>
#include <cstring>

#include "decode/FFmpegOwners.h"

// The parser's owner, named (not file-local) because EsDecoder::Owners holds one.
struct AVParserClose {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
using ParserPtr = std::unique_ptr<AVCodecParserContext, AVParserClose>;

namespace {

// The position just after the next start code at or after `from`, or `length`.
size_t NextUnit(const uint8_t* data, size_t length, size_t from) {
    // A four-byte start code is found through its last three bytes. A code at the very end also
    // gives `length`, the same as finding none, since no unit follows it.
    for (size_t i = from; i + 3 <= length; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i + 3;
    }
    return length;
}

// Decoded rows may be padded, while the target is packed. With a width of 704 and a stride of 768,
// row 2 is read at 1536 and written at 1408.
void CopyPlane(uint8_t* to, const uint8_t* from, int fromStride, int width, int height) {
    for (int row = 0; row < height; ++row)
        std::memcpy(to + size_t(row) * width, from + size_t(row) * fromStride, width);
}
}  // namespace

bool StartsWithStartCode(const uint8_t* data, size_t length) {
    if (length >= 3 && data[0] == 0 && data[1] == 0 && data[2] == 1) return true;
    return length >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1;
}

VideoCodec DetectVideoCodec(const uint8_t* data, size_t length) {
    // Both header bytes must be present, so a unit cut off after its first byte is not judged.
    for (size_t unit = NextUnit(data, length, 0); unit + 2 <= length; unit = NextUnit(data, length, unit)) {
        uint8_t first = data[unit];
        uint8_t second = data[unit + 1];
        // The top bit is zero in a valid header of either codec.
        if (first & 0x80) continue;
        // H.265 unit headers are two bytes, the second 0x01 in a base layer;
        // an H.264 parameter set or delimiter is followed by a profile or a
        // picture-type byte, never 0x01 for these types.
        int hevcType = (first >> 1) & 0x3F;
        // H.265 has to be tested first: 0x28 0x01 is its type 20, but the low five bits of 0x28
        // are 8, which would pass for an H.264 parameter set below. 0x40 0x01 gives type 32.
        if (second == 0x01 &&
            (hevcType == 32 || hevcType == 33 || hevcType == 34 || hevcType == 35 || hevcType == 19 || hevcType == 20))
            return VideoCodec::H265;
        int avcType = first & 0x1F;
        // 0x67 gives 7 and settles on H.264. Types that tell nothing, such as the 1 in 0x41, let
        // the search go on to the next unit.
        if (avcType == 7 || avcType == 8 || avcType == 9 || avcType == 5) return VideoCodec::H264;
    }
    return VideoCodec::Unknown;
}

// Packet, frame and picture are reused for as long as the decoder lives, while context and parser
// come and go with the codec. A failed packet or frame allocation is noticed in Open and OpenFor.
struct EsDecoder::Owners {
    AVCodecContextPtr context;
    ParserPtr parser;
    AVPacketPtr packet{av_packet_alloc()};
    AVFramePtr frame{av_frame_alloc()};
    SwsContextPtr scaler;
    VideoPicture picture;
};

EsDecoder::EsDecoder() : m_owners(std::make_unique<Owners>()) {}

// Defined here because the owning pointer needs the complete Owners type to destroy it.
EsDecoder::~EsDecoder() = default;

bool EsDecoder::Open(VideoCodec codec) {
    AVCodecID id = codec == VideoCodec::H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    const AVCodec* decoder = avcodec_find_decoder(id);
    if (decoder == nullptr) return false;
    AVCodecContextPtr context(avcodec_alloc_context3(decoder));
    ParserPtr parser(av_parser_init(id));
    if (!context || !parser || !m_owners->packet || !m_owners->frame) return false;
    // A single thread avoids the extra pictures of delay that decoding frames in parallel brings.
    context->thread_count = 1;
    if (avcodec_open2(context.get(), decoder, nullptr) < 0) return false;
    // Replaced only after the new decoder has opened, so a failure leaves the earlier state as it
    // was.
    m_owners->context = std::move(context);
    m_owners->parser = std::move(parser);
    m_codec = codec;
    return true;
}

bool EsDecoder::OpenFor(const AVCodecParameters& codec) {
    const AVCodec* decoder = avcodec_find_decoder(codec.codec_id);
    if (decoder == nullptr) return false;
    AVCodecContextPtr context(avcodec_alloc_context3(decoder));
    if (!context || !m_owners->packet || !m_owners->frame) return false;
    // Must come before the open: the parameters can carry codec headers that a container stores
    // apart from its packets.
    if (avcodec_parameters_to_context(context.get(), &codec) < 0) return false;
    context->thread_count = 1;
    if (avcodec_open2(context.get(), decoder, nullptr) < 0) return false;
    m_owners->context = std::move(context);
    m_owners->parser.reset();
    // Other still counts as a known codec, which keeps DecodeUnit from running detection on data
    // that is neither H.264 nor H.265.
    m_codec = codec.codec_id == AV_CODEC_ID_H264   ? VideoCodec::H264
              : codec.codec_id == AV_CODEC_ID_HEVC ? VideoCodec::H265
                                                   : VideoCodec::Other;
    return true;
}

// False means only that no decoder could be opened. Data that cannot be told yet or that the
// parser rejects is dropped and still gives true.
bool EsDecoder::Input(const uint8_t* data, size_t length, const PictureSink& sink) {
    if (data == nullptr || length == 0) return true;
    if (m_codec == VideoCodec::Unknown) {
        VideoCodec codec = DetectVideoCodec(data, length);
        // Bytes before the first telling unit cannot be decoded yet.
        if (codec == VideoCodec::Unknown) return true;
        if (!Open(codec)) return false;
    }
    Owners& o = *m_owners;
    while (length > 0) {
        uint8_t* unit = nullptr;
        int unitSize = 0;
        int used = av_parser_parse2(o.parser.get(), o.context.get(), &unit, &unitSize, data, int(length),
                                    AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0) return true;
        data += used;
        length -= size_t(used);
        // The parser usually knows that a unit is complete only when the next one begins, so the
        // last picture stays held until more input or Flush.
        if (unitSize > 0) Decode(unit, size_t(unitSize), o.parser->key_frame == 1, sink);
        // Nothing consumed and nothing produced would repeat forever.
        if (used == 0 && unitSize == 0) break;
    }
    return true;
}

// The data must hold whole units, as nothing joins pieces here. The key flag goes in as false, so
// the sink learns of key frames from the decoded frame itself.
bool EsDecoder::DecodeUnit(const uint8_t* data, size_t length, const PictureSink& sink) {
    if (data == nullptr || length == 0) return true;
    if (m_codec == VideoCodec::Unknown) {
        VideoCodec codec = DetectVideoCodec(data, length);
        if (codec == VideoCodec::Unknown) return true;
        if (!Open(codec)) return false;
    }
    Decode(data, length, false, sink);
    return true;
}

// Cuts the data as Input does but only notes where the units lie; the context is never opened
// because nothing is decoded. If the parser fails midway, the units found so far are returned.
std::vector<EsUnit> FindAccessUnits(const uint8_t* data, size_t length) {
    std::vector<EsUnit> units;
    VideoCodec codec = DetectVideoCodec(data, length);
    if (codec == VideoCodec::Unknown) return units;
    AVCodecID id = codec == VideoCodec::H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    const AVCodec* decoder = avcodec_find_decoder(id);
    AVCodecContextPtr context(decoder != nullptr ? avcodec_alloc_context3(decoder) : nullptr);
    ParserPtr parser(av_parser_init(id));
    if (!context || !parser) return units;
    size_t at = 0;
    bool flushing = false;
    while (true) {
        uint8_t* unit = nullptr;
        int unitSize = 0;
        // Pieces of at most 1 MiB keep the size within the parser's int. Once all input is used,
        // one empty call makes the parser release the last unit.
        size_t chunk = flushing ? 0 : std::min<size_t>(length - at, 1 << 20);
        int used = av_parser_parse2(parser.get(), context.get(), &unit, &unitSize, flushing ? nullptr : data + at,
                                    int(chunk), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0) break;
        at += size_t(used);
        if (unitSize > 0) {
            // The parser hands back a pointer into the input or into its own
            // buffer; the unit's place in the input is where the previous one ended.
            size_t offset = units.empty() ? 0 : units.back().offset + units.back().size;
            // Sizes add up to offsets: units of 900 and 400 bytes lie at 0 and 900. A sum past the
            // input ends the search, so no unit reaches beyond the data.
            if (offset + size_t(unitSize) > length) break;
            units.push_back({offset, size_t(unitSize), parser->key_frame == 1});
        }
        if (flushing) break;
        if (at >= length) flushing = true;
    }
    return units;
}

// Gives out all that is still held: first the parser's last unit, then the frames the decoder
// delayed. The null packet puts the decoder into draining, where it takes no more input until its
// buffers are flushed, hence the final call.
void EsDecoder::Flush(const PictureSink& sink) {
    if (m_codec == VideoCodec::Unknown) return;
    Owners& o = *m_owners;
    if (!o.parser) {
        Decode(nullptr, 0, false, sink);
        avcodec_flush_buffers(o.context.get());
        return;
    }
    uint8_t* unit = nullptr;
    int unitSize = 0;
    av_parser_parse2(o.parser.get(), o.context.get(), &unit, &unitSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (unitSize > 0) Decode(unit, size_t(unitSize), o.parser->key_frame == 1, sink);
    Decode(nullptr, 0, false, sink);
    avcodec_flush_buffers(o.context.get());
}

// Drops the codec as well, unlike Reset, so the next data is detected afresh unless OpenFor names
// a codec first.
void EsDecoder::Forget() {
    m_owners->parser.reset();
    m_owners->context.reset();
    m_codec = VideoCodec::Unknown;
}

// For a jump or a break within the same video: the open decoder stays, and only the frames and
// bytes it held are dropped.
void EsDecoder::Reset() {
    if (m_codec == VideoCodec::Unknown) return;
    avcodec_flush_buffers(m_owners->context.get());
    // A container's decoder has no parser.
    if (!m_owners->parser) return;
    // A fresh parser drops the bytes it held back.
    AVCodecID id = m_codec == VideoCodec::H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    m_owners->parser.reset(av_parser_init(id));
    // Without a parser Input could not go on, so the codec is forgotten and the next data opens
    // everything anew.
    if (!m_owners->parser) m_codec = VideoCodec::Unknown;
}

void EsDecoder::Decode(const uint8_t* data, size_t length, bool key, const PictureSink& sink) {
    Owners& o = *m_owners;
    AVPacket* packet = nullptr;
    if (data != nullptr) {
        av_packet_unref(o.packet.get());
        // Copied into a packet of its own because FFmpeg reads a little past the data and needs
        // the padding that this allocation adds.
        if (av_new_packet(o.packet.get(), int(length)) < 0) return;
        std::memcpy(o.packet->data, data, length);
        packet = o.packet.get();
    }
    // A refused packet is dropped, but a refused drain request still goes on to collect the frames
    // that are left.
    if (avcodec_send_packet(o.context.get(), packet) < 0 && packet != nullptr) return;
    // One packet may yield no frame or several, so frames are taken until the decoder has none
    // ready.
    while (avcodec_receive_frame(o.context.get(), o.frame.get()) == 0) {
        AVFrame* frame = o.frame.get();
        VideoPicture& picture = o.picture;
        picture.width = frame->width;
        picture.height = frame->height;
        picture.planes.resize(size_t(frame->width) * frame->height +
                              2 * size_t(picture.ChromaWidth()) * picture.ChromaHeight());
        // The pointers are taken after the resize, which may move the buffer.
        uint8_t* y = picture.planes.data();
        uint8_t* u = const_cast<uint8_t*>(picture.U());
        uint8_t* v = const_cast<uint8_t*>(picture.V());
        // Both formats have the same layout and differ only in value range, so the planes are
        // copied as they are.
        if (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) {
            CopyPlane(y, frame->data[0], frame->linesize[0], frame->width, frame->height);
            CopyPlane(u, frame->data[1], frame->linesize[1], picture.ChromaWidth(), picture.ChromaHeight());
            CopyPlane(v, frame->data[2], frame->linesize[2], picture.ChromaWidth(), picture.ChromaHeight());
        } else {
            // The call either returns the old scaler or frees it and makes another. Ownership is
            // released first so that it is not freed twice.
            o.scaler.reset(sws_getCachedContext(o.scaler.release(), frame->width, frame->height,
                                                AVPixelFormat(frame->format), frame->width, frame->height,
                                                AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
            if (!o.scaler) continue;
            uint8_t* planes[4] = {y, u, v, nullptr};
            int strides[4] = {frame->width, picture.ChromaWidth(), picture.ChromaWidth(), 0};
            sws_scale(o.scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
        }
        // The picture is overwritten by the next frame, so the sink must copy whatever it wants to
        // keep.
        sink(picture, key || frame->key_frame != 0);
    }
}
