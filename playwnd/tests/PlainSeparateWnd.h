/*
 * Stands in for the layout behind ISeparateWnd: Create makes a fixed stock of video widgets, and
 * the split calls only change how many of them count as windows. Texts are kept in public maps by
 * window index for a test to read, and SendClick sends a notice to the window and message set
 * earlier. Cells are never divided here, so a cell number and a window index are the same. Calls
 * for strips, sliders, colours and zoom do nothing or give a fixed answer.
 */
#pragma once
// A plain split layout for the play-window tests: a row of offscreen video
// windows that records the texts the play window sets, swaps positions and
// sends its notices like the real layout does.
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playwnd/ISeparateWnd.h"
#include "playwnd/ZPlayWndNotice.h"

class PlainSeparateWnd final : public ISeparateWnd {
public:
    // Sets the count only; there are no widgets, and GetWnd gives null, until Create has run.
    explicit PlainSeparateWnd(int windows) : m_count(windows) {}

    int Create(HWND parent, const RECT*, UINT) override {
        // The widget is owned here and is also a Qt child of the parent; destroying this object
        // first takes it out of the parent.
        m_widget = std::make_unique<QWidget>(WidgetFromHandle(parent));
        m_widget->resize(640, 240);
        // All 40 are made at once, so a later split needs no new widgets and handles already given
        // out stay valid. The places repeat every four: window 5 lies at x = 160, just where
        // window 1 does.
        for (int i = 0; i < 40; ++i) {
            auto* video = new QWidget(m_widget.get());
            video->setGeometry((i % 4) * 160, 0, 160, 120);
            // m_widget owns the video widgets as its Qt children; the vector only points to them.
            m_videos.push_back(video);
        }
        return 0;
    }
    QWidget* GetWnd() override { return m_widget.get(); }
    HWND SetNotifyWnd(HWND window) override {
        HWND previous = m_notifyWnd;
        m_notifyWnd = window;
        return previous;
    }
    void SetNotifyMsg(UINT msg) override { m_notifyMsg = msg; }
    // 3 rows and 3 columns make 9 windows; no widget is created, moved or hidden.
    int SetSplit(int rows, int cols, BOOL) override {
        m_count = rows * cols;
        return 0;
    }
    int SetSpecialSplit(int type, BOOL) override {
        static const int cells[] = {0, 6, 8, 13};
        // Types 1, 2 and 3 give 6, 8 and 13 windows; the 0 at the front only fills index 0. A
        // refused type leaves the count as it was.
        if (type < 1 || type > 3) return -1;
        m_count = cells[type];
        return 0;
    }
    int GetWindowCount(BOOL) override { return m_count; }
    void SplitCell(int, int, int) override {}
    int GetSubWindowCount(int) override { return 1; }
    BOOL IsCellSplit(int) override { return FALSE; }
    // Equal to GetWindowCount, because each cell holds exactly one window.
    int GetTotalWindowCount() override { return m_count; }
    int ToWindowIndex(int cell, int) override { return cell; }
    void FromWindowIndex(int index, int* cell, int* sub) override {
        *cell = index;
        *sub = 0;
    }
    int GetSelectedWindow() override { return m_selected; }
    // Stores the index as given, without a range check and without sending a notice.
    void SelectWindow(int index) override { m_selected = index; }
    int HitTest(const POINT*) override { return -1; }
    HWND GetVideoHwnd(int index) override {
        // Null for a widget that exists but lies outside the current split, and also past the
        // stock: a 7 x 7 split counts 49 windows, yet index 40 and above have no widget.
        if (index < 0 || index >= m_count || index >= int(m_videos.size())) return nullptr;
        return WindowHandle(m_videos[size_t(index)]);
    }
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
    void GetWndSliderRange(int, int*, int*) override {}
    void SetWndSliderPos(int, int) override {}
    int GetWndSliderPos(int) override { return -1; }
    int SetWndSliderStep(int, int) override { return 0; }
    BOOL IsWndSliderDragging(int) override { return FALSE; }
    void SetWndSliderLimit(int, int) override {}
    void ShowStatusStrip(BOOL) override {}
    BOOL IsStatusStripShown() override { return FALSE; }
    // A null text is recorded as "(null)", so a test can tell it from an empty text and from a
    // text never set, which has no entry.
    void SetWndStatusText(int index, const char* text) override { status[index] = text ? text : "(null)"; }
    void SetWndPromptText(int index, const char* text) override { prompts[index] = text ? text : "(null)"; }
    void SetAspectRatio(int, int) override {}
    void GetAspectRatio(int* w, int* h) override { *w = *h = 0; }
    void SetGroupFrameColor(COLORREF) override {}
    void SetSelectFrameColor(COLORREF) override {}
    void SetVideoBackColor(COLORREF) override {}
    void SetPromptTextColor(COLORREF) override {}
    void SetToolStripColor(COLORREF) override {}
    void SetStatusStripColor(COLORREF) override {}
    void SetStatusTextColor(COLORREF) override {}
    void SetCaptionTextColor(COLORREF) override {}
    void SetToolStripImage(const QImage*) override {}
    void SetWndCaption(int index, const char* text) override { captions[index] = text ? text : "(null)"; }
    HWND CreateSubstituteWnd(int) override { return nullptr; }
    void DestroySubstituteWnd(int) override {}
    // Only the pointers change places: afterwards GetVideoHwnd(a) gives the widget that was at b.
    // Geometry and recorded texts stay where they were. Both indexes must lie within the stock
    // made by Create.
    void SwapWindows(int a, int b) override { std::swap(m_videos[size_t(a)], m_videos[size_t(b)]); }
    BOOL IsLargeWindow(int) override { return FALSE; }
    int GetZoomedCell() override { return -1; }
    void ZoomCell(BOOL, int) override {}
    void SetWndToolButtonImage(int, UINT, const QImage*, const QImage*) override {}
    void EnableSplitterDrag(BOOL) override {}
    void SetPromptMultiLine(BOOL) override {}
    void ReserveWindows(int) override {}
    void FlashWindowFrame(int) override {}
    int SetWndExtra(int, const void*) override { return 0; }
    int GetWndExtra(int, void*) override { return 0; }
    int SetWndMouseMode(int, int) override { return 0; }
    int GetWndMouseMode(int) override { return 0; }

    // A click in a cell, sent as the real layout sends its notices.
    LRESULT SendClick(int index) {
        // The braces clear every field, so `result` reads 0 unless the receiver writes it.
        ZPlayWndNotice notice{};
        notice.code = PWN_CLICK;
        notice.index = index;
        HWND target = m_notifyWnd;
        LRESULT answer =
            SendMessage(target, m_notifyMsg, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&notice));
        // SendMessage returns after the receiver has handled the notice, so its result can be read
        // here. The notice lives on this stack frame, and the receiver must not keep the pointer.
        lastResult = notice.result;
        return answer;
    }

    std::map<int, std::string> prompts;
    std::map<int, std::string> status;
    std::map<int, std::string> captions;
    int lastResult = 0;
    // Public so that a test can read which message was set; it holds the default until
    // SetNotifyMsg is called.
    UINT m_notifyMsg = kSeparateWndDefaultNotifyMsg;

private:
    // May be smaller or larger than the number of widgets, so code that looks up a widget has to
    // check both.
    int m_count;
    int m_selected = 0;
    HWND m_notifyWnd = nullptr;
    std::unique_ptr<QWidget> m_widget;
    // The position in this vector is the window index, which is how SwapWindows works.
    std::vector<QWidget*> m_videos;
};
