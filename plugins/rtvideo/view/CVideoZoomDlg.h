#pragma once
// The digital-zoom dialog (2026): shows a play window's whole picture in its
// area editor, where the operator draws a rectangle; the play window then
// shows only that rectangle, enlarged. It stays with the picture when cells
// swap (WM_PLAY_RENDER_CLOSED with the new window) and closes itself when the
// decoder drops its render window or has no picture yet.
// User-interface thread only.
#include "common/WinTypes.h"
#include "plugins/kit/CCellZoomDlg.h"

class IVideoPlayWnd;

class CVideoZoomDlg : public CCellZoomDlg {
public:
    static constexpr int kTemplateId = 2026;

    explicit CVideoZoomDlg(QWidget* parent);
    ~CVideoZoomDlg() override;

    // Zooms the window `index` of the play window (releasing any other first).
    void AttachWindow(IVideoPlayWnd* playWnd, int index);
    bool IsZooming() const { return m_source != nullptr; }
    HWND ZoomedWindow() const { return m_source; }
    void OnCancel() override;

protected:
    void ZoomTo(RECT* area) override;
    bool HasCell() const override { return m_source != nullptr; }
    void DropCell() override;

private:
    // Takes the render window back from the decoder and shows the full picture again.
    void ReleaseWindow();
    void Forget();

    IVideoPlayWnd* m_playWnd = nullptr;
};
