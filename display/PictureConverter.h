#pragma once
// Converts a planar 4:2:0 picture (or a part of it) to 32-bit RGB at the size
// it is drawn, in one pass per plane: libyuv's box filter brings the planes
// to the drawn size (an area average when shrinking, bilinear when growing),
// then libyuv turns them into RGB (BT.601, limited range, as swscale's
// default). Measured against swscale's bilinear scaler in
// PlayEngineBenchmark, which prints each candidate's cost.
#include <QImage>

#include <cstdint>
#include <vector>

class CPictureConverter {
public:
    // Converts width x height pixels of the planes (line sizes in strides)
    // into `out`, which is made Format_RGB32 at outWidth x outHeight when it
    // is not. False for a size below 1 or an image that cannot be made.
    bool Convert(const uint8_t* const planes[3], const int strides[3], int width, int height, int outWidth,
                 int outHeight, QImage& out);

private:
    std::vector<uint8_t> m_scaled;  // the planes at the drawn size, kept between pictures
};
