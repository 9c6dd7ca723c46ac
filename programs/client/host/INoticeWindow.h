#pragma once
// Where the host's notices appear: the toast message window of the tree and
// message library, reached through this seam so the host works (showing
// nothing) while no message window is wired in.
#include <string>

#include "common/WinTypes.h"

class INoticeWindow {
public:
    // Shows the toast with the title and the text in the text colour
    // (background Palette::kToastFace). User-interface thread.
    virtual void ShowNotice(const std::wstring& title, const std::wstring& text, COLORREF textColour) = 0;
    // The host is done with the toast (its window is being destroyed): lets
    // go of the window behind it. Later notices show nothing.
    virtual void Release() = 0;

protected:
    virtual ~INoticeWindow() = default;
};
