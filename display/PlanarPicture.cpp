#include "display/PlanarPicture.h"

bool CPlanarPicture::Resize(int width, int height) {
    if (width < 1 || height < 1) return false;
    m_width = width;
    m_height = height;
    m_bytes.resize(LumaBytes() + 2 * ChromaBytes());
    return true;
}
