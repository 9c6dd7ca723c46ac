#pragma once
// A channel's sound: one libaudtone instance, re-opened whenever the format
// (and with it the block length) changes. Used by one thread at a time (the
// channel's sound thread, see CSoundPlayer).
#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "vendor/audtone/AudTone.h"

// The three functions of the audio codec library (replaceable in tests).
struct AudioCodecApi {
    AudioCodecHandle (*open)(const AudioCodecFormat*);
    int32_t (*decode)(AudioCodecHandle, const uint8_t*, int32_t);
    void (*close)(AudioCodecHandle);
};
const AudioCodecApi& LibAudToneApi();

class CAudioCodec : public TavUnknownImpl<ITavUnknown> {
public:
    explicit CAudioCodec(const AudioCodecApi& api = LibAudToneApi()) : m_api(api) {}
    ~CAudioCodec() override;

    // 0 when an instance was opened, -1 when not, -100 for a null format.
    int32_t Open(const AudioCodecFormat* format);
    // The library's result; -100 without instance or input, -1 when a new format cannot be opened.
    int32_t Decode(const AudioCodecFormat* format, const uint8_t* block, int32_t length);
    bool IsOpen() const { return m_handle != nullptr; }

private:
    const AudioCodecApi& m_api;
    AudioCodecHandle m_handle = nullptr;
    AudioCodecFormat m_format{};
};
