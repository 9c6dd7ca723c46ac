#pragma once
// The split-screen surface of a play window: cells (CPanelWnd) laid out in a
// rows x cols grid or a special layout, a hidden pool of spare cells taken
// first-in-first-out, the selected window, a zoomed cell, frames between the
// cells, blinking frames, cells swapped by drag and drop, and notices about
// all of it to the owner (ZPlayWndNotice). User-interface thread only.
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

#include "palette/Palette.h"
#include "playwnd/ISeparateWnd.h"
#include "playwnd/ZPlayWndNotice.h"
#include "playwnd/layout/FrameFlasher.h"

class CDragThumbnail;
class CPanelWnd;
class CToolTipCtrl;
class QColor;
class QPainter;
class QTimer;

// One button of every cell's tool strip, in the order of AddToolButton.
struct ToolButtonInfo {
    UINT commandCode = 0;
    UINT tipCode = 0;
    int x = -1;            // left x; -1 when the button is placed from the right
    int rightOffset = -1;  // offset from the right edge; -1 otherwise
    int y = 0;
    const QImage* normal = nullptr;  // the window's own pictures
    const QImage* hot = nullptr;
    int align = 0;  // 0 plain, 1 left of the slider, 2 right of it, 3 from the right edge
};

// What every cell's slider is made from.
struct SliderSettings {
    UINT releaseCode = 0;
    UINT tipCode = 0;
    int rightOffset = 0;
    int topOffset = 0;
    const QImage* background = nullptr;
    const QImage* fill = nullptr;
    const QImage* thumb = nullptr;
    const QImage* thumbHot = nullptr;
    int trackMargin = 0;
    int thumbOffset = 0;
    QString name;  // the thumb's accessible name
};

struct LayoutColours {
    COLORREF frame = Palette::kCellFrame;
    COLORREF selection = Palette::kCellSelection;
    COLORREF videoBack = Palette::kCellVideoBack;
    COLORREF promptText = Palette::kCellPromptText;
    COLORREF toolStrip = Palette::kCellToolStrip;
    COLORREF statusStrip = Palette::kCellStatusStrip;
    COLORREF statusText = Palette::kCellStatusText;
    COLORREF captionText = Palette::kCellCaptionText;
};

class CSeparateWnd : public ISeparateWnd {
public:
    static constexpr COLORREF kFlashColour = Palette::kCellDragFlash;
    static constexpr int kFlashPeriodMs = 500;

    CSeparateWnd();
    virtual ~CSeparateWnd();
    CSeparateWnd(const CSeparateWnd&) = delete;
    CSeparateWnd& operator=(const CSeparateWnd&) = delete;

