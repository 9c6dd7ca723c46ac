/*
 * Looks up the zoom window's parent when the call runs on the user-interface thread and skips it
 * when either is gone; a `send` from another thread is posted without waiting.
 */
#include "playctrl/shared/ZoomParent.h"

#include <QWidget>

#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playctrl/IZevoPlayCtrl.h"

void TellZoomParent(HWND zoomWindow, LPARAM lParam, bool send) {
    auto tell = [zoomWindow, lParam] {
        QWidget* zoom = WidgetFromHandle(zoomWindow);
        if (zoom == nullptr || zoom->parentWidget() == nullptr) return;
        SendMessage(WindowHandle(zoom->parentWidget()), WM_PLAY_RENDER_CLOSED, 0, lParam);
    };
    if (send && IsUiThread()) {
        tell();
    } else {
        PostToUiThread(tell);
    }
}
