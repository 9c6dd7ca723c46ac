#pragma once
// One decoder channel of libvdecode.
#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "decode/FFmpegOwners.h"
#include "decode/VDecode.h"

#include <cstddef>
#include <cstdint>

class CVideoCodecFF : public TavUnknownImpl<ITavUnknown> {
public:
    // Opens the H.264 decoder: 0, -1 no decoder, -2 no context, -3 open failed, -4 no frame.
    int32_t OpenDecoder();
    // Makes the conversion picture at 352 x 288 (plain callback): 0 or a negative code.
    int32_t MakeConversionPicture();
    void SetPlainCallback(int32_t form, FFPictureCallback callback, void* user);
    void SetExtendedCallback(int32_t form, FFPictureCallbackEx callback, void* user);

    // Decodes one frame and delivers every picture it completes: 0, or
    // FF_ERR_PICTURE_TOO_LARGE when its parameter set announced a picture
    // larger than H.264's levels allow (the decoder refuses to make it).
    int32_t Decode(int32_t frameType, const uint8_t* payload, int32_t length, uint32_t timeLow, uint32_t timeHigh);
    // The continuity check of the extended input; true when the frame may be decoded.
    bool PassesContinuity(const FFFrameInput& input);
    void Flush();
    // A new reference to the planes being delivered (form 0), or null.
    AVFrame* HoldPicture() const;
    // Frees every decoder resource and clears the callbacks.
    void CloseAll();

private:
    static int32_t OpenContext(AVCodecContextPtr& context);
    // After a failed decode: whether the picture was refused for its size
    // (logged, and the context made afresh).
    bool RefusedForItsSize();
    void Deliver(const AVFrame& frame, uint32_t timeLow, uint32_t timeHigh);
    // The picture as one block Y, V, U; the callback gets the plane lengths,
    // or with `lineSizes` the planes' line sizes (form 0 of another layout).
    void DeliverBlock(const AVFrame& frame, FFPictureInfo& info, bool lineSizes = false);
    void DeliverConverted(const AVFrame& frame, FFPictureInfo& info);
    bool AllocConversionPicture(int width, int height);

    AVCodecContextPtr m_context;
    AVFramePtr m_frame;
    const AVFrame* m_delivering = nullptr;  // the decoder's own planes, during their callback
    AVPacketPtr m_packet;
    // Conversion picture of the plain callback.
    uint8_t* m_convPlanes[4] = {};
    int m_convLines[4] = {};
    AVBufferPtr m_convBuffer;
    SwsContextPtr m_scaler;
    // Scaler of pictures the decoder gives in another format than planar 4:2:0 (form 3).
    SwsContextPtr m_blockScaler;
    FFPictureCallback m_plainCallback = nullptr;
    void* m_plainUser = nullptr;
    FFPictureCallbackEx m_extendedCallback = nullptr;
    void* m_extendedUser = nullptr;
    int32_t m_convWidth = 352;
    int32_t m_convHeight = 288;
    int32_t m_form = 0;
    bool m_inSync = false;
    uint16_t m_lastFrameNumber = 0;
    AVBufferPtr m_block;
    size_t m_blockSize = 0;
    AVBufferPtr m_input;
    size_t m_inputSize = 0;
};
