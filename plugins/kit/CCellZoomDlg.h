#pragma once
// The digital-zoom window of a play cell: the cell's whole picture in the
// area editor, where the operator draws a rectangle; the cell then shows only
// that rectangle, enlarged. It stays with the picture when cells swap
// (WM_PLAY_RENDER_CLOSED with the new video window) and lets go of the cell
// when the decoder drops its render window. How the cell's decoder is reached
// is the derived window's.
// User-interface thread only; the recursive mutex serialises the handlers,
// which may nest.
#include "common/WinMutex.h"
#include "common/WinTypes.h"
#include "controls/CZoomEditorDlg.h"

class CCellZoomDlg : public CZoomEditorDlg {
public:
    CCellZoomDlg(int templateId, QWidget* parent);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    // The cell's decoder now draws its `width` x `height` picture into the
    // editor, which waits for a rectangle while it has room for one.
    void StartDrawing(int width, int height);
    // The cell shows `area` of its picture; null: the whole picture.
    virtual void ZoomTo(RECT* area) = 0;
    // Whether a cell is attached (its picture is followed when cells swap).
    virtual bool HasCell() const = 0;
    // The decoder dropped the render window: the window forgets the cell and closes.
    virtual void DropCell() = 0;

    HWND m_source = nullptr;  // the cell's video window
    CWinMutex m_mutex;
};
