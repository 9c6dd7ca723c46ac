/*
 * Switches a picture between its own block and planes held for somebody else. The keeper is the
 * switch: while it is set, the read accessors answer with the held pointers and strides, otherwise
 * with offsets into m_bytes.
 */
#include "display/PlanarPicture.h"

#include <libyuv/planar_functions.h>

bool CPlanarPicture::Resize(int width, int height) {
    if (width < 1 || height < 1) return false;
    m_keeper.reset();
    m_width = width;
    m_height = height;
    // Chroma sides round up: 5 x 3 takes 15 luma bytes and two planes of 3 x 2, 27 in all.
    m_bytes.resize(LumaBytes() + 2 * ChromaBytes());
    return true;
}

bool CPlanarPicture::Adopt(std::vector<uint8_t>& bytes, int width, int height) {
    // The needed size is worked out on a scratch picture, so a refusal leaves this one unchanged.
    CPlanarPicture shape;
    shape.m_width = width;
    shape.m_height = height;
    if (width < 1 || height < 1 || bytes.size() < shape.LumaBytes() + 2 * shape.ChromaBytes()) return false;
    m_keeper.reset();
    m_bytes.swap(bytes);
    m_width = width;
    m_height = height;
    return true;
}

bool CPlanarPicture::Hold(const uint8_t* const planes[3], const int strides[3], int width, int height,
                          std::shared_ptr<const void> keeper) {
    // Both chroma planes must share a stride because ChromaStride() answers for the two of them.
    if (width < 1 || height < 1 || !keeper || strides[1] != strides[2]) return false;
    for (int i = 0; i < 3; ++i) {
        m_held[i] = planes[i];
        m_heldStrides[i] = strides[i];
    }
    m_keeper = std::move(keeper);
    m_width = width;
    m_height = height;
    return true;
}

bool CPlanarPicture::CopyOf(const CPlanarPicture& other) {
    // Copying onto itself is refused before Resize, which would let go of the very planes to be
    // read.
    if (other.IsNull() || &other == this || !Resize(other.Width(), other.Height())) return false;
    return libyuv::I420Copy(other.Y(), other.LumaStride(), other.U(), other.ChromaStride(), other.V(),
                            other.ChromaStride(), WritableY(), LumaStride(), WritableU(), ChromaStride(), WritableV(),
                            ChromaStride(), m_width, m_height) == 0;
}
