// The view's plain logic: decoder tokens, the layout geometry and the map
// preview record filled from the CMS's map location.
#include <gtest/gtest.h>

#include <cstring>

#include <thread>
#include <vector>

#include "device/DeviceRecords.h"
#include "plugins/rtvideo/view/DecoderTokenHold.h"
#include "plugins/rtvideo/view/DecoderTokenMap.h"
#include "plugins/rtvideo/view/LiveViewLayout.h"
#include "plugins/rtvideo/view/MapPreviewRequest.h"

namespace {

HWND Surface(uintptr_t id) { return reinterpret_cast<HWND>(id); }

}  // namespace

TEST(DecoderTokenMapTest, TakeAndGiveBackStepBetweenZeroAndOne) {
    DecoderTokenMap map;
    map.Add(Surface(1), 1);
    EXPECT_TRUE(map.Take(Surface(1)));
    EXPECT_FALSE(map.Take(Surface(1)));  // held
    EXPECT_EQ(map.Token(Surface(1)), 0);
    EXPECT_TRUE(map.GiveBack(Surface(1)));
    EXPECT_FALSE(map.GiveBack(Surface(1)));  // never above 1
    EXPECT_EQ(map.Token(Surface(1)), 1);

    EXPECT_EQ(map.Token(Surface(2)), 0);  // unknown: added as taken
    EXPECT_EQ(map.Size(), 2u);
    map.Add(Surface(2), 1);  // an existing surface keeps its token
    EXPECT_EQ(map.Token(Surface(2)), 0);

    map.Add(Surface(3), 2);
    EXPECT_FALSE(map.Take(Surface(3)));  // only a free token of 1 is taken
    EXPECT_TRUE(map.TakeAny(Surface(3)));
    EXPECT_TRUE(map.TakeAny(Surface(3)));
    EXPECT_FALSE(map.TakeAny(Surface(3)));
    map.Clear();
    EXPECT_EQ(map.Size(), 0u);
}

TEST(DecoderTokenMapTest, OnlyOneOfManyThreadsHoldsTheToken) {
    DecoderTokenMap map;
    map.Add(Surface(7), 1);
    std::atomic<int> holders{0}, maxHolders{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                DecoderTokenHold hold(map, Surface(7));
                if (!hold.Held()) continue;
                const int now = ++holders;
                int seen = maxHolders.load();
                while (now > seen && !maxHolders.compare_exchange_weak(seen, now)) {
                }
                --holders;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(maxHolders.load(), 1);
    EXPECT_EQ(map.Token(Surface(7)), 1);
}

TEST(LiveViewLayoutTest, PartsAndBottomBarFollowTheClientSize) {
    LiveViewMetrics metrics;
    metrics.client = QSize(1000, 700);
    metrics.bottomBarHeight = 36;
    metrics.splitter = QSize(8, 64);
    metrics.panelShown = true;
    for (QSize& size : metrics.buttons) size = QSize(30, 22);
    metrics.buttons[kLocalSettingsButton] = QSize(26, 24);

    LiveViewLayout layout = ComputeLiveViewLayout(metrics);
    EXPECT_EQ(layout.playWnd, QRect(0, 3, 1000 - 8 - 206, 700 - 36 - 3));
    EXPECT_EQ(layout.panel, QRect(1000 - 206, 3, 206, 661));
    EXPECT_EQ(layout.splitter, QRect(786, 700 / 3 + 30, 8, 64));
    // Left group: 15, then 6 pixels after each; full screen after the 36-window button.
    EXPECT_EQ(layout.buttons[0].topLeft(), QPoint(15, 664 + 12));
    EXPECT_EQ(layout.buttons[1].left(), 15 + 36);
    EXPECT_EQ(layout.buttons[kFullScreenButton].left(), 15 + 7 * 36);
    // Right group: talk manage 50 from the border, the others 20 apart to its left.
    EXPECT_EQ(layout.buttons[kTalkManageButton].right() + 1, 950);
    EXPECT_EQ(layout.buttons[kToursButton].right() + 1, 950 - 30 - 20);
    EXPECT_EQ(layout.buttons[kLocalSettingsButton].right() + 1, 950 - 4 * 50);
    EXPECT_EQ(layout.buttons[kTalkManageButton].top(), 664 + (36 - 24) / 2 + 3);

    metrics.panelShown = false;
    layout = ComputeLiveViewLayout(metrics);
    EXPECT_EQ(layout.playWnd.width(), 1000 - 8);
    EXPECT_EQ(layout.splitter.left(), 992);
}

TEST(MapPreviewRequestTest, FillingClearsTheRecordAndKeepsFieldsTerminated) {
    MapPreviewRequest request;
    std::memset(&request, 'x', sizeof(request));
    GuMapLocation location{};
    std::memset(location.guId, 'g', sizeof(location.guId));  // no terminator from the CMS
    std::memset(location.domainId, 'd', sizeof(location.domainId));
    FillMapPreviewRequest(request, 0x12345, location);
    EXPECT_EQ(request.window, 0x12345u);
    EXPECT_EQ(std::string(request.guId), std::string(31, 'g'));
    EXPECT_EQ(std::string(request.domainId), std::string(31, 'd'));
    EXPECT_EQ(request.mapName[0], 0);
    EXPECT_EQ(request.areaName[0], 0);
}
