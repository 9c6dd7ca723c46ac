#pragma once
// What the organisation panel needs of the live view that owns it. The live
// view implements it; the panel keeps the pointer for its whole life, so the
// view outlives the panel.
//
// Every operation is called on the user-interface thread: the panel's play
// and batch threads post their calls there.
#include <string>

#include "common/WinTypes.h"
#include "playctrl/IZevoPlayCtrl.h"

class CLocalBrowseStrategy;
class CToolTipCtrl;
class IVideoPlayWnd;

class IOrganPanelOwner {
public:
    // The view's play window; null until the view has made it.
    virtual IVideoPlayWnd* GetPlayWnd() = 0;
    // The window the view treats as selected (its PTZ and picture dialogs follow it); -1 for none.
    virtual int GetViewSelectedWindow() = 0;
    // Closes the view's PTZ and picture-parameter dialogs when they are open.
    virtual void CloseChannelDialogs() = 0;
    // Closes the view's picture-parameter dialog when it is open (a sheet
    // about to edit a channel's picture would leave its values stale).
    virtual void ClosePictureDialog() = 0;

    // The view's skinned message box; returns the button chosen (IDOK, ...).
    virtual int ShowMessageBox(UINT style, HWND parent, const std::wstring& text, const std::wstring& caption) = 0;
    // The view's notice pop-up (the toast at the screen's corner).
    virtual void ShowNotice(const std::wstring& title, const std::wstring& text) = 0;
    // The client table's tooltip control, or null.
    virtual CToolTipCtrl* GetToolTip() = 0;

    // Play settings in force: realtime/stream_protocol, realtime/audio_filter,
    // culogin/cmsVerType.
    virtual int GetTransport() = 0;
    virtual int GetMuteFlag() = 0;
    virtual int GetCmsVersionType() = 0;
    // The decoder event callback and its user value handed with every play.
    virtual ZPlayCtrlEventProc GetDecoderCallback() = 0;
    virtual void* GetDecoderUser() = 0;

    // The digital-zoom view of the selected window, when one is open: its
    // window and the first non-empty zoom rectangle. False when none is open.
    virtual bool GetDigitalZoom(HWND* zoomWindow, RECT* zoomSource) = 0;

    // The view's live-browse file (it owns it); null when it has none.
    virtual CLocalBrowseStrategy* GetBrowseStrategy() = 0;

protected:
    ~IOrganPanelOwner() = default;
};
