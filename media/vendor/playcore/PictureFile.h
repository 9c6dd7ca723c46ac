#pragma once
// Pictures as files: a decoded picture encoded as BMP or JPEG (the JPEG
// quality 1-100, or -1 for the encoder's default).
#include <cstdint>
#include <vector>

#include "vendor/playcore/VideoPicture.h"

std::vector<uint8_t> EncodeBmp(const VideoPicture& picture);
std::vector<uint8_t> EncodeJpeg(const VideoPicture& picture, int quality = -1);