    // ISeparateWnd, in slot order.
    int Create(HWND parent, const RECT* rect, UINT id) override;
    QWidget* GetWnd() override;
    HWND SetNotifyWnd(HWND window) override;
    void SetNotifyMsg(UINT msg) override;
    int SetSplit(int rows, int cols, BOOL notify) override;
    int SetSpecialSplit(int type, BOOL notify) override;
    int GetWindowCount(BOOL withPool) override;
    void SplitCell(int cell, int rows, int cols) override;
    int GetSubWindowCount(int cell) override;
    BOOL IsCellSplit(int cell) override;
    int GetTotalWindowCount() override;
    int ToWindowIndex(int cell, int sub) override;
    void FromWindowIndex(int index, int* cell, int* sub) override;
    int GetSelectedWindow() override;
    void SelectWindow(int index) override;
    int HitTest(const POINT* screen) override;
    HWND GetVideoHwnd(int index) override;
    void SetWndUserValue(int index, int value) override;
    int GetWndUserValue(int index) override;
    void ShowToolStrip(BOOL show) override;
    BOOL IsToolStripShown() override;
    void AddToolButton(UINT commandCode, UINT tipCode, int x, int y, const QImage& normal, const QImage* hot,
                       int align) override;
    void SetWndToolButtonState(int index, UINT commandCode, const QImage* image, BOOL alternateHot) override;
    void SetToolStripSlider(UINT releaseCode, UINT tipCode, int rightOffset, int topOffset, const QImage& background,
                            const QImage& thumb, const QImage* thumbHot, const QImage* fill) override;
    void SetSliderName(const wchar_t* name) override;
    void SetSliderMargin(int pixels) override;
    void SetSliderOption(int pixels) override;
    void SetWndSliderRange(int index, int min, int max) override;
    void GetWndSliderRange(int index, int* min, int* max) override;
    void SetWndSliderPos(int index, int pos) override;
    int GetWndSliderPos(int index) override;
    int SetWndSliderStep(int index, int step) override;
    BOOL IsWndSliderDragging(int index) override;
    void SetWndSliderLimit(int index, int limit) override;
    void ShowStatusStrip(BOOL show) override;
    BOOL IsStatusStripShown() override;
    void SetWndStatusText(int index, const char* text) override;
    void SetWndPromptText(int index, const char* text) override;
    void SetAspectRatio(int w, int h) override;
    void GetAspectRatio(int* w, int* h) override;
    void SetGroupFrameColor(COLORREF colour) override;
    void SetSelectFrameColor(COLORREF colour) override;
    void SetVideoBackColor(COLORREF colour) override;
    void SetPromptTextColor(COLORREF colour) override;
    void SetToolStripColor(COLORREF colour) override;
    void SetStatusStripColor(COLORREF colour) override;
    void SetStatusTextColor(COLORREF colour) override;
    void SetCaptionTextColor(COLORREF colour) override;
    void SetToolStripImage(const QImage* image) override;
    void SetWndCaption(int index, const char* text) override;
    HWND CreateSubstituteWnd(int index) override;
    void DestroySubstituteWnd(int index) override;
    void SwapWindows(int a, int b) override;
    BOOL IsLargeWindow(int cell) override;
    int GetZoomedCell() override;
    void ZoomCell(BOOL on, int cell) override;
    void SetWndToolButtonImage(int index, UINT commandCode, const QImage* normal, const QImage* hot) override;
    void EnableSplitterDrag(BOOL enable) override;
    void SetPromptMultiLine(BOOL multiLine) override;
    void ReserveWindows(int count) override;
    void FlashWindowFrame(int cell) override;
    int SetWndExtra(int cell, const void* record) override;
    int GetWndExtra(int cell, void* record) override;
    int SetWndMouseMode(int cell, int mode) override;
    int GetWndMouseMode(int cell) override;

    // What the cells read at every use.
    const LayoutColours& Colours() const { return m_colours; }
    const QFont& StatusFont() const { return m_statusFont; }
    const QFont& PromptFont() const { return m_promptFont; }
    CToolTipCtrl* ToolTip() const { return m_toolTip.get(); }
    const std::vector<ToolButtonInfo>& ToolButtons() const { return m_buttons; }
    const SliderSettings& Slider() const { return m_slider; }
    const QImage* ToolStripPicture() const { return m_toolStripPicture.isNull() ? nullptr : &m_toolStripPicture; }
    bool ToolStripShown() const { return m_toolStripShown; }
    bool StatusStripShown() const { return m_statusStripShown; }
    int AspectW() const { return m_aspectW; }
    int AspectH() const { return m_aspectH; }
    bool DragEnabled() const { return m_dragEnabled; }
    bool PromptMultiLine() const { return m_promptMultiLine; }
    int ActiveCount() const { return static_cast<int>(m_active.size()); }
    CPanelWnd* ZoomedCell() const { return m_zoomed; }
    CPanelWnd* SelectedWindow() const { return m_selected; }
    QWidget* Widget() const { return m_widget.data(); }

