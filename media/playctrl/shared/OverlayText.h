#pragma once
// What every adapter's overlay text shares: the font size record and the
// character set of the device's texts.
#include <cstddef>

class QString;

struct OverlayFont {
    int height;
    int weight;  // Windows weight, 100-900
};

// The device's item texts are narrow GBK.
QString NarrowText(const char* text, size_t length);
