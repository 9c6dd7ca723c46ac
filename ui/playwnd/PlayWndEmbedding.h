#pragma once
// Puts a play window into its owner's window, the same way for every owner:
// created as the owner's child under the given control id, its notices sent
// to the owner as WM_PLAYWND_NOTICE. The tool strip, the colours and the
// layout stay the owner's to choose.
#include <QWidget>
#include <functional>

#include "platform/ui/WindowHandle.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/ZPlayWndNotice.h"

// The play window's widget; null when the window could not be created, and
// the owner then keeps no play window.
inline QWidget* EmbedPlayWnd(IVideoPlayWnd& playWnd, QWidget* owner, UINT controlId) {
    const RECT empty{0, 0, 0, 0};
    if (playWnd.Create(WindowHandle(owner), &empty, controlId) != 0) return nullptr;
    playWnd.SetNotifyWnd(WindowHandle(owner));
    playWnd.SetNotifyMsg(WM_PLAYWND_NOTICE);
    return playWnd.GetWnd();
}

// What an owner chooses of its play window's look; the status strip is off and
// the group frame unframed for every owner.
struct PlayWndLook {
    BOOL toolStrip = FALSE;
    COLORREF videoBack = 0;
    COLORREF promptText = 0;
};

struct EmbeddedPlayWnd {
    IVideoPlayWnd* playWnd = nullptr;
    QWidget* widget = nullptr;
};

// Makes the owner's play window with `make` (which may give none), embeds it
// and gives it `look`; both null when there is none or it could not be embedded.
inline EmbeddedPlayWnd MakeEmbeddedPlayWnd(const std::function<IVideoPlayWnd*()>& make, QWidget* owner, UINT controlId,
                                           const PlayWndLook& look) {
    IVideoPlayWnd* playWnd = make ? make() : nullptr;
    QWidget* widget = playWnd ? EmbedPlayWnd(*playWnd, owner, controlId) : nullptr;
    if (!widget) return {};
    playWnd->ShowStatusStrip(FALSE);
    playWnd->ShowToolStrip(look.toolStrip);
    playWnd->SetGroupFrameColor(0);
    playWnd->SetVideoBackColor(look.videoBack);
    playWnd->SetPromptTextColor(look.promptText);
    return {playWnd, widget};
}
