/*
 * Decodes sound blocks through a table of three library functions, remembering the format of the
 * open instance so that a block in another format re-opens it first.
 */
#include "playsdk/CAudioCodec.h"

#include <cstring>

const AudioCodecApi& LibAudToneApi() {
    static const AudioCodecApi api{&AudioCodecOpen, &AudioCodecDecode, &AudioCodecClose};
    return api;
}

CAudioCodec::~CAudioCodec() {
    if (m_handle != nullptr) m_api.close(m_handle);
    m_handle = nullptr;
    m_format = AudioCodecFormat{};
}

int32_t CAudioCodec::Open(const AudioCodecFormat* format) {
    if (format == nullptr) return -100;
    m_format = *format;
    m_handle = m_api.open(&m_format);
    return m_handle != nullptr ? 0 : -1;
}

int32_t CAudioCodec::Decode(const AudioCodecFormat* format, const uint8_t* block, int32_t length) {
    if (m_handle == nullptr || format == nullptr || block == nullptr || length <= 0) return -100;
    if (std::memcmp(format, &m_format, sizeof m_format) != 0) {
        m_api.close(m_handle);
        m_format = *format;
        m_handle = m_api.open(&m_format);
        // The handle is null now, so further Decode calls return -100 until Open succeeds.
        if (m_handle == nullptr) return -1;
    }
    return m_api.decode(m_handle, block, length);
}
