// The 3D positioning layer: its arithmetic as tables, and mouse notices on
// an offscreen cell turned into the 3D and PTZ requests the CMS simulator receives.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "command/IZevoCommand.h"
#include "device/IDeviceConfig.h"
#include "device/ZevoDevice.h"
#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/LayoutMessages.h"
#include "playwnd/ZPlayWndNotice.h"
#include "plugins/rtvideo/models/Ptz3DMath.h"
#include "plugins/rtvideo/view/CMyLayerWnd.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceState.h"

namespace {

using namespace PlayLayout;

// Checks how mouse actions over a picture become camera control requests, first the arithmetic
// alone, then the layer that uses it. The layer tests feed mouse notices to the layer, which sends
// its requests over a real connection to a simulated CMS; Sent reads them back as short strings in
// order of arrival. The last test puts a real play window in front, whose owner passes raw mouse
// notices on to the layer. Wheel timing runs on a simulated clock, so no test has to wait.
TEST(Ptz3DMathTest, RectangleGivesOffsetsAndZoom) {
    const struct {
        RECT drag;
        bool right;
        // Offsets are measured from the picture's centre to the middle of the rectangle, in
        // ten-thousandths of the full width or height, with up and right positive. For the point
        // (600, 150) in 800 by 600, x is 200 / 800 and y is 150 / 600, both 2500.
        int x, y, zoom;
    } cases[] = {
        {{600, 150, 600, 150}, true, 2500, 2500, 0},     // a click: offsets of the point, no zoom
        {{400, 300, 400, 300}, true, 0, 0, 0},           // the centre
        {{300, 225, 500, 375}, false, 0, 0, -40},        // a quarter each way, leftward
        {{300, 225, 500, 375}, true, 0, 0, 40},          // the same rightward
        {{100, 100, 300, 104}, false, -2500, 3300, 40},  // 4 high: width alone counts
        {{0, 0, 5, 300}, true, -4975, 2500, 20},         // 5 wide: height alone counts
        {{0, 0, 800, 150}, true, 0, 3750, 40},           // the larger of the two factors
    };
    for (const auto& c : cases) {
        // Zoom is ten times the picture's size divided by the rectangle's: 800 / 200 is 4, giving
        // 40. The larger of the two directions wins, a side of just a few pixels is left out, and
        // a leftward drag makes the result negative.
        const Control3DParameter p = Compute3DParameter(800, 600, c.drag, c.right);
        EXPECT_EQ(p.xOffset, c.x) << c.drag.left << "," << c.drag.top;
        EXPECT_EQ(p.yOffset, c.y) << c.drag.left << "," << c.drag.top;
        EXPECT_EQ(p.amplify, c.zoom) << c.drag.left << "," << c.drag.top;
    }
    // A picture without width must not lead to a division by zero; it gives no zoom.
    EXPECT_EQ(Compute3DParameter(0, 600, {1, 1, 9, 9}, true).amplify, 0);
}

TEST(Ptz3DMathTest, JoystickZonesCommandsAndCursors) {
    const POINT centre{400, 300};
    const struct {
        POINT cursor;
        // The tens digit is the direction (1 left, 2 top, 3 right, 4 bottom, 5 centre) and the
        // units digit the step from 0 to 3. Steps are quarters of the room between the centre and
        // the edge: 200 of 400 to the left is step 2, zone 12. Steps 0 to 3 give the speeds 25,
        // 50, 75 and 100.
        int zone;
        int command, speed;
        const char* cursorName;
    } cases[] = {
        {{410, 310}, 50, 0, 25, "center"},  // the squares overlap
        {{200, 300}, 12, 2, 75, "left2"},   // halfway to the left edge
        {{-50, 300}, 13, 2, 100, "left3"},  // beyond the edge's room
        {{340, 300}, 10, 2, 25, "left"},     {{600, 320}, 32, 3, 75, "right2"}, {{400, 100}, 22, 4, 75, "top2"},
        {{400, 599}, 43, 5, 100, "bottom3"}, {{300, 200}, 11, 2, 50, "left1"},  // equal distances: left
    };
    for (const auto& c : cases) {
        const int zone = JoystickZone(centre, c.cursor, 800, 600);
        EXPECT_EQ(zone, c.zone) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(CommandOfZone(zone).command, c.command) << zone;
        EXPECT_EQ(CommandOfZone(zone).speed, c.speed) << zone;
        EXPECT_EQ(ZoneCursorName(zone), c.cursorName) << zone;
    }
    // With no width there is no room to divide into steps, so the joystick counts as off. Its
    // speed of 50 shows up again in the stop request "PTZ 0 50".
    EXPECT_EQ(JoystickZone(centre, {0, 0}, 0, 600), kJoystickOff);
    EXPECT_EQ(CommandOfZone(kJoystickOff).speed, 50);
}

// Packs y into the high word and x into the low word. The cast to 16 bits matters for a negative
// x: -50 becomes 0xFFCE instead of spilling ones over y.
LPARAM At(int x, int y) { return static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | static_cast<uint16_t>(x)); }
// The wheel step travels in the high word as a signed 16-bit number, so -120 becomes 0xFF88 there.
WPARAM Wheel(int delta) { return static_cast<WPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16); }

