/*
 * Turns 4:2:0 planes into 32-bit RGB in up to two steps: scaling into a planar picture, then
 * colour conversion. Convert chains the two through m_scaled and skips the first when the size
 * already fits. Scale and Convert share the scaler's working picture, so one converter serves one
 * thread at a time, while ToRgb is static and touches no converter state.
 */
#include "display/PictureConverter.h"

#include <libyuv/convert_argb.h>

bool CPictureConverter::Scale(const uint8_t* const planes[3], const int strides[3], int width, int height, int outWidth,
                              int outHeight, CPlanarPicture& out) {
    if (!out.Resize(outWidth, outHeight)) return false;
    // The pointers are taken after Resize because it may move the block, and because it drops held
    // planes, which makes the strides below those of the own block.
    uint8_t* const outPlanes[3] = {out.WritableY(), out.WritableU(), out.WritableV()};
    const int outStrides[3] = {out.LumaStride(), out.ChromaStride(), out.ChromaStride()};
    return m_scaler.Scale(planes, strides, width, height, outPlanes, outStrides, outWidth, outHeight);
}

bool CPictureConverter::ToRgb(const CPlanarPicture& picture, uint8_t* rgb, int stride) {
    if (picture.IsNull() || rgb == nullptr) return false;
    // libyuv's ARGB is B, G, R, A in memory: Qt's RGB32 on this little-endian machine.
    return libyuv::I420ToARGB(picture.Y(), picture.LumaStride(), picture.U(), picture.ChromaStride(), picture.V(),
                              picture.ChromaStride(), rgb, stride, picture.Width(), picture.Height()) == 0;
}

bool CPictureConverter::Convert(const uint8_t* const planes[3], const int strides[3], int width, int height,
                                int outWidth, int outHeight, QImage& out) {
    if (width < 1 || height < 1 || outWidth < 1 || outHeight < 1) return false;
    // An image that already fits keeps its buffer from picture to picture.
    if (out.width() != outWidth || out.height() != outHeight || out.format() != QImage::Format_RGB32)
        out = QImage(outWidth, outHeight, QImage::Format_RGB32);
    if (out.isNull()) return false;
    if (width != outWidth || height != outHeight) {
        if (!Scale(planes, strides, width, height, outWidth, outHeight, m_scaled)) return false;
        // bits() detaches a shared image first, so another QImage sharing the pixels keeps the old
        // picture.
        return ToRgb(m_scaled, out.bits(), int(out.bytesPerLine()));
    }
    // At the drawn size already: straight from the planes, no copy.
    return libyuv::I420ToARGB(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2], out.bits(),
                              int(out.bytesPerLine()), outWidth, outHeight) == 0;
}
