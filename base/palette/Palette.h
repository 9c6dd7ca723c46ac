#pragma once
// The colours of the system's windows, by role. Drawing code names a role,
// never a literal colour (pixel art drawn from its own table, such as the
// radio button's circle and the check box's hover look, is the exception).
//
// Where the system's look fixes a colour, the role holds it as it is. The
// roles it leaves open are chosen so that text keeps a contrast ratio of at
// least 4.5:1 on the grounds it is drawn on (PaletteTest checks them).
#include "common/WinTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Palette {

// Window faces and the text on them.
constexpr COLORREF kWindowFace = RGB(235, 236, 237);
constexpr COLORREF kWindowText = RGB(0, 0, 0);
constexpr COLORREF kButtonFace = RGB(212, 208, 200);   // a radio button's ground until its owner sets one
constexpr COLORREF kFrameLine = RGB(144, 144, 144);    // frames around the sheets' pages and page lists
constexpr COLORREF kTrackFace = RGB(130, 130, 130);    // the skinned scroll bar's ground
constexpr COLORREF kClusterFace = RGB(188, 188, 188);  // the ground under the alpha windows of a cluster
constexpr COLORREF kCheckMark = RGB(0, 160, 0);

// Captions and titles.
constexpr COLORREF kCaptionText = RGB(230, 230, 230);         // skinned dialogs, on their title picture
constexpr COLORREF kMessageCaptionText = RGB(255, 255, 255);  // the message box, on its picture
constexpr COLORREF kTitleText = RGB(200, 200, 200);           // sheet captions and page titles, over...
constexpr COLORREF kTitleShadow = RGB(100, 100, 100);         // ...their shadow
constexpr COLORREF kPageTitle = RGB(92, 132, 255);            // the page title bar without its picture
constexpr COLORREF kImageButtonText = RGB(255, 255, 255);     // on the image buttons' pictures

// The sheets' page list.
constexpr COLORREF kPageListFace = RGB(255, 255, 255);
constexpr COLORREF kPageListText = RGB(0, 0, 0);
constexpr COLORREF kSelection = RGB(107, 162, 8);  // the page shown
constexpr COLORREF kSelectionText = RGB(255, 255, 255);
constexpr COLORREF kPageListDefaultSelection = RGB(0, 132, 255);
constexpr COLORREF kPageListSeparator = RGB(46, 46, 46);

// Report lists and their header.
constexpr COLORREF kListFace = RGB(255, 255, 255);
constexpr COLORREF kListText = RGB(0, 0, 0);
constexpr COLORREF kListSelection = RGB(115, 123, 165);
constexpr COLORREF kListSelectionText = RGB(229, 229, 229);
constexpr COLORREF kListGridLine = RGB(220, 220, 220);
constexpr COLORREF kListCheckFrame = RGB(51, 153, 255);
constexpr COLORREF kHeaderFace = RGB(224, 225, 227);
constexpr COLORREF kHeaderLine = RGB(209, 210, 212);
constexpr COLORREF kHeaderText = RGB(0, 0, 0);

// Menus.
constexpr COLORREF kMenuFace = kWindowFace;
constexpr COLORREF kMenuStrip = RGB(33, 32, 32);
constexpr COLORREF kMenuText = RGB(0, 0, 0);
constexpr COLORREF kMenuSelection = RGB(74, 126, 0);
constexpr COLORREF kMenuSelectionText = RGB(255, 0, 0);
constexpr COLORREF kMenuSeparator = RGB(170, 170, 170);
constexpr COLORREF kMenuGrayedText = RGB(128, 128, 128);    // over...
constexpr COLORREF kMenuGrayedShadow = RGB(255, 255, 255);  // ...its engraved copy
constexpr COLORREF kMenuCheckFace = RGB(186, 186, 186);
constexpr COLORREF kMenuCheckEdgeLight = RGB(0, 100, 190);
constexpr COLORREF kMenuCheckEdgeDark = RGB(0, 180, 200);

// The tree windows (organisation and favourites) until their owner sets a ground.
constexpr COLORREF kTreeFace = RGB(233, 232, 232);

// Alpha windows.
constexpr COLORREF kAlphaFrame = RGB(0, 255, 0);
constexpr COLORREF kAlphaSelectedFrame = RGB(255, 0, 0);

