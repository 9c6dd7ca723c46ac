#pragma once
// The G.722 sub-band ADPCM encoder at 48 kbit/s, with the talk packing: each
// input pair gives the code word (lower-band code & 0x3C) | higher-band code,
// and four words go least significant bit first into three bytes. Each talk
// keeps an encoder of its own, so two talks never disturb each other's
// prediction.
#include <cstddef>
#include <cstdint>

class CG722Encoder {
public:
    CG722Encoder();
    // Back to the Recommendation's reset values.
    void Reset();

    // Encodes the whole 16-byte groups of `bytes` bytes of 16-bit little-endian
    // PCM; returns the output length, bytes * 3 / 16.
    size_t Encode(const uint8_t* pcm, size_t bytes, uint8_t* out);
    // One code word for an input pair.
    uint8_t EncodePair(int16_t first, int16_t second);

private:
    struct Band {
        int s, sp, sz;
        int r[3], a[3], ap[3], p[3], d[7], b[7], bp[7];
        int nb, det;
    };
    static void AdaptScale(Band& band, int increment, int limit, int shift);
    static void Adapt(Band& band, int d);

    int m_x[24];
    Band m_band[2];
};
