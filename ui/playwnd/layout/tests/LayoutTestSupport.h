#pragma once
// What the layout tests share: a parent window that records every notice and
// answers it as the test says, a laid-out split window inside it, and ways to
// reach a window's cell and surface and to read pixels.
#include <QImage>
#include <QTest>
#include <QWidget>

#include <functional>
#include <vector>

#include "platform/ui/DialogItems.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playwnd/ZPlayWndNotice.h"
#include "playwnd/layout/CPanelWnd.h"
#include "playwnd/layout/CSeparateWnd.h"
#include "playwnd/layout/CVideoWnd.h"
#include "playwnd/layout/DragThumbnail.h"

class CNoticeRecorder : public QWidget, public IMessageHandler {
public:
    struct Notice {
        ZPlayWndNotice record;
        WPARAM wParam;
    };
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != kSeparateWndDefaultNotifyMsg && msg != WM_PLAYWND_NOTICE) return 0;
        auto* record = reinterpret_cast<ZPlayWndNotice*>(lParam);
        if (answer) record->result = answer(*record);
        notices.push_back(Notice{*record, wParam});
        return 0;
    }
    std::vector<ZPlayWndNotice> Of(uint32_t code) const {
        std::vector<ZPlayWndNotice> found;
        for (const Notice& n : notices)
            if (n.record.code == code) found.push_back(n.record);
        return found;
    }
    std::vector<uint32_t> Codes() const {
        std::vector<uint32_t> codes;
        for (const Notice& n : notices) codes.push_back(n.record.code);
        return codes;
    }

    std::vector<Notice> notices;
    // Writes into the record (text) and returns its result.
    std::function<int32_t(ZPlayWndNotice&)> answer;
};

// A split window of w x h inside a shown parent, with 36 cells reserved.
class LayoutTest : public ::testing::Test {
protected:
    // Owners register tool buttons and the slider before reserving: only cells
    // made later (or active at the call) get them.
    void Open(int w = 801, int h = 601, int reserve = 36) {
        parent.resize(w + 20, h + 20);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        const RECT rect{0, 0, w, h};
        ASSERT_EQ(0, layout.Create(WindowHandle(&parent), &rect, 230));
        if (reserve > 0) layout.ReserveWindows(reserve);
    }
    void SetUp() override { Open(); }

    CPanelWnd* Window(int index) { return layout.WindowOrPooled(index); }
    CVideoWnd* Surface(int index) { return static_cast<CVideoWnd*>(WidgetFromHandle(layout.GetVideoHwnd(index))); }
    // A window's rectangle in the layout window's coordinates.
    QRect RectOf(int index) {
        CPanelWnd* window = Window(index);
        return QRect(window->mapTo(layout.GetWnd(), QPoint(0, 0)), window->size());
    }
    QColor LayoutPixel(int x, int y) { return layout.GetWnd()->grab().toImage().pixelColor(x, y); }

    CNoticeRecorder parent;  // outlives the layout, which notifies it to the end
    CSeparateWnd layout;
};

inline QColor Colour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
