#include "display/PictureConverter.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

bool CPictureConverter::Convert(const uint8_t* const planes[3], const int strides[3], int width, int height,
                                int outWidth, int outHeight, QImage& out) {
    if (width < 1 || height < 1 || outWidth < 1 || outHeight < 1) return false;
    if (out.width() != outWidth || out.height() != outHeight || out.format() != QImage::Format_RGB32)
        out = QImage(outWidth, outHeight, QImage::Format_RGB32);
    if (out.isNull()) return false;
    const uint8_t* y = planes[0];
    const uint8_t* u = planes[1];
    const uint8_t* v = planes[2];
    int yStride = strides[0], uStride = strides[1], vStride = strides[2];
    if (width != outWidth || height != outHeight) {
        const int chromaWidth = (outWidth + 1) / 2, chromaHeight = (outHeight + 1) / 2;
        const size_t lumaBytes = size_t(outWidth) * outHeight, chromaBytes = size_t(chromaWidth) * chromaHeight;
        m_scaled.resize(lumaBytes + 2 * chromaBytes);
        uint8_t* scaledY = m_scaled.data();
        uint8_t* scaledU = scaledY + lumaBytes;
        uint8_t* scaledV = scaledU + chromaBytes;
        if (libyuv::I420Scale(y, yStride, u, uStride, v, vStride, width, height, scaledY, outWidth, scaledU,
                              chromaWidth, scaledV, chromaWidth, outWidth, outHeight, libyuv::kFilterBox) != 0)
            return false;
        y = scaledY;
        u = scaledU;
        v = scaledV;
        yStride = outWidth;
        uStride = vStride = chromaWidth;
    }
    // libyuv's ARGB is B, G, R, A in memory: Qt's RGB32 on this little-endian machine.
    return libyuv::I420ToARGB(y, yStride, u, uStride, v, vStride, out.bits(), int(out.bytesPerLine()), outWidth,
                              outHeight) == 0;
}
