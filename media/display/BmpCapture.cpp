/*
 * Turns a planar YUV or a 32-bit RGB picture into one block of bottom-up, four-byte pixels and
 * saves it behind a 54-byte bitmap header. Both public functions check their input, flip the rows
 * into a temporary vector and hand that to the shared file writer, so nothing is kept between
 * calls. Bad input and file errors both come back as -2.
 */
#include "display/BmpCapture.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
// Lowest byte first, as the bitmap format requires on any host: 54 is stored as 54, 0, 0, 0.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Headers and pixels (already bottom-up) to the file; a short write is
// continued until everything is written or a second has passed.
int WriteFile(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) {
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "wb"));
    if (!file) return -2;
    // Four-byte pixels make each row a multiple of four, so no row padding is needed. A 2x2
    // picture has 16 bytes of pixels and a file size of 70.
    const uint32_t rowLength = uint32_t(width) * 4, imageSize = rowLength * uint32_t(height);
    uint8_t headers[54] = {};
    headers[0] = 'B';
    headers[1] = 'M';
    Put32(headers + 2, imageSize + 54);
    Put32(headers + 10, 54);
    Put32(headers + 14, 40);
    Put32(headers + 18, uint32_t(width));
    // A positive height declares the rows bottom-up, which is why the callers flip them.
    Put32(headers + 22, uint32_t(height));
    Put16(headers + 26, 1);
    Put16(headers + 28, 32);
    Put32(headers + 34, imageSize);
    if (std::fwrite(headers, 1, sizeof headers, file.get()) != sizeof headers) return -2;
    const auto start = std::chrono::steady_clock::now();
    size_t written = 0;
    while (written < pixels.size()) {
        written += std::fwrite(pixels.data() + written, 1, pixels.size() - written, file.get());
        // Time is checked only after a short write, so a slow write that completes still succeeds.
        if (written < pixels.size() && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(1000))
            return -2;
    }
    return 0;
}

}  // namespace

int WriteYuvBitmap(const std::string& path, const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height,
                   int lumaStride, int chromaStride) {
    if (width < 1 || height < 1 || !y || !u || !v) return -2;
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        const uint8_t* yRow = y + size_t(row) * lumaStride;
        const uint8_t* uRow = u + size_t(row / 2) * chromaStride;
        const uint8_t* vRow = v + size_t(row / 2) * chromaStride;
        uint8_t* out = pixels.data() + size_t(height - 1 - row) * width * 4;  // first row last
        for (int x = 0; x < width; ++x) {
            // One chroma sample serves a 2x2 block; at width 5 the columns use samples 0, 0, 1, 1,
            // 2.
            const int Y = yRow[x], U = uRow[x / 2], V = vRow[x / 2];
            const int r = Clamp((11644 * Y + 15938 * V - 2221300) / 10000);
            const int b = Clamp((11644 * Y + 20238 * U - 2771300) / 10000);
            // Green is derived from the clamped blue and red, so those come first. Y 235 with U
            // and V 128 gives 255 for all three.
            const int g = Clamp((19837 * Y - 311710 - 1942 * b - 5094 * r) / 10000);
            out[4 * x] = uint8_t(b);
            out[4 * x + 1] = uint8_t(g);
            out[4 * x + 2] = uint8_t(r);
            out[4 * x + 3] = 0;
        }
    }
    return WriteFile(path, width, height, pixels);
}

int WriteRgbBitmap(const std::string& path, const uint8_t* rows, int width, int height, int stride) {
    if (width < 1 || height < 1 || !rows) return -2;
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int row = 0; row < height; ++row)
        std::memcpy(pixels.data() + size_t(height - 1 - row) * width * 4, rows + size_t(row) * stride,
                    size_t(width) * 4);
    return WriteFile(path, width, height, pixels);
}
