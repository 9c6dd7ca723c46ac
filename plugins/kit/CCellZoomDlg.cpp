/*
 * Turns two window messages into calls on the derived zoom window and leaves the others to the
 * base dialog. A drawn area goes to ZoomTo; a closed render window either moves m_source to the
 * new video window or ends in DropCell.
 */
#include "plugins/kit/CCellZoomDlg.h"

#include <memory>

#include "common/CWinMutexLock.h"
#include "controls/CAlphaWndCluster.h"
#include "playctrl/IZevoPlayCtrl.h"

CCellZoomDlg::CCellZoomDlg(int templateId, QWidget* parent) : CZoomEditorDlg(templateId, parent) {}

void CCellZoomDlg::StartDrawing(int width, int height) {
    m_editor->SetReferenceSize(width, height);
    if (m_editor->GetAreaCount() < m_editor->GetMaxAreas()) m_editor->SetDrawingArmed(true);
}

LRESULT CCellZoomDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_AREA_CHANGED) {
        // The rectangle is ours to free (none comes with an area dropped).
        std::unique_ptr<RECT> area(wParam == 1 ? nullptr : reinterpret_cast<RECT*>(lParam));
        // With wParam 1 the null area goes on to ZoomTo and restores the whole picture; otherwise
        // a null area is refused.
        if (!area && wParam != 1) return 1;
        ZoomTo(area.get());
        return 0;
    }
    if (msg == WM_PLAY_RENDER_CLOSED) {
        CWinMutexLock lock(m_mutex);
        if (lParam != 0 && HasCell()) {
            m_source = reinterpret_cast<HWND>(lParam);  // the cells swapped: follow the picture
        } else {
            m_editor->ClearAreas();
            DropCell();
        }
        return 0;
    }
    return CZoomEditorDlg::WindowProc(msg, wParam, lParam);
}
