#include "decode/CVideoCodecFF.h"

#include "common/LogWrite.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cstring>

namespace {

constexpr int kInputPadding = AV_INPUT_BUFFER_PADDING_SIZE;  // 64 in FFmpeg 5; at least the 16 bytes asked for

// One decoding thread per channel. Measured on 1080p25 x264 (10 s, 250 frames):
// one thread costs 1.5 s of CPU, frame threading with 2/4/auto threads 1.5/1.6/1.8 s
// and adds a picture of delay per extra thread. A live client decodes many
// streams at once, so the machine's cores are already shared between channels
// and one thread per channel is the cheapest; one 1080p25 stream needs about
// 15 % of one core, so a single stream gains nothing from more threads either.
constexpr int kDecoderThreads = 1;

// The largest picture H.264's levels allow (level 6.2: 139,264 macroblocks).
// A camera announcing more in its stream (16000 x 16000) would cost over a
// gigabyte in one cell; the decoder refuses such pictures before it makes them.
constexpr int64_t kMaxDecodedPixels = 139264 * 16 * 16;

AVPixelFormat FormPixelFormat(int32_t form) {
    switch (form) {
    case FF_FORM_YUV420P:
    case FF_FORM_YV12_BLOCK:
        return AV_PIX_FMT_YUV420P;
    case FF_FORM_RGB24:
        return AV_PIX_FMT_RGB24;
    case FF_FORM_BGRA:
        return AV_PIX_FMT_BGRA;
    default:
        return AV_PIX_FMT_NONE;
    }
}

bool IsPlanar420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

}  // namespace

int32_t CVideoCodecFF::OpenContext(AVCodecContextPtr& context) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (codec == nullptr) return -1;
    context.reset(avcodec_alloc_context3(codec));
    if (!context) return -2;
    context->thread_count = kDecoderThreads;
    context->max_pixels = kMaxDecodedPixels;
    // Every picture is shown, in colour: no grey-only decoding, no skipped frames.
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        context.reset();
        return -3;
    }
    return 0;
}

int32_t CVideoCodecFF::OpenDecoder() {
    AVCodecContextPtr context;
    if (const int32_t result = OpenContext(context); result != 0) return result;
    AVFramePtr frame(av_frame_alloc());
    AVPacketPtr packet(av_packet_alloc());
    if (!frame || !packet) return -4;
    m_context = std::move(context);
    m_frame = std::move(frame);
    m_packet = std::move(packet);
    return 0;
}

bool CVideoCodecFF::AllocConversionPicture(int width, int height) {
    uint8_t* planes[4] = {};
    int lines[4] = {};
    if (av_image_alloc(planes, lines, width, height, FormPixelFormat(m_form), 16) < 0) return false;
    m_convBuffer.reset(planes[0]);
    std::memcpy(m_convPlanes, planes, sizeof planes);
    std::memcpy(m_convLines, lines, sizeof lines);
    return true;
}

int32_t CVideoCodecFF::MakeConversionPicture() {
    if (!AllocConversionPicture(m_convWidth, m_convHeight)) {
        LogWrite("open decoder alloc error[%d], %d, %d", -10, m_convWidth, m_convHeight);
        return -10;
    }
    return 0;
}

void CVideoCodecFF::SetPlainCallback(int32_t form, FFPictureCallback callback, void* user) {
    m_form = form;
    m_plainCallback = callback;
    m_plainUser = user;
}

void CVideoCodecFF::SetExtendedCallback(int32_t form, FFPictureCallbackEx callback, void* user) {
    m_form = form;
    m_extendedCallback = callback;
    m_extendedUser = user;
}

