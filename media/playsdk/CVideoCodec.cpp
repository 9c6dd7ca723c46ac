#include "playsdk/CVideoCodec.h"

CVideoCodec::~CVideoCodec() {
    if (m_handle != nullptr) FFCloseChannel(m_handle);
}

bool CVideoCodec::Open(FFPictureCallbackEx callback, void* user) {
    // The decoder's own planes and line sizes: drawn without a copy.
    m_handle = FFOpenChannelEx(FF_FORM_YUV420P, callback, user);
    return m_handle != nullptr;
}
