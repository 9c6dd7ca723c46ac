#pragma once
#include "decode/VDecode.h"

// Holds the decoder channel; closing the holder closes the channel.
class CVideoCodec {
public:
    CVideoCodec() = default;
    ~CVideoCodec();
    CVideoCodec(const CVideoCodec&) = delete;
    CVideoCodec& operator=(const CVideoCodec&) = delete;
    bool Open(FFPictureCallbackEx callback, void* user);
    FFChannel Handle() const { return m_handle; }

private:
    FFChannel m_handle = nullptr;
};