int32_t CVideoCodecFF::Decode(int32_t frameType, const uint8_t* payload, int32_t length, uint32_t timeLow,
                              uint32_t timeHigh) {
    if (!m_context || payload == nullptr || length <= 0) return 0;
    const size_t needed = static_cast<size_t>(length) + kInputPadding;
    if (m_inputSize < needed) {
        m_input.reset(static_cast<uint8_t*>(av_malloc(needed)));
        m_inputSize = m_input ? needed : 0;
        if (!m_input) return 0;
    }
    std::memcpy(m_input.get(), payload, static_cast<size_t>(length));
    std::memset(m_input.get() + length, 0, kInputPadding);

    m_packet->data = m_input.get();
    m_packet->size = length;
    int result = avcodec_send_packet(m_context.get(), m_packet.get());
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (result < 0) {
        LogWrite("=================decode result error=%d, frame type=%d", result, frameType);
        return RefusedForItsSize() ? FF_ERR_PICTURE_TOO_LARGE : 0;
    }
    // One access unit may complete several pictures (or none yet).
    while (avcodec_receive_frame(m_context.get(), m_frame.get()) == 0) {
        if (m_frame->data[0] != nullptr) Deliver(*m_frame, timeLow, timeHigh);
        av_frame_unref(m_frame.get());
    }
    return 0;
}

bool CVideoCodecFF::RefusedForItsSize() {
    const int64_t width = std::max(m_context->width, m_context->coded_width);
    const int64_t height = std::max(m_context->height, m_context->coded_height);
    if (width * height <= kMaxDecodedPixels) return false;
    LogWrite("picture of %lldx%lld refused: larger than H.264's levels allow (%lld pixels)",
             static_cast<long long>(width), static_cast<long long>(height), static_cast<long long>(kMaxDecodedPixels));
    // The refused picture's tables (a hundred megabytes at 16000 x 16000)
    // stay with the context: a fresh one lets them go.
    AVCodecContextPtr fresh;
    if (OpenContext(fresh) == 0) m_context = std::move(fresh);
    return true;
}

void CVideoCodecFF::Deliver(const AVFrame& frame, uint32_t timeLow, uint32_t timeHigh) {
    FFPictureInfo info{};
    info.pictureCounter = m_context->frame_number;
    info.outputForm = m_form;
    info.timeLow = timeLow;
    info.timeHigh = timeHigh;
    info.width = frame.width;
    info.height = frame.height;
    if (m_extendedCallback != nullptr) {
        if (m_form == FF_FORM_YV12_BLOCK) {
            DeliverBlock(frame, info);
        } else if (m_form == FF_FORM_YUV420P) {
            if (IsPlanar420(frame.format)) {
                const uint8_t* planes[3] = {frame.data[0], frame.data[1], frame.data[2]};
                const int32_t sizes[3] = {frame.linesize[0], frame.linesize[1], frame.linesize[2]};
                m_delivering = &frame;
                m_extendedCallback(this, &info, planes, sizes, m_extendedUser);
                m_delivering = nullptr;
            } else {
                // Another layout (4:2:2, 4:4:4, more bits) would be misread as 4:2:0: converted first.
                DeliverBlock(frame, info, true);
            }
        }
    } else if (m_plainCallback != nullptr) {
        DeliverConverted(frame, info);
    }
}

