#pragma once
// Drawing of the device's display items and the overlay text onto a picture.
#include <string>

#include "common/WinTypes.h"
#include "playctrl/shared/OverlayText.h"
#include "playctrl/tav/OsdItems.h"

class QPainter;

// The overlay font by the drawing rectangle's right edge.
OverlayFont OverlayFontForWidth(int32_t right);

// Every shown item in white at its position, then `overlay` (when not empty,
// UTF-8) centred over `rect` in orange-red.
void DrawOverlay(QPainter& painter, const RECT& rect, const OsdSlots& items, const std::string& overlay);
