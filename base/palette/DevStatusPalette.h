#pragma once
// The colours of the device-status tab.
#include "common/WinTypes.h"

namespace DevStatusPalette {

constexpr COLORREF kDeviceListFace = RGB(107, 107, 107);  // also the mask colour of the device pictures
constexpr COLORREF kDeviceListText = RGB(255, 255, 255);
constexpr COLORREF kRegionTreeFace = RGB(233, 232, 232);
constexpr COLORREF kRegionTreeText = RGB(0, 0, 0);
constexpr COLORREF kEdgeLine = RGB(0, 0, 0);  // the lines along the view's edges and beside the tree panel
constexpr COLORREF kSummaryText = RGB(255, 255, 255);

}  // namespace DevStatusPalette
