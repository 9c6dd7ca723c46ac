/*
 * Turns a decoded picture into the bytes of an image file: swscale converts the 4:2:0 planes into
 * a 32-bit QImage, and Qt's image writer encodes that into memory. BMP and JPEG share this path
 * and differ only in format name and quality. An empty picture, or a failure to set up the image,
 * the scaler or the encoder, gives an empty vector.
 */
#include "vendor/playcore/PictureFile.h"

#include <QBuffer>
#include <QImage>

#include "decode/FFmpegOwners.h"

namespace {
QImage ToImage(const VideoPicture& picture) {
    if (picture.Empty()) return {};
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    // Source and target sizes are equal, so only the pixel format changes. BGRA byte order is how
    // Format_RGB32 lies in memory on a little-endian machine.
    SwsContextPtr scaler(sws_getContext(picture.width, picture.height, AV_PIX_FMT_YUV420P, picture.width,
                                        picture.height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) return {};
    const uint8_t* planes[4] = {picture.Y(), picture.U(), picture.V(), nullptr};
    // The rows are packed, so strides equal plane widths: a picture 175 wide has strides 175, 88
    // and 88.
    int strides[4] = {picture.width, picture.ChromaWidth(), picture.ChromaWidth(), 0};
    uint8_t* rows[4] = {image.bits(), nullptr, nullptr, nullptr};
    int rowStrides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler.get(), planes, strides, 0, picture.height, rows, rowStrides);
    return image;
}

std::vector<uint8_t> Encode(const VideoPicture& picture, const char* format, int quality) {
    QImage image = ToImage(picture);
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format, quality)) return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
}  // namespace

std::vector<uint8_t> EncodeBmp(const VideoPicture& picture) { return Encode(picture, "BMP", -1); }

std::vector<uint8_t> EncodeJpeg(const VideoPicture& picture, int quality) { return Encode(picture, "JPG", quality); }
