#pragma once
// A 4:2:0 picture in one block of its own: Y, then U, then V, lines without
// padding. What a card hands its window to be converted to RGB when painted.
#include <cstddef>
#include <cstdint>
#include <vector>

class CPlanarPicture {
public:
    // Makes room for a picture of that size (the bytes are kept between pictures); false below 1.
    bool Resize(int width, int height);
    // Takes `bytes`, a picture of that size in this layout, giving the
    // picture's own block back in it; false (nothing taken) when too short.
    bool Adopt(std::vector<uint8_t>& bytes, int width, int height);
    bool IsNull() const { return m_width < 1 || m_height < 1; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int LumaStride() const { return m_width; }
    int ChromaStride() const { return (m_width + 1) / 2; }
    uint8_t* Y() { return m_bytes.data(); }
    uint8_t* U() { return Y() + LumaBytes(); }
    uint8_t* V() { return U() + ChromaBytes(); }
    const uint8_t* Y() const { return m_bytes.data(); }
    const uint8_t* U() const { return Y() + LumaBytes(); }
    const uint8_t* V() const { return U() + ChromaBytes(); }

private:
    size_t LumaBytes() const { return size_t(m_width) * m_height; }
    size_t ChromaBytes() const { return size_t(ChromaStride()) * ((m_height + 1) / 2); }

    std::vector<uint8_t> m_bytes;
    int m_width = 0;
    int m_height = 0;
};
