#pragma once
// Converts a planar 4:2:0 picture (or a part of it) to 32-bit RGB at the size
// it is drawn: libyuv's box filter brings the planes to the drawn size (an
// area average when shrinking, bilinear when growing; see CPlanarScaler),
// then libyuv turns them into RGB (BT.601, limited range, as swscale's
// default). Measured against swscale's bilinear scaler in
// PlayEngineBenchmark, which prints each candidate's cost.
//
// The two steps also serve apart: a card brings the planes to the drawn size
// (Scale) and the window converts them to RGB straight into what it paints
// (ToRgb), so the RGB picture is written once, where it is shown.
#include "display/PlanarPicture.h"
#include "display/PlanarScaler.h"

#include <QImage>

#include <cstdint>

class CPictureConverter {
public:
    // Converts width x height pixels of the planes (line sizes in strides)
    // into `out`, which is made Format_RGB32 at outWidth x outHeight when it
    // is not. False for a size below 1 or an image that cannot be made.
    bool Convert(const uint8_t* const planes[3], const int strides[3], int width, int height, int outWidth,
                 int outHeight, QImage& out);

    // Brings width x height pixels of the planes to outWidth x outHeight in
    // `out` (a plain copy at the same size). False for a size below 1.
    bool Scale(const uint8_t* const planes[3], const int strides[3], int width, int height, int outWidth, int outHeight,
               CPlanarPicture& out);
    // Writes the picture as 32-bit RGB (B, G, R, 255 in memory: Qt's RGB32 and
    // ARGB32 alike) into `rgb`, lines `stride` bytes apart.
    static bool ToRgb(const CPlanarPicture& picture, uint8_t* rgb, int stride);

private:
    CPlanarScaler m_scaler;
    CPlanarPicture m_scaled;  // the planes at the drawn size, kept between pictures
};
