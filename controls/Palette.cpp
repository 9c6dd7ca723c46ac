/*
 * Computes the WCAG contrast ratio of two colours from their linearised channels: white on black
 * gives (1 + 0.05) / (0 + 0.05) = 21, equal colours give 1.
 */
#include "controls/Palette.h"

#include <algorithm>
#include <cmath>

namespace {

// One sRGB channel made linear.
double Linear(uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(COLORREF colour) {
    return 0.2126 * Linear(GetRValue(colour)) + 0.7152 * Linear(GetGValue(colour)) + 0.0722 * Linear(GetBValue(colour));
}

}  // namespace

double ContrastRatio(COLORREF first, COLORREF second) {
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    // The lighter colour goes on top, so argument order does not matter.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
