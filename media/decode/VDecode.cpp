// The exports of libvdecode.
#include "decode/VDecode.h"

#include "common/LogWrite.h"
#include "decode/CVideoCodecFF.h"
#include "decode/FFmpegLog.h"
#include "platform/FreedMemory.h"

namespace {

// Right only because both open functions return the CVideoCodecFF pointer itself as the void
// handle. A handle made from a base class pointer could carry another address and break this cast.
CVideoCodecFF* Codec(FFChannel channel) { return static_cast<CVideoCodecFF*>(channel); }

__attribute__((constructor)) void NameTheLog() { LogSetModuleName("libvdecode"); }

// Frees the decoder state and drops the creator's reference.
void CloseCodec(CVideoCodecFF* codec) {
    // Comes before Release because it needs a living object, and it ends decoding and clears the
    // callbacks even if another reference keeps the object.
    codec->CloseAll();
    codec->Release();
}

}  // namespace

int32_t FFInit() {
    // FFmpeg 5 registers its codecs by itself; only the log hook is ours to set.
    InstallFFmpegLog();
    // A refused picture's tables (a hundred megabytes) go back when freed.
    KeepLargeBlocksOffTheHeap();
    return 0;
}

void FFUninit() { RemoveFFmpegLog(); }

FFChannel FFOpenChannel(int32_t form, FFPictureCallback callback, void* user) {
    auto* codec = new CVideoCodecFF();
    if (codec == nullptr) return nullptr;
    // Must precede MakeConversionPicture, which takes the pixel format from the stored form. A
    // form without a pixel format makes that allocation fail, so the open answers null.
    codec->SetPlainCallback(form, callback, user);
    int32_t result = codec->OpenDecoder();
    if (result != 0) {
        LogWrite("open decoder error[%d]", result);
        CloseCodec(codec);
        return nullptr;
    }
    if (codec->MakeConversionPicture() != 0) {
        CloseCodec(codec);
        return nullptr;
    }
    return codec;
}

FFChannel FFOpenChannelEx(int32_t form, FFPictureCallbackEx callback, void* user) {
    auto* codec = new CVideoCodecFF();
    if (codec == nullptr) return nullptr;
    codec->SetExtendedCallback(form, callback, user);
    if (codec->OpenDecoder() != 0) {
        CloseCodec(codec);
        return nullptr;
    }
    return codec;
}

int32_t FFInputData(FFChannel channel, int32_t frameType, const uint8_t* payload, int32_t length, uint32_t timeLow,
                    uint32_t timeHigh) {
    return channel != nullptr ? Codec(channel)->Decode(frameType, payload, length, timeLow, timeHigh) : 0;
}

int32_t FFInputDataEx(FFChannel channel, const FFFrameInput* input) {
    if (channel == nullptr || input == nullptr) return 0;
    CVideoCodecFF* codec = Codec(channel);
    // Call this exactly once per frame: it advances the expected number even when it refuses. A
    // dropped frame answers 0, just as a decoded one does.
    if (!codec->PassesContinuity(*input)) return 0;
    return codec->Decode(input->frameType, input->payload, input->payloadLength, input->timeLow, input->timeHigh);
}

void FFCloseChannel(FFChannel channel) {
    if (channel != nullptr) CloseCodec(Codec(channel));
}

void FFFlushBuffer(FFChannel channel) {
    if (channel != nullptr) Codec(channel)->Flush();
}

FFHeldPicture FFHoldPicture(FFChannel channel) { return channel != nullptr ? Codec(channel)->HoldPicture() : nullptr; }

// Drops one counted reference, so it needs no channel. Only the local pointer is nulled: the
// caller's handle keeps its old value and must not be used again. A null picture is accepted.
void FFReleasePicture(FFHeldPicture picture) {
    auto* frame = static_cast<AVFrame*>(picture);
    av_frame_free(&frame);
}