class Ptz3DLayerTest : public ::testing::Test {
protected:
    // The order is fixed by what each step needs: a listening simulator, a connection to its port,
    // then the device configuration on that connection. The layer is bound to its channel before
    // it gets the cell to work on, and the traffic of connecting is dropped last.
    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        command = ZevoCreateCommand();
        ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
        config = CreateDevConfig();
        config->Attach(command, "", "domain-1", "session-1");
        std::snprintf(channel.channelId, sizeof channel.channelId, "DEV0000000000001-AV-0-01");
        std::snprintf(channel.domainId, sizeof channel.domainId, "domain-1");
        channel.ptz = 1;
        cell.resize(800, 600);
        layer.Bind(nullptr, channel, 0, &view, config);
        layer.Attach(&cell, {0, 0, 800, 600}, {0, 0, 1600, 1200});
        sim.ClearRequests();
    }
    // The layer lets go of the cell first, because the cell is declared after it and is destroyed
    // before it. The configuration is released before the command it is attached to, and the
    // simulator stops when nobody is connected any more.
    void TearDown() override {
        layer.Attach(nullptr, {}, {});
        config->Release();
        command->Release();
        sim.Stop();
    }
    // Keeps two kinds of request and skips the rest: "3D x y zoom" and "PTZ direction param". A
    // missing field becomes an empty string, which makes the comparison fail visibly.
    std::vector<std::string> Sent() {
        std::vector<std::string> seen;
        for (const cmssim::SimRequest& r : sim.Requests()) {
            const cmssim::SimMessage& m = r.message;
            if (m.Type() == "3DControl")
                seen.push_back("3D " + m.Field("xOffset").value_or("") + " " + m.Field("yOffset").value_or("") + " " +
                               m.Field("amplify").value_or(""));
            if (m.Type() == "ControlPTZCmd")
                seen.push_back("PTZ " + m.Field("direction").value_or("") + " " + m.Field("param").value_or(""));
        }
        return seen;
    }

    cmssim::CmsSimulator sim;
    cmssim::SimDeviceState state{sim};
    IZevoCommand* command = nullptr;
    IDeviceConfig* config = nullptr;
    ZPlayChannelInfo channel{};
    // Declared before the layer, which keeps a pointer to it.
    SimulatedClock clock{1000};
    CMyLayerWnd layer{&clock};
    QWidget view;
    QWidget cell;
};

