#pragma once
// libvdecode: H.264 access units in, pictures out, over FFmpeg.
//
// A channel is opened, fed and closed by one thread; its picture callback runs
// on that thread inside the input call, and the picture it is given lives only
// for the call (unless held, form 0). Different channels may be used from
// different threads.
#include <cstdint>

#include "common/ZevoExport.h"

// Output forms of a channel.
enum FFOutputForm : int32_t {
    FF_FORM_YUV420P = 0,     // planar 4:2:0: the decoder's own planes and line sizes (extended callback)
    FF_FORM_RGB24 = 1,       // plain callback only
    FF_FORM_BGRA = 2,        // plain callback only
    FF_FORM_YV12_BLOCK = 3,  // one contiguous block Y, V, U (extended callback: planes Y, U, V and their lengths)
};

struct FFPictureInfo {
    int32_t pictureCounter;  // the decoder's count of decoded frames
    int32_t outputForm;
    uint32_t timeLow;  // as given with the frame
    uint32_t timeHigh;
    int32_t width;
    int32_t height;
};
static_assert(sizeof(FFPictureInfo) == 24, "FFPictureInfo is six 32-bit values");

// Input of FFInputDataEx. Held only in memory: the payload pointer is native.
#pragma pack(push, 1)
struct FFFrameInput {
    uint16_t frameNumber;  // wraps from 65535 to 0
    int32_t frameType;     // 1 key frame
    uint32_t timeLow;
    uint32_t timeHigh;
    int32_t payloadLength;
    const uint8_t* payload;
};
#pragma pack(pop)

// What FFInputData and FFInputDataEx answer when the stream's parameter set
// announces a picture larger than H.264's levels allow (139,264 macroblocks):
// the decoder refuses it; otherwise they answer 0.
constexpr int32_t FF_ERR_PICTURE_TOO_LARGE = -2;

using FFChannel = void*;
// A decoded picture kept readable after its callback (FFHoldPicture).
using FFHeldPicture = void*;

// Extended picture callback. Form 3: planes Y, U, V inside the block, sizes the
// plane lengths in bytes. Form 0: the decoder's planes, sizes their line sizes.
using FFPictureCallbackEx = int32_t (*)(FFChannel channel, const FFPictureInfo* info, const uint8_t* const planes[3],
                                        const int32_t sizes[3], void* user);
// Plain picture callback: the converted picture, length = first line size x height.
using FFPictureCallback = int32_t (*)(FFChannel channel, const FFPictureInfo* info, const uint8_t* picture,
                                      int32_t length, void* user);

extern "C" {
ZEVO_EXPORT int32_t FFInit();
ZEVO_EXPORT void FFUninit();
ZEVO_EXPORT FFChannel FFOpenChannel(int32_t form, FFPictureCallback callback, void* user);
ZEVO_EXPORT int32_t FFInputData(FFChannel channel, int32_t frameType, const uint8_t* payload, int32_t length,
                                uint32_t timeLow, uint32_t timeHigh);
ZEVO_EXPORT void FFCloseChannel(FFChannel channel);
ZEVO_EXPORT void FFFlushBuffer(FFChannel channel);
ZEVO_EXPORT int32_t FFInputDataEx(FFChannel channel, const FFFrameInput* input);
ZEVO_EXPORT FFChannel FFOpenChannelEx(int32_t form, FFPictureCallbackEx callback, void* user);
// Inside a form-0 picture callback: keeps the planes it was given readable,
// unchanged, after the call returns (the decoder goes on in other memory)
// until FFReleasePicture, from any thread, even after the channel is closed.
// Null outside such a callback.
ZEVO_EXPORT FFHeldPicture FFHoldPicture(FFChannel channel);
ZEVO_EXPORT void FFReleasePicture(FFHeldPicture picture);
}