void CVideoCodecFF::DeliverBlock(const AVFrame& frame, FFPictureInfo& info, bool lineSizes) {
    const int width = frame.width, height = frame.height;
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    const size_t lumaSize = static_cast<size_t>(width) * height;
    const size_t chromaSize = static_cast<size_t>(chromaWidth) * chromaHeight;
    const size_t total = lumaSize + 2 * chromaSize;
    if (m_blockSize < total) {
        m_block.reset(static_cast<uint8_t*>(av_malloc(total)));
        m_blockSize = m_block ? total : 0;
        if (!m_block) return;
    }
    uint8_t* y = m_block.get();
    uint8_t* v = y + lumaSize;
    uint8_t* u = v + chromaSize;
    uint8_t* dst[4] = {y, u, v, nullptr};
    int dstLines[4] = {width, chromaWidth, chromaWidth, 0};
    if (IsPlanar420(frame.format)) {
        av_image_copy(dst, dstLines, const_cast<const uint8_t**>(frame.data), frame.linesize, AV_PIX_FMT_YUV420P, width,
                      height);
    } else {
        m_blockScaler.reset(sws_getCachedContext(m_blockScaler.release(), width, height,
                                                 static_cast<AVPixelFormat>(frame.format), width, height,
                                                 AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!m_blockScaler) return;
        sws_scale(m_blockScaler.get(), frame.data, frame.linesize, 0, height, dst, dstLines);
    }
    const uint8_t* planes[3] = {y, u, v};
    const int32_t sizes[3] = {static_cast<int32_t>(lumaSize), static_cast<int32_t>(chromaSize),
                              static_cast<int32_t>(chromaSize)};
    const int32_t lines[3] = {width, chromaWidth, chromaWidth};
    m_extendedCallback(this, &info, planes, lineSizes ? lines : sizes, m_extendedUser);
}

void CVideoCodecFF::DeliverConverted(const AVFrame& frame, FFPictureInfo& info) {
    const AVPixelFormat target = FormPixelFormat(m_form);
    if (target == AV_PIX_FMT_NONE) return;
    if (frame.width != m_convWidth || frame.height != m_convHeight || !m_convBuffer) {
        m_convBuffer.reset();
        m_scaler.reset();
        if (!AllocConversionPicture(frame.width, frame.height)) {
            LogWrite("yuv to rgb alloc error[%d]", -10);
            return;
        }
        m_convWidth = frame.width;
        m_convHeight = frame.height;
    }
    // Made once per picture size (and again should the decoder's pixel format change).
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame.width, frame.height,
                                        static_cast<AVPixelFormat>(frame.format), frame.width, frame.height, target,
                                        SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!m_scaler) return;
    int lines = sws_scale(m_scaler.get(), frame.data, frame.linesize, 0, frame.height, m_convPlanes, m_convLines);
    if (lines < 1) return;
    m_plainCallback(this, &info, m_convPlanes[0], m_convLines[0] * frame.height, m_plainUser);
}

AVFrame* CVideoCodecFF::HoldPicture() const {
    // Decoded pictures are counted references the decoder never writes again:
    // another reference keeps them as they are.
    return m_delivering != nullptr ? av_frame_clone(m_delivering) : nullptr;
}

bool CVideoCodecFF::PassesContinuity(const FFFrameInput& input) {
    if (!m_inSync && input.frameType == 1) {
        m_inSync = true;
        m_lastFrameNumber = static_cast<uint16_t>(input.frameNumber - 1);
    }
    m_lastFrameNumber = static_cast<uint16_t>(m_lastFrameNumber + 1);
    if (m_lastFrameNumber == input.frameNumber) return m_inSync;
    if (m_inSync) {
        LogWrite("this=%p(check frame lose frame type=%d, last frameNO=%d, current frameNO=%d)\n",
                 static_cast<void*>(this), input.frameType, m_lastFrameNumber, input.frameNumber);
        m_inSync = false;
        Flush();
    }
    return false;
}

void CVideoCodecFF::Flush() {
    if (m_context) avcodec_flush_buffers(m_context.get());
}

void CVideoCodecFF::CloseAll() {
    m_context.reset();
    m_scaler.reset();
    m_blockScaler.reset();
    m_convBuffer.reset();
    std::memset(m_convPlanes, 0, sizeof m_convPlanes);
    m_frame.reset();
    m_packet.reset();
    m_plainCallback = nullptr;
    m_plainUser = nullptr;
    m_extendedCallback = nullptr;
    m_extendedUser = nullptr;
    m_form = 0;
    m_inSync = false;
    m_lastFrameNumber = 0;
    m_block.reset();
    m_blockSize = 0;
    m_input.reset();
    m_inputSize = 0;
}
