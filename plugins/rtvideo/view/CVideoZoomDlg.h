#pragma once
// The digital-zoom dialog (2026): shows a play window's whole picture in its
// area editor, where the operator draws a rectangle; the play window then
// shows only that rectangle, enlarged. It stays with the picture when cells
// swap (WM_PLAY_RENDER_CLOSED with the new window) and closes itself when the
// decoder drops its render window or has no picture yet.
// User-interface thread only; the recursive mutex serialises its handlers,
// which may nest.
#include "common/WinMutex.h"
#include "common/WinTypes.h"
#include "controls/CZoomEditorDlg.h"

class IVideoPlayWnd;

class CVideoZoomDlg : public CZoomEditorDlg {
public:
    static constexpr int kTemplateId = 2026;

    explicit CVideoZoomDlg(QWidget* parent);
    ~CVideoZoomDlg() override;

    // Zooms the window `index` of the play window (releasing any other first).
    void AttachWindow(IVideoPlayWnd* playWnd, int index);
    bool IsZooming() const { return m_video != nullptr; }
    HWND ZoomedWindow() const { return m_video; }
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // Takes the render window back from the decoder and shows the full picture again.
    void ReleaseWindow();
    void Forget();
    void ZoomTo(const RECT* source);

    IVideoPlayWnd* m_playWnd = nullptr;
    HWND m_video = nullptr;
    CWinMutex m_mutex;
};
