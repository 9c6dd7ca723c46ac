#pragma once
// The colours of the recorded-video tab's search panel, device tree window
// and download settings page.
#include "common/WinTypes.h"

namespace Palette {

constexpr COLORREF kSearchPanelFace = RGB(235, 237, 237);       // the search panel's background
constexpr COLORREF kDeviceTreeWindowFace = RGB(179, 179, 179);  // behind the tree window's borders
constexpr COLORREF kDeviceTreeBack = RGB(255, 255, 255);        // the tree itself
constexpr COLORREF kDownloadNoteText = RGB(255, 0, 0);          // the download page's warning note

}  // namespace Palette