TEST_F(Ptz3DLayerTest, ClickAndDragSendThe3DRequest) {
    // Press and release on the same point are a click: the offsets of that point and zoom 0.
    layer.OnMouseNotice(kLButtonDown, kMkLButton, At(600, 150));
    layer.OnMouseNotice(kLButtonUp, 0, At(600, 150));
    // Right to left over a quarter of the width and height.
    layer.OnMouseNotice(kLButtonDown, kMkLButton, At(500, 375));
    // The drag begins with movement while the button is held, not with the press. The rectangle
    // from (500, 375) to (300, 225) has its middle at the picture's centre, hence "3D 0 0 -40".
    layer.OnMouseNotice(kMouseMove, kMkLButton, At(400, 300));
    EXPECT_TRUE(layer.IsDragging());
    layer.OnMouseNotice(kMouseMove, kMkLButton, At(300, 225));
    layer.OnMouseNotice(kLButtonUp, 0, At(300, 225));
    EXPECT_FALSE(layer.IsDragging());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"3D 2500 2500 0", "3D 0 0 -40"}));
    const cmssim::SimRequest request = sim.RequestsOfType("3DControl").back();
    EXPECT_EQ(request.message.Field("guId").value_or(""), "DEV0000000000001-AV-0-01");
}

TEST_F(Ptz3DLayerTest, JoystickPansByZoneAndStopsWhenEnded) {
    // The middle button starts the joystick where it is pressed, and the distance is measured from
    // that point. Starting sends no request.
    layer.OnMouseNotice(kMButtonDown, kMkMButton, At(400, 300));
    EXPECT_EQ(layer.Zone(), 50);
    // The result 1 tells the caller that the layer has set the cursor itself.
    EXPECT_EQ(layer.OnMouseNotice(kSetCursor, 0, 0), 1);
    layer.OnMouseNotice(kMouseMove, 0, At(200, 300));
    layer.OnMouseNotice(kMouseMove, 0, At(190, 300));  // the same zone: nothing new
    // From zone 12 to zone 13: the direction stays left and the speed rises from 75 to 100. A
    // request goes out when the zone changes, not for each movement.
    layer.OnMouseNotice(kMouseMove, 0, At(-50, 300));
    EXPECT_EQ(cell.cursor().shape(), Qt::SizeHorCursor);
    layer.OnMouseNotice(kLButtonDown, kMkLButton, At(0, 300));  // ends the joystick
    EXPECT_EQ(layer.Zone(), kJoystickOff);
    // The left press ended the joystick with a stop request and was not taken as the start of a 3D
    // click.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"PTZ 2 75", "PTZ 2 100", "PTZ 0 50"}));
}

TEST_F(Ptz3DLayerTest, WheelZoomsAndStopsAtTheFirstTickAfter200ms) {
    layer.OnMouseNotice(kMouseWheel, Wheel(120), At(10, 10));
    clock.Advance(50);
    layer.OnMouseNotice(kMouseWheel, Wheel(120), At(10, 10));
    clock.Advance(50);
    // The direction reverses without a stop in between, from command 13 to 14. Each wheel step
    // also starts the 200 ms afresh.
    layer.OnMouseNotice(kMouseWheel, Wheel(-120), At(10, 10));
    EXPECT_TRUE(layer.IsZoomTimerRunning());
    // By now 250 ms have passed since the first step but 150 ms since the last, so a stop here
    // would mean the wrong step is being counted from.
    clock.Advance(150);
    layer.OnMouseNotice(kTimer, kZoomTimerId, 0);  // 150 ms after the last step: not yet
    clock.Advance(60);
    // 210 ms after the last step: the tick sends one stop, "PTZ 0 0", and ends the timer.
    layer.OnMouseNotice(kTimer, kZoomTimerId, 0);
    EXPECT_FALSE(layer.IsZoomTimerRunning());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"PTZ 13 50", "PTZ 13 50", "PTZ 14 50", "PTZ 0 0"}));
}

TEST_F(Ptz3DLayerTest, RightClickNearTheCornerOpensTheMenuUpAndLeft) {
    std::vector<std::pair<bool, bool>> opened;
    layer.SetMenuHook([&](POINT, bool left, bool up) { opened.push_back({left, up}); });
    // Just 20 pixels remain to the right and lower edges of the 800 by 600 cell, so the menu opens
    // to the other side both ways. The point (100, 100) has room and needs neither.
    layer.OnMouseNotice(kRButtonDown, kMkRButton, At(780, 580));
    layer.OnMouseNotice(kRButtonDown, kMkRButton, At(100, 100));
    EXPECT_EQ(opened, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}));
}

