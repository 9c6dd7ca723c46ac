#pragma once
// The split-layout window's public face: cells in a grid or a special layout,
// a hidden pool of spare cells, selection, zoom, per-window tool strips,
// sliders and texts. Every owner reaches it through IVideoPlayWnd, whose first
// 64 slots are these, in this order: never reorder them.
//
// Window index: the windows numbered cell by cell in layout order, a split
// cell counting its sub-windows. "(W+P)" below: an index past the layout names
// pooled cell (index - active cells). "cell": an index into the active cells.
// Pictures: a QImage given by value becomes the window's own (implicitly
// shared); one given by pointer stays the caller's, who keeps it alive.
// Texts are UTF-8. All calls on the user-interface thread.
#include <string>

#include "common/WinTypes.h"

class QImage;
class QWidget;

constexpr int kWndExtraSize = 37;  // the caller's per-cell record

class ISeparateWnd {
public:
    virtual int Create(HWND parent, const RECT* rect, UINT id) = 0;  // 0, or -1 when not created
    virtual QWidget* GetWnd() = 0;
    virtual HWND SetNotifyWnd(HWND window) = 0;  // returns the previous one; none = the parent
    virtual void SetNotifyMsg(UINT msg) = 0;
    virtual int SetSplit(int rows, int cols, BOOL notify) = 0;  // 0, or -1 while a relayout runs
    virtual int SetSpecialSplit(int type, BOOL notify) = 0;     // type 1, 2, 3: 6, 8, 13 cells
    virtual int GetWindowCount(BOOL withPool) = 0;              // cells (not sub-windows)
    virtual void SplitCell(int cell, int rows, int cols) = 0;
    virtual int GetSubWindowCount(int cell) = 0;
    virtual BOOL IsCellSplit(int cell) = 0;
    virtual int GetTotalWindowCount() = 0;
    virtual int ToWindowIndex(int cell, int sub) = 0;
    virtual void FromWindowIndex(int index, int* cell, int* sub) = 0;
    virtual int GetSelectedWindow() = 0;
    virtual void SelectWindow(int index) = 0;
    virtual int HitTest(const POINT* screen) = 0;
    virtual HWND GetVideoHwnd(int index) = 0;  // (W+P)
    virtual void SetWndUserValue(int index, int value) = 0;
    virtual int GetWndUserValue(int index) = 0;
    virtual void ShowToolStrip(BOOL show) = 0;
    virtual BOOL IsToolStripShown() = 0;
    virtual void AddToolButton(UINT commandCode, UINT tipCode, int x, int y, const QImage& normal, const QImage* hot,
                               int align) = 0;
    // image null restores the normal pictures.
    virtual void SetWndToolButtonState(int index, UINT commandCode, const QImage* image, BOOL alternateHot) = 0;
    virtual void SetToolStripSlider(UINT releaseCode, UINT tipCode, int rightOffset, int topOffset,
                                    const QImage& background, const QImage& thumb, const QImage* thumbHot,
                                    const QImage* fill) = 0;
    // The name assistive tools read for every cell's slider thumb.
    virtual void SetSliderName(const wchar_t* name) = 0;
    virtual void SetSliderMargin(int pixels) = 0;
    virtual void SetSliderOption(int pixels) = 0;
    virtual void SetWndSliderRange(int index, int min, int max) = 0;  // (W+P), likewise the slider calls below
    virtual void GetWndSliderRange(int index, int* min, int* max) = 0;
    virtual void SetWndSliderPos(int index, int pos) = 0;
    virtual int GetWndSliderPos(int index) = 0;  // -1 without a slider
    virtual int SetWndSliderStep(int index, int step) = 0;
    virtual BOOL IsWndSliderDragging(int index) = 0;
    virtual void SetWndSliderLimit(int index, int limit) = 0;
    virtual void ShowStatusStrip(BOOL show) = 0;
    virtual BOOL IsStatusStripShown() = 0;
    virtual void SetWndStatusText(int index, const char* text) = 0;  // (W+P); null clears
    virtual void SetWndPromptText(int index, const char* text) = 0;  // (W+P); null clears
    virtual void SetAspectRatio(int w, int h) = 0;                   // 0 in either: fill
    virtual void GetAspectRatio(int* w, int* h) = 0;
    virtual void SetGroupFrameColor(COLORREF colour) = 0;
    virtual void SetSelectFrameColor(COLORREF colour) = 0;
    virtual void SetVideoBackColor(COLORREF colour) = 0;
    virtual void SetPromptTextColor(COLORREF colour) = 0;
    virtual void SetToolStripColor(COLORREF colour) = 0;
    virtual void SetStatusStripColor(COLORREF colour) = 0;
    virtual void SetStatusTextColor(COLORREF colour) = 0;
    virtual void SetCaptionTextColor(COLORREF colour) = 0;
    virtual void SetToolStripImage(const QImage* image) = 0;      // the caller's picture
    virtual void SetWndCaption(int index, const char* text) = 0;  // (W+P); null clears
    virtual HWND CreateSubstituteWnd(int index) = 0;
    virtual void DestroySubstituteWnd(int index) = 0;
    virtual void SwapWindows(int a, int b) = 0;  // active or pooled cells
    virtual BOOL IsLargeWindow(int cell) = 0;
    virtual int GetZoomedCell() = 0;
    virtual void ZoomCell(BOOL on, int cell) = 0;
    virtual void SetWndToolButtonImage(int index, UINT commandCode, const QImage* normal, const QImage* hot) = 0;
    virtual void EnableSplitterDrag(BOOL enable) = 0;
    virtual void SetPromptMultiLine(BOOL multiLine) = 0;
    virtual void ReserveWindows(int count) = 0;
    virtual void FlashWindowFrame(int cell) = 0;
    virtual int SetWndExtra(int cell, const void* record) = 0;  // kWndExtraSize bytes
    virtual int GetWndExtra(int cell, void* record) = 0;
    virtual int SetWndMouseMode(int cell, int mode) = 0;
    virtual int GetWndMouseMode(int cell) = 0;

protected:
    ~ISeparateWnd() = default;
};
