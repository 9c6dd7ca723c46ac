#pragma once
// The live view's floating dialogs of one window: the digital zoom and the
// channel information. Each is made on first use as a child of whatever
// shows the video then (the view, or the play window in full screen).
#include <cstdint>
#include <memory>

#include "common/WinTypes.h"

class CVideoPosDlg;
class CVideoZoomDlg;
class ILiveChannelDialogsView;

class CLiveChannelDialogs {
public:
    explicit CLiveChannelDialogs(ILiveChannelDialogsView& view);
    ~CLiveChannelDialogs();
    CLiveChannelDialogs(const CLiveChannelDialogs&) = delete;
    CLiveChannelDialogs& operator=(const CLiveChannelDialogs&) = delete;

    // 1 when the zoom dialog opened over the window's decoder.
    int OpenDigitalZoom(int index);
    // Flag 1 selects the window's channel in the tree, else the information dialog shows; 0 without a channel.
    int ShowChannelInfo(int index, int flag);
    // The zoom dialog's window, render window and areas while it zooms (1), else 0.
    int GetZoomState(HWND* window, int* count, HWND* render, RECT* areas);
    // The render window and first area of the zoom while it zooms.
    bool GetDigitalZoom(HWND* render, RECT* area);
    // They follow the table's visibility: the zoom only while it zooms, a closed information dialog stays closed.
    void OnTableVisibility(intptr_t value);
    // Both go (full screen's switch); the zoom is cancelled first.
    void Close();
    // Both go as they are (the view's closing: the play window stops everything itself).
    void Drop();

    CVideoZoomDlg* ZoomDialog() const { return m_zoomDlg.get(); }
    CVideoPosDlg* InfoDialog() const { return m_posDlg.get(); }

private:
    ILiveChannelDialogsView& m_view;
    std::unique_ptr<CVideoZoomDlg> m_zoomDlg;
    std::unique_ptr<CVideoPosDlg> m_posDlg;
};
