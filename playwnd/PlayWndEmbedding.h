#pragma once
// Puts a play window into its owner's window, the same way for every owner:
// created as the owner's child under the given control id, its notices sent
// to the owner as WM_PLAYWND_NOTICE. Strips, colours and layout stay the
// owner's to choose.
#include <QWidget>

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