// States shown as text (online, alarm, ...). Chosen: each keeps 4.5:1 on the
// window face and on the list face.
constexpr COLORREF kStatusGood = RGB(0, 110, 0);
constexpr COLORREF kStatusWarning = RGB(150, 80, 0);
constexpr COLORREF kStatusError = RGB(190, 0, 0);
constexpr COLORREF kStatusInactive = RGB(100, 100, 100);

// The play windows' cells (the play layout's defaults until its owner sets others).
constexpr COLORREF kCellFrame = RGB(255, 255, 255);
constexpr COLORREF kCellSelection = RGB(255, 0, 0);
constexpr COLORREF kCellVideoBack = RGB(0, 0, 0);
constexpr COLORREF kCellPromptText = RGB(255, 255, 255);
constexpr COLORREF kCellToolStrip = RGB(0, 0, 0);
constexpr COLORREF kCellStatusStrip = RGB(58, 110, 165);
constexpr COLORREF kCellStatusText = RGB(255, 255, 255);
constexpr COLORREF kCellCaptionText = RGB(0, 0, 0);
constexpr COLORREF kCellDragFlash = RGB(0, 255, 0);
// Around a picture the video surface shows, and in place of a missing one.
constexpr COLORREF kPictureBands = RGB(0, 0, 0);
// What the decoder draws over a picture: display items and the overlay text.
constexpr COLORREF kOsdItemText = RGB(255, 255, 255);
constexpr COLORREF kOverlayText = RGB(255, 100, 50);

// The live view's cells and ground.
constexpr COLORREF kLiveVideoBack = RGB(179, 179, 179);
constexpr COLORREF kLiveSelection = RGB(255, 0, 0);
constexpr COLORREF kLivePromptText = RGB(255, 0, 0);
constexpr COLORREF kLiveCaptionText = RGB(255, 255, 255);
constexpr COLORREF kLiveViewFace = RGB(235, 237, 237);
constexpr COLORREF kOrganButtonStrip = RGB(100, 100, 100);
// The dark edge lines and the splitter strip of the live and playback views.
constexpr COLORREF kViewEdge = RGB(0, 0, 0);

// Toasts (the message window) and the notices they show.
constexpr COLORREF kToastFace = RGB(160, 160, 160);
constexpr COLORREF kToastTitle = RGB(0, 0, 0);
constexpr COLORREF kToastText = RGB(0, 0, 0);
constexpr COLORREF kToastLink = RGB(0, 0, 255);
constexpr COLORREF kNoticeText = RGB(0, 0, 0);
constexpr COLORREF kNoticeAlarmText = RGB(255, 0, 0);

// The client shell: main frame, login dialog, host view.
constexpr COLORREF kFrameCaptionText = RGB(255, 255, 255);
constexpr COLORREF kLoginFace = RGB(36, 56, 90);
constexpr COLORREF kLoginLabel = RGB(91, 173, 4);
constexpr COLORREF kLoginButtonText = RGB(255, 255, 255);
constexpr COLORREF kLoginExitText = RGB(0, 0, 0);
constexpr COLORREF kLoginFootText = RGB(255, 255, 255);
constexpr COLORREF kHostFace = RGB(88, 88, 88);
constexpr COLORREF kHostText = RGB(240, 240, 240);
constexpr COLORREF kHostTabText = RGB(255, 255, 255);
constexpr COLORREF kResourceLogoText = RGB(110, 220, 11);

// The arming-schedule bars: hour strip and free cells, armed cells, the day's name.
constexpr COLORREF kScheduleLine = RGB(0, 0, 0);
constexpr COLORREF kScheduleArmed = RGB(255, 0, 0);
constexpr COLORREF kScheduleLabel = RGB(0, 0, 250);

}  // namespace Palette

// The contrast ratio of two colours as WCAG 2 defines it: from 1 (the same
// luminance) to 21 (black on white).
inline double ContrastRatio(COLORREF first, COLORREF second) {
    // One sRGB channel made linear.
    const auto linear = [](uint8_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto luminance = [&](COLORREF colour) {
        return 0.2126 * linear(GetRValue(colour)) + 0.7152 * linear(GetGValue(colour)) +
               0.0722 * linear(GetBValue(colour));
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
