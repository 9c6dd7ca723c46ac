/*
 * Manages the one buffer that holds a picture's luma plane and both chroma planes.
 */
#include "display/PlanarPicture.h"

bool CPlanarPicture::Resize(int width, int height) {
    if (width < 1 || height < 1) return false;
    m_width = width;
    m_height = height;
    m_bytes.resize(LumaBytes() + 2 * ChromaBytes());
    return true;
}

// Swaps a large enough buffer in without copying and hands the caller the former bytes; on false
// both stay unchanged.
bool CPlanarPicture::Adopt(std::vector<uint8_t>& bytes, int width, int height) {
    CPlanarPicture shape;
    shape.m_width = width;
    shape.m_height = height;
    if (width < 1 || height < 1 || bytes.size() < shape.LumaBytes() + 2 * shape.ChromaBytes()) return false;
    m_bytes.swap(bytes);
    m_width = width;
    m_height = height;
    return true;
}