TEST_F(Ptz3DLayerTest, WithoutAWindowNothingIsSent) {
    // The size is still valid, so the missing window alone has to suppress the request this drag
    // would cause.
    layer.Attach(nullptr, {0, 0, 800, 600}, {});
    layer.OnMouseNotice(kLButtonDown, kMkLButton, At(10, 10));
    layer.OnMouseNotice(kLButtonUp, 0, At(300, 300));
    EXPECT_TRUE(Sent().empty());
}

// The live view's part in the path: the play window's raw mouse notices go to the layer.
class LayerNoticeOwner : public QWidget, public IMessageHandler {
public:
    // The layer's answer goes back inside the notice, in its result field, while the message
    // itself returns 0. Notices that arrive before a layer is set are ignored.
    LRESULT WindowProc(UINT msg, WPARAM, LPARAM lParam) override {
        auto* notice = reinterpret_cast<ZPlayWndNotice*>(lParam);
        if (msg == WM_PLAYWND_NOTICE && notice && notice->code == PWN_MOUSE && layer)
            notice->result = layer->OnMouseNotice(notice->message, notice->wParam, notice->lParam);
        return 0;
    }
    CMyLayerWnd* layer = nullptr;
};

TEST_F(Ptz3DLayerTest, ClickAndDragOnARealCellSendThe3DRequest) {
    LayerNoticeOwner owner;
    owner.resize(800, 600);
    IVideoPlayWnd* play = ZCreatePlayWnd();
    ASSERT_NE(play, nullptr);
    const RECT area{0, 0, 800, 600};
    ASSERT_EQ(play->Create(WindowHandle(&owner), &area, 230), 0);
    play->SetNotifyWnd(WindowHandle(&owner));
    play->SetNotifyMsg(WM_PLAYWND_NOTICE);
    play->ShowToolStrip(FALSE);
    play->ShowStatusStrip(FALSE);
    play->SetSplit(1, 1, FALSE);
    play->GetWnd()->setGeometry(0, 0, 800, 600);
    owner.show();
    QWidget* surface = WidgetFromHandle(play->GetVideoHwnd(0));
    ASSERT_NE(surface, nullptr);
    play->SetWndMouseMode(0, 1);
    // The expected numbers are worked out from the surface's real size, since the cell need not
    // fill the 800 by 600 window exactly.
    const int w = surface->width(), h = surface->height();
    ASSERT_GT(w, 100);
    layer.Attach(surface, {0, 0, w, h}, {0, 0, w, h});
    // Connected once the layer is attached, so that notices from setting up the play window don't
    // reach it.
    owner.layer = &layer;

    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(w * 3 / 4, h / 4));
    // Rightward over half the width and height, centred on the picture.
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, QPoint(w / 4, h / 4));
    // The first move takes the drag to the middle and the second to its end, as in the test with
    // made-up notices.
    QTest::mouseMove(surface, QPoint(w / 2, h / 2));
    QTest::mouseMove(surface, QPoint(w * 3 / 4, h * 3 / 4));
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, QPoint(w * 3 / 4, h * 3 / 4));
    const Control3DParameter click = Compute3DParameter(w, h, {w * 3 / 4, h / 4, w * 3 / 4, h / 4}, true);
    const Control3DParameter drag = Compute3DParameter(w, h, {w / 4, h / 4, w * 3 / 4, h * 3 / 4}, true);
    // A fixed number beside the computed ones: half the width and height is a factor of 2, so 20,
    // whatever size the surface has.
    EXPECT_EQ(drag.amplify, 20);
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "3D " + std::to_string(click.xOffset) + " " + std::to_string(click.yOffset) + " 0",
                          "3D " + std::to_string(drag.xOffset) + " " + std::to_string(drag.yOffset) + " 20"}));
    // The layer must drop the surface before the play window, which owns it, is deleted.
    layer.Attach(nullptr, {}, {});
    delete play->GetWnd();  // the play window object deletes itself with its windows
    // Runs what the deletion has left in the queue while the owner window still exists.
    DispatchPending();
}

}  // namespace
