#pragma once
// One decoded picture in planar 4:2:0 with packed rows: Y (width x height),
// then U and V (each (width / 2) x (height / 2), rounded up).
#include <cstddef>
#include <cstdint>
#include <vector>

struct VideoPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> planes;

    bool Empty() const { return width <= 0 || height <= 0 || planes.empty(); }
    int32_t ChromaWidth() const { return (width + 1) / 2; }
    int32_t ChromaHeight() const { return (height + 1) / 2; }
    const uint8_t* Y() const { return planes.data(); }
    const uint8_t* U() const { return Y() + size_t(width) * size_t(height); }
    const uint8_t* V() const { return U() + size_t(ChromaWidth()) * size_t(ChromaHeight()); }
};
