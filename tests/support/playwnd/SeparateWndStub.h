/*
 * Answers the split-layout interface with fixed values and keeps no state, so code that drives a
 * layout can run against a fake with no real window behind it. Setters drop what they are given,
 * and a getter answers the same before and after them. The exception to constant answers is the
 * pair of index conversions, which map a cell to the window of the same number. Calls that hand
 * results back through pointers leave them unwritten, apart from FromWindowIndex.
 */
#pragma once
// The split-layout slots of a play window, each doing nothing: a test's fake
// derives from it (over ISeparateWnd or IVideoPlayWnd) and overrides only the
// slots its test looks at. What a getter answers is what a layout without
// that feature answers: no widget, no cells, no slider (-1), no zoomed cell (-1).
#include "common/WinTypes.h"
#include "playwnd/ISeparateWnd.h"

// Declarations are enough here, because the slots take or return these types only by pointer or
// reference; a fake that looks inside an image includes the Qt header itself.
class QImage;
class QWidget;

// Interface must declare each slot as virtual with this signature, or override fails to compile.
// Passing an interface that extends ISeparateWnd lets a further stub add the remaining slots on
// top of these, as a single chain of inheritance.
template <class Interface = ISeparateWnd>
class SeparateWndStub : public Interface {
public:
    int Create(HWND, const RECT*, UINT) override { return 0; }
    QWidget* GetWnd() override { return nullptr; }
    HWND SetNotifyWnd(HWND) override { return nullptr; }
    void SetNotifyMsg(UINT) override {}
    int SetSplit(int, int, BOOL) override { return 0; }
    int SetSpecialSplit(int, BOOL) override { return 0; }
    // With 0 windows, a loop over the layout's windows runs no rounds; a test that wants its
    // windows visited overrides this count.
    int GetWindowCount(BOOL) override { return 0; }
    void SplitCell(int, int, int) override {}
    // An unsplit cell still holds one window, itself, which agrees with IsCellSplit answering
    // FALSE and with the one-to-one index mapping below.
    int GetSubWindowCount(int) override { return 1; }
    BOOL IsCellSplit(int) override { return FALSE; }
    int GetTotalWindowCount() override { return 0; }
    // The sub-window number is ignored, so cell 3 gives window 3 for sub 0 and for sub 1 alike.
    // Only sub 0 survives a trip through FromWindowIndex and back.
    int ToWindowIndex(int cell, int) override { return cell; }
    void FromWindowIndex(int index, int* cell, int* sub) override {
        // Either pointer may be null when the caller wants just the other half. Index 3 comes back
        // as cell 3, sub 0; the index is not checked, so -1 gives cell -1.
        if (cell) *cell = index;
        if (sub) *sub = 0;
    }
    int GetSelectedWindow() override { return 0; }
    void SelectWindow(int) override {}
    // A miss at any point, and the POINT is not read, so null does no harm here.
    int HitTest(const POINT*) override { return -1; }
    HWND GetVideoHwnd(int) override { return nullptr; }
    void SetWndUserValue(int, int) override {}
    int GetWndUserValue(int) override { return 0; }
    void ShowToolStrip(BOOL) override {}
    BOOL IsToolStripShown() override { return FALSE; }
    void AddToolButton(UINT, UINT, int, int, const QImage&, const QImage*, int) override {}
    void SetWndToolButtonState(int, UINT, const QImage*, BOOL) override {}
    void SetToolStripSlider(UINT, UINT, int, int, const QImage&, const QImage&, const QImage*, const QImage*) override {
    }
    void SetSliderMargin(int) override {}
    void SetSliderName(const wchar_t*) override {}
    void SetSliderOption(int) override {}
    void SetWndSliderRange(int, int, int) override {}
    // Neither bound is written, so a caller has to set both variables before the call to read
    // defined values.
    void GetWndSliderRange(int, int*, int*) override {}
    void SetWndSliderPos(int, int) override {}
    int GetWndSliderPos(int) override { return -1; }
    int SetWndSliderStep(int, int) override { return 0; }
    BOOL IsWndSliderDragging(int) override { return FALSE; }
    void SetWndSliderLimit(int, int) override {}
    void ShowStatusStrip(BOOL) override {}
    BOOL IsStatusStripShown() override { return FALSE; }
    void SetWndStatusText(int, const char*) override {}
    void SetWndPromptText(int, const char*) override {}
    void SetAspectRatio(int, int) override {}
    // Leaves both outputs as they were, whatever SetAspectRatio was given.
    void GetAspectRatio(int*, int*) override {}
    void SetGroupFrameColor(COLORREF) override {}
    void SetSelectFrameColor(COLORREF) override {}
    void SetVideoBackColor(COLORREF) override {}
    void SetPromptTextColor(COLORREF) override {}
    void SetToolStripColor(COLORREF) override {}
    void SetStatusStripColor(COLORREF) override {}
    void SetStatusTextColor(COLORREF) override {}
    void SetCaptionTextColor(COLORREF) override {}
    void SetToolStripImage(const QImage*) override {}
    void SetWndCaption(int, const char*) override {}
    HWND CreateSubstituteWnd(int) override { return nullptr; }
    void DestroySubstituteWnd(int) override {}
    void SwapWindows(int, int) override {}
    BOOL IsLargeWindow(int) override { return FALSE; }
    int GetZoomedCell() override { return -1; }
    void ZoomCell(BOOL, int) override {}
    void SetWndToolButtonImage(int, UINT, const QImage*, const QImage*) override {}
    void EnableSplitterDrag(BOOL) override {}
    void SetPromptMultiLine(BOOL) override {}
    void ReserveWindows(int) override {}
    void FlashWindowFrame(int) override {}
    int SetWndExtra(int, const void*) override { return 0; }
    // Copies nothing into the buffer, even after SetWndExtra for the same window.
    int GetWndExtra(int, void*) override { return 0; }
    int SetWndMouseMode(int, int) override { return 0; }
    int GetWndMouseMode(int) override { return 0; }
};
