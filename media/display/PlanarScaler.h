#pragma once
// Brings a planar 4:2:0 picture to another size: an area average when
// shrinking, bilinear when growing or shrinking by less than half (libyuv).
//
// libyuv's area average is fast only for exact halves and quarters; any other
// ratio (a cell of 478 x 268 for a 1920 x 1080 picture: borders take a few
// pixels) costs several times more. So a picture shrunk by more than half is
// first averaged down by the largest exact quarter or half that stays at
// least as large as the target, and only that small copy goes the rest of
// the way (bilinear, a step of less than half, or an area average).
#include "display/PlanarPicture.h"

#include <cstdint>

class CPlanarScaler {
public:
    // Writes width x height pixels of the planes (line sizes in strides) at
    // outWidth x outHeight into `out` (line sizes in outStrides); a plain
    // copy at the same size. False for a size below 1.
    bool Scale(const uint8_t* const planes[3], const int strides[3], int width, int height, uint8_t* const out[3],
               const int outStrides[3], int outWidth, int outHeight);

private:
    CPlanarPicture m_reduced;  // the exact quarter or half, kept between pictures
};