    // A cell or sub-window by window index (null when none); WindowOrPooled
    // also names pooled cells past the layout (index - active cells).
    CPanelWnd* WindowAt(int index) const;
    CPanelWnd* WindowOrPooled(int index) const;
    CPanelWnd* ActiveCell(int cell) const;
    CPanelWnd* CellOrPooled(int cell) const;  // past the layout: pooled cell (cell - active cells)
    // Window index of a cell or sub-window in the layout, -1 when it is not in it.
    int WindowIndexOf(const CPanelWnd* window) const;
    int CellIndexOf(const CPanelWnd* cell) const;  // -1 when not active
    // Selects the window (a cell or a sub-window) and repaints the frames.
    void Select(CPanelWnd* window);
    // Zooms the cell (null clears the zoom), selects `select` when given,
    // lays out and repaints.
    void Zoom(CPanelWnd* cell, CPanelWnd* select);
    // A cell or sub-window is going away: nothing may point at it any more.
    void OnPanelDestroyed(CPanelWnd* window);
    void LayOut();
    // Repaints the frames of the layout and of a zoomed cell.
    void RepaintFrames();
    // Paints the layout's frame lines that fall on the widget (a cell of the
    // zoomed layout, or the layout window itself) over what it painted.
    void PaintFramesOver(QPainter& painter, QWidget* widget) const;

    // Sends a notice about the window (a cell or a sub-window) to the owner
    // and returns its result; nothing is sent (result 0) when the window is
    // not in the layout. The record's code and extra fields are the caller's.
    int SendNotice(const CPanelWnd* window, ZPlayWndNotice& record);
    int SendNotice(const CPanelWnd* window, UINT code);
    // PWN_SWAPPED about the window now at the source's place.
    void SendSwapNotice(const CPanelWnd* window, int target);

    // Drag and drop, fed by the cells with the mouse input that reaches them
    // (global: the cursor in screen coordinates).
    void DragPress(CPanelWnd* window);
    void DragMove(CPanelWnd* window, const QPoint& global);
    void DragRelease(CPanelWnd* window, const QPoint& global);
    void EndDragImage();
    bool IsDragImageActive() const { return m_dragThumbnail != nullptr; }
    int DragSource() const { return m_dragSource; }

    // One tick of the frame flashing (the 500 ms timer calls it).
    void StepFlashing();
    bool IsFlashTimerRunning() const;

    // The layout window's own events.
    void OnResize();
    void OnPaint(QPainter& painter);
    void OnWidgetDestroyed();

private:
    struct FrameSegment {
        QRect rect;  // layout-window coordinates
        COLORREF colour;
    };

    CPanelWnd* NewPooledCell();
    void DestroyCell(CPanelWnd* cell);
    void DestroyAllCells();
    void MoveCellsToLayout(int count);
    void FinishLayoutChange();
    void RepaintAll();
    void SetColour(COLORREF LayoutColours::*role, COLORREF colour);
    std::vector<FrameSegment> FrameSegments() const;
    void SwapCells(int a, int b);
    void StartDragImage(const QPoint& global);
    int DragTarget(CPanelWnd* window, const QPoint& global);
    void SetHandCursor(bool on);

    QPointer<QWidget> m_widget;
    HWND m_notifyWnd = nullptr;
    UINT m_notifyMsg = kSeparateWndDefaultNotifyMsg;
    LayoutColours m_colours;
    QImage m_toolStripPicture;
    std::vector<CPanelWnd*> m_active;  // the cells are children of the widget
    std::vector<CPanelWnd*> m_pool;
    CPanelWnd* m_selected = nullptr;
    CPanelWnd* m_zoomed = nullptr;
    int m_dragSource = -1;
    int m_aspectW = 0;
    int m_aspectH = 0;
    bool m_toolStripShown = true;
    bool m_statusStripShown = true;
    QFont m_statusFont;
    QFont m_promptFont;
    std::unique_ptr<CToolTipCtrl> m_toolTip;
    std::vector<std::unique_ptr<QImage>> m_ownedPictures;
    std::vector<ToolButtonInfo> m_buttons;
    SliderSettings m_slider;
    bool m_dragEnabled = true;
    bool m_promptMultiLine = false;
    CFrameFlasher m_flasher;
    QPointer<QTimer> m_flashTimer;
    std::unique_ptr<CDragThumbnail> m_dragThumbnail;
    bool m_handCursor = false;
    std::atomic<long> m_relayout{0};
    bool m_destroying = false;
};
