/*
 * Turns planar 4:2:0 pictures into 32-bit RGB images with libyuv. Convert scales the planes first
 * when the drawn size differs and colours them afterwards, so 1920x1080 drawn at 640x360 needs
 * 230,400 pixels coloured instead of 2,073,600. The scaled planes stay in m_scaled between calls,
 * so one converter must not serve two threads at once.
 */
#include "display/PictureConverter.h"

#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>

// The planes must not point into `out`, because Resize may move its buffer before they are read.
bool CPictureConverter::Scale(const uint8_t* const planes[3], const int strides[3], int width, int height, int outWidth,
                              int outHeight, CPlanarPicture& out) {
    if (width < 1 || height < 1 || !out.Resize(outWidth, outHeight)) return false;
    const int luma = out.LumaStride(), chroma = out.ChromaStride();
    if (width == outWidth && height == outHeight)
        return libyuv::I420Copy(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2], out.Y(), luma,
                                out.U(), chroma, out.V(), chroma, width, height) == 0;
    return libyuv::I420Scale(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2], width, height,
                             out.Y(), luma, out.U(), chroma, out.V(), chroma, outWidth, outHeight,
                             libyuv::kFilterBox) == 0;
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
    // An image that already fits is reused, which saves an allocation per picture.
    if (out.width() != outWidth || out.height() != outHeight || out.format() != QImage::Format_RGB32)
        out = QImage(outWidth, outHeight, QImage::Format_RGB32);
    if (out.isNull()) return false;
    if (width != outWidth || height != outHeight) {
        if (!Scale(planes, strides, width, height, outWidth, outHeight, m_scaled)) return false;
        // bits() detaches a shared QImage, so copies of the previous picture held elsewhere keep
        // their pixels.
        return ToRgb(m_scaled, out.bits(), int(out.bytesPerLine()));
    }
    // At the drawn size already: straight from the planes, no copy.
    return libyuv::I420ToARGB(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2], out.bits(),
                              int(out.bytesPerLine()), outWidth, outHeight) == 0;
}
