#pragma once
// A 4:2:0 picture: in one block of its own (Y, then U, then V, lines without
// padding), or held: planes that belong to somebody else (the decoder's, with
// line sizes of their own), kept readable by a keeper while held. What a card
// hands its window to be converted to RGB when painted.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CPlanarPicture {
public:
    // Makes room for a picture of that size in the picture's own block (the
    // bytes are kept between pictures; held planes are let go); false below 1.
    bool Resize(int width, int height);
    // Takes `bytes`, a picture of that size in the block layout, giving the
    // picture's own block back in it; false (nothing taken) when too short.
    bool Adopt(std::vector<uint8_t>& bytes, int width, int height);
    // Refers to planes it does not own, read-only, until the picture is
    // resized, adopts or holds others; `keeper` keeps them readable meanwhile.
    // False (nothing held) below 1, without a keeper or with chroma planes of
    // different line sizes.
    bool Hold(const uint8_t* const planes[3], const int strides[3], int width, int height,
              std::shared_ptr<const void> keeper);
    // Makes this picture a copy of `other` in its own block; false when `other` is null.
    bool CopyOf(const CPlanarPicture& other);
    bool IsNull() const { return m_width < 1 || m_height < 1; }
    bool IsHeld() const { return m_keeper != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int LumaStride() const { return IsHeld() ? m_heldStrides[0] : m_width; }
    int ChromaStride() const { return IsHeld() ? m_heldStrides[1] : OwnChromaStride(); }
    const uint8_t* Y() const { return IsHeld() ? m_held[0] : m_bytes.data(); }
    const uint8_t* U() const { return IsHeld() ? m_held[1] : m_bytes.data() + LumaBytes(); }
    const uint8_t* V() const { return IsHeld() ? m_held[2] : m_bytes.data() + LumaBytes() + ChromaBytes(); }
    // The picture's own block, to write into after Resize (never held planes).
    uint8_t* WritableY() { return m_bytes.data(); }
    uint8_t* WritableU() { return WritableY() + LumaBytes(); }
    uint8_t* WritableV() { return WritableU() + ChromaBytes(); }

private:
    int OwnChromaStride() const { return (m_width + 1) / 2; }
    size_t LumaBytes() const { return size_t(m_width) * m_height; }
    size_t ChromaBytes() const { return size_t(OwnChromaStride()) * ((m_height + 1) / 2); }

    std::vector<uint8_t> m_bytes;
    int m_width = 0;
    int m_height = 0;
    const uint8_t* m_held[3] = {};
    int m_heldStrides[3] = {};
    std::shared_ptr<const void> m_keeper;
};
