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
#include "playwnd/ZPlayWndNotice.h"
#include "tests/support/playwnd/SeparateWndStub.h"

class PlainSeparateWnd final : public SeparateWndStub<> {
public:
    explicit PlainSeparateWnd(int windows) : m_count(windows) {}

    int Create(HWND parent, const RECT*, UINT) override {
        m_widget = std::make_unique<QWidget>(WidgetFromHandle(parent));
        m_widget->resize(640, 240);
        for (int i = 0; i < 40; ++i) {
            auto* video = new QWidget(m_widget.get());
            video->setGeometry((i % 4) * 160, 0, 160, 120);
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
    int SetSplit(int rows, int cols, BOOL) override {
        m_count = rows * cols;
        return 0;
    }
    int SetSpecialSplit(int type, BOOL) override {
        static const int cells[] = {0, 6, 8, 13};
        if (type < 1 || type > 3) return -1;
        m_count = cells[type];
        return 0;
    }
    int GetWindowCount(BOOL) override { return m_count; }
    int GetTotalWindowCount() override { return m_count; }
    int GetSelectedWindow() override { return m_selected; }
    void SelectWindow(int index) override { m_selected = index; }
    HWND GetVideoHwnd(int index) override {
        if (index < 0 || index >= m_count || index >= int(m_videos.size())) return nullptr;
        return WindowHandle(m_videos[size_t(index)]);
    }
    void SetWndStatusText(int index, const char* text) override { status[index] = text ? text : "(null)"; }
    void SetWndPromptText(int index, const char* text) override { prompts[index] = text ? text : "(null)"; }
    void GetAspectRatio(int* w, int* h) override { *w = *h = 0; }
    void SetWndCaption(int index, const char* text) override { captions[index] = text ? text : "(null)"; }
    void SwapWindows(int a, int b) override { std::swap(m_videos[size_t(a)], m_videos[size_t(b)]); }

    // A click in a cell, sent as the real layout sends its notices.
    LRESULT SendClick(int index) {
        ZPlayWndNotice notice{};
        notice.code = PWN_CLICK;
        notice.index = index;
        HWND target = m_notifyWnd;
        LRESULT answer =
            SendMessage(target, m_notifyMsg, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&notice));
        lastResult = notice.result;
        return answer;
    }

    std::map<int, std::string> prompts;
    std::map<int, std::string> status;
    std::map<int, std::string> captions;
    int lastResult = 0;
    UINT m_notifyMsg = kSeparateWndDefaultNotifyMsg;

private:
    int m_count;
    int m_selected = 0;
    HWND m_notifyWnd = nullptr;
    std::unique_ptr<QWidget> m_widget;
    std::vector<QWidget*> m_videos;
};
