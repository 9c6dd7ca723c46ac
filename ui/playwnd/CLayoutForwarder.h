/*
 * Passes window-layout calls from the play window's interface on to a wrapped ISeparateWnd,
 * argument for argument and result for result, with no state beyond the pointer to that layout.
 * Create, SetNotifyWnd, SetSplit and SetSpecialSplit have no forwarder here: CVideoPlayWnd
 * implements them itself, calls the layout from inside them and adds its own steps. The playing
 * and stopping half of IVideoPlayWnd is likewise left to that class. A call takes no lock here, so
 * it runs on the caller's thread and whatever ordering it needs is the layout's or the caller's
 * concern.
 */
#pragma once
// The layout half of the play window: every ISeparateWnd operation the play
// window does not change goes straight to the split layout it wraps, so the
// play window itself holds only what it adds (notices, sessions).
#include "playwnd/IVideoPlayWnd.h"

// The class is a base only: its constructor and destructor are protected, and the interface
// operations without a forwarder must come from the derived class before an object can exist.
class CLayoutForwarder : public IVideoPlayWnd {
public:
    QWidget* GetWnd() override { return m_layout->GetWnd(); }
    // CVideoPlayWnd::Create sets this to WM_PLAYWND_NOTICE on the layout, the code under which its
    // WindowProc relays layout notices to the outer notify window.
    void SetNotifyMsg(UINT msg) override { m_layout->SetNotifyMsg(msg); }
    // CVideoPlayWnd subtracts the FALSE count from the TRUE count to learn how many pooled windows
    // to search besides the total; 20 with the pool and 16 without give 4.
    int GetWindowCount(BOOL withPool) override { return m_layout->GetWindowCount(withPool); }
    void SplitCell(int cell, int rows, int cols) override { m_layout->SplitCell(cell, rows, cols); }
    int GetSubWindowCount(int cell) override { return m_layout->GetSubWindowCount(cell); }
    BOOL IsCellSplit(int cell) override { return m_layout->IsCellSplit(cell); }
    int GetTotalWindowCount() override { return m_layout->GetTotalWindowCount(); }
    int ToWindowIndex(int cell, int sub) override { return m_layout->ToWindowIndex(cell, sub); }
    void FromWindowIndex(int index, int* cell, int* sub) override { m_layout->FromWindowIndex(index, cell, sub); }
    // CVideoPlayWnd treats -1 as no selection when it restores the selected window after a swap.
    int GetSelectedWindow() override { return m_layout->GetSelectedWindow(); }
    void SelectWindow(int index) override { m_layout->SelectWindow(index); }
    int HitTest(const POINT* screen) override { return m_layout->HitTest(screen); }
    // The handle returned here is the key under which CVideoPlayWnd keeps sessions, saved requests
    // and play states. Its index-based play and stop calls return early when it is null.
    HWND GetVideoHwnd(int index) override { return m_layout->GetVideoHwnd(index); }
    void SetWndUserValue(int index, int value) override { m_layout->SetWndUserValue(index, value); }
    int GetWndUserValue(int index) override { return m_layout->GetWndUserValue(index); }
    void ShowToolStrip(BOOL show) override { m_layout->ShowToolStrip(show); }
    BOOL IsToolStripShown() override { return m_layout->IsToolStripShown(); }
    void AddToolButton(UINT commandCode, UINT tipCode, int x, int y, const QImage& normal, const QImage* hot,
                       int align) override {
        m_layout->AddToolButton(commandCode, tipCode, x, y, normal, hot, align);
    }
    void SetWndToolButtonState(int index, UINT commandCode, const QImage* image, BOOL alternateHot) override {
        m_layout->SetWndToolButtonState(index, commandCode, image, alternateHot);
    }
    void SetToolStripSlider(UINT releaseCode, UINT tipCode, int rightOffset, int topOffset, const QImage& background,
                            const QImage& thumb, const QImage* thumbHot, const QImage* fill) override {
        m_layout->SetToolStripSlider(releaseCode, tipCode, rightOffset, topOffset, background, thumb, thumbHot, fill);
    }
    void SetSliderName(const wchar_t* name) override { m_layout->SetSliderName(name); }
    void SetSliderMargin(int pixels) override { m_layout->SetSliderMargin(pixels); }
    void SetSliderOption(int pixels) override { m_layout->SetSliderOption(pixels); }
    void SetWndSliderRange(int index, int min, int max) override { m_layout->SetWndSliderRange(index, min, max); }
    void GetWndSliderRange(int index, int* min, int* max) override { m_layout->GetWndSliderRange(index, min, max); }
    void SetWndSliderPos(int index, int pos) override { m_layout->SetWndSliderPos(index, pos); }
    int GetWndSliderPos(int index) override { return m_layout->GetWndSliderPos(index); }
    int SetWndSliderStep(int index, int step) override { return m_layout->SetWndSliderStep(index, step); }
    BOOL IsWndSliderDragging(int index) override { return m_layout->IsWndSliderDragging(index); }
    void SetWndSliderLimit(int index, int limit) override { m_layout->SetWndSliderLimit(index, limit); }
    void ShowStatusStrip(BOOL show) override { m_layout->ShowStatusStrip(show); }
    BOOL IsStatusStripShown() override { return m_layout->IsStatusStripShown(); }
    void SetWndStatusText(int index, const char* text) override { m_layout->SetWndStatusText(index, text); }
    // Session prompts also end up here, by way of CVideoPlayWnd::SetPositionText, so a text set by
    // a caller lasts only until the next prompt or stop for that window.
    void SetWndPromptText(int index, const char* text) override { m_layout->SetWndPromptText(index, text); }
    void SetAspectRatio(int w, int h) override { m_layout->SetAspectRatio(w, h); }
    void GetAspectRatio(int* w, int* h) override { m_layout->GetAspectRatio(w, h); }
    void SetGroupFrameColor(COLORREF colour) override { m_layout->SetGroupFrameColor(colour); }
    void SetSelectFrameColor(COLORREF colour) override { m_layout->SetSelectFrameColor(colour); }
    void SetVideoBackColor(COLORREF colour) override { m_layout->SetVideoBackColor(colour); }
    void SetPromptTextColor(COLORREF colour) override { m_layout->SetPromptTextColor(colour); }
    void SetToolStripColor(COLORREF colour) override { m_layout->SetToolStripColor(colour); }
    void SetStatusStripColor(COLORREF colour) override { m_layout->SetStatusStripColor(colour); }
    void SetStatusTextColor(COLORREF colour) override { m_layout->SetStatusTextColor(colour); }
    void SetCaptionTextColor(COLORREF colour) override { m_layout->SetCaptionTextColor(colour); }
    void SetToolStripImage(const QImage* image) override { m_layout->SetToolStripImage(image); }
    void SetWndCaption(int index, const char* text) override { m_layout->SetWndCaption(index, text); }
    HWND CreateSubstituteWnd(int index) override { return m_layout->CreateSubstituteWnd(index); }
    void DestroySubstituteWnd(int index) override { m_layout->DestroySubstituteWnd(index); }
    // Only the layout is told of the swap. CVideoPlayWnd::MoveSharedStream follows it with
    // CStackManage::SwapState, because the play states are kept by window handle and not by
    // position.
    void SwapWindows(int a, int b) override { m_layout->SwapWindows(a, b); }
    BOOL IsLargeWindow(int cell) override { return m_layout->IsLargeWindow(cell); }
    int GetZoomedCell() override { return m_layout->GetZoomedCell(); }
    void ZoomCell(BOOL on, int cell) override { m_layout->ZoomCell(on, cell); }
    void SetWndToolButtonImage(int index, UINT commandCode, const QImage* normal, const QImage* hot) override {
        m_layout->SetWndToolButtonImage(index, commandCode, normal, hot);
    }
    void EnableSplitterDrag(BOOL enable) override { m_layout->EnableSplitterDrag(enable); }
    void SetPromptMultiLine(BOOL multiLine) override { m_layout->SetPromptMultiLine(multiLine); }
    void ReserveWindows(int count) override { m_layout->ReserveWindows(count); }
    void FlashWindowFrame(int cell) override { m_layout->FlashWindowFrame(cell); }
    int SetWndExtra(int cell, const void* record) override { return m_layout->SetWndExtra(cell, record); }
    int GetWndExtra(int cell, void* record) override { return m_layout->GetWndExtra(cell, record); }
    int SetWndMouseMode(int cell, int mode) override { return m_layout->SetWndMouseMode(cell, mode); }
    int GetWndMouseMode(int cell) override { return m_layout->GetWndMouseMode(cell); }

protected:
    // The layout outlives the forwarder's use of it: its owner destroys it last.
    explicit CLayoutForwarder(ISeparateWnd* layout) : m_layout(layout) {}
    // Being protected, it stops outside code from deleting the object through a CLayoutForwarder
    // pointer. It leaves m_layout alone, since the derived class runs the layout's destroy
    // function itself.
    ~CLayoutForwarder() = default;

    // Borrowed, and used directly by CVideoPlayWnd too. The forwarders do not test it for null, so
    // it must point to a layout before one of them is called.
    ISeparateWnd* m_layout;
};
