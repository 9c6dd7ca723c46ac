/*
 * Gives FFmpeg's contexts, frames, packets and raw memory unique_ptr owners whose stateless
 * deleters call the library's matching free function. The functions that null their argument get
 * the address of the deleter's own parameter. An object taken with release() must be handed back
 * by reset() or it leaks.
 */
#pragma once
// Owners of FFmpeg objects, so every handle is freed on every path.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <memory>

struct AVCodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AVFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct AVPacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsContextFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct AVMemFree {
    void operator()(uint8_t* p) const { av_free(p); }
};

using AVCodecContextPtr = std::unique_ptr<AVCodecContext, AVCodecContextFree>;
using AVFramePtr = std::unique_ptr<AVFrame, AVFrameFree>;
using AVPacketPtr = std::unique_ptr<AVPacket, AVPacketFree>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextFree>;
using AVBufferPtr = std::unique_ptr<uint8_t, AVMemFree>;  // av_malloc'd bytes
