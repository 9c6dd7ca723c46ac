// Skinned windows on a real X server (Xvfb with openbox, started by
// skinned_windows_x11.sh), driven by real pointer events (xdotool, XTest) and
// found by accessible names: a rectangle dragged in an area editor is drawn
// and applied whatever window holds the editor (the live digital zoom, the
// playback zoom, the motion-detection page in its sheet); a click on a
// window's face leaves it where it was while a drag of the face moves it; the
// OSD position box shows over its dialog and its live picture, wherever the
// dialog goes, and never over another program's window.
#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "controls/CAlphaWnd.h"
#include "controls/CAlphaWndCluster.h"
#include "display/VShow.h"
#include "pages/tests/PageTestSupport.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "plugins/hisvideo/engine/IFileCodec.h"
#include "plugins/hisvideo/view/CVideoZoomDlg.h"
#include "plugins/kit/CCellZoomDlg.h"
#include "plugins/rtvideo/pages/CAreaPageBase.h"
#include "plugins/rtvideo/pages/COSDRectDlg.h"
#include "plugins/rtvideo/pages/CVideoParamSheetEx.h"
#include "plugins/rtvideo/pages/tests/AreaTestSupport.h"
#include "plugins/rtvideo/pages/tests/VideoSheetTestSupport.h"
#include "tests/support/cms/SimElement.h"

namespace {

constexpr const char* kSheetGu = "1000000000000001-AV-1-07";

// ---- the pointer, as the operator moves it --------------------------------

// Runs xdotool, then lets the windows handle what the X server sent them.
void Pointer(const QStringList& arguments, int settleMs = 40) {
    QProcess xdotool;
    xdotool.start("xdotool", arguments);
    ASSERT_TRUE(xdotool.waitForFinished(10000)) << "xdotool did not end: " << arguments.join(' ').toStdString();
    ASSERT_EQ(xdotool.exitCode(), 0) << "xdotool " << arguments.join(' ').toStdString();
    QTest::qWait(settleMs);
}
void MoveTo(QPoint at) { Pointer({"mousemove", QString::number(at.x()), QString::number(at.y())}); }
void Press() { Pointer({"mousedown", "1"}); }
void Release() { Pointer({"mouseup", "1"}, 150); }
// Presses at `from`, moves to `to` in steps with the button held and releases there.
void Drag(QPoint from, QPoint to) {
    MoveTo(from);
    Press();
    constexpr int kSteps = 16;
    for (int i = 1; i <= kSteps; ++i) MoveTo(from + (to - from) * i / kSteps);
    Release();
}
void Click(QPoint at) {
    MoveTo(at);
    Pointer({"click", "1"}, 150);
}

// ---- windows --------------------------------------------------------------

// The widget of `root` (or `root` itself) with that accessible name, as an
// assistive tool finds it: a button without one is named by its text.
QWidget* Named(QWidget* root, const QString& name) {
    std::vector<QWidget*> all{root};
    for (QWidget* child : root->findChildren<QWidget*>()) all.push_back(child);
    for (QWidget* widget : all) {
        if (!widget->isVisible()) continue;
        QString shown = widget->accessibleName();
        if (auto* button = qobject_cast<QAbstractButton*>(widget); button && shown.isEmpty()) shown = button->text();
        if (shown == name) return widget;
    }
    return nullptr;
}

QPoint CentreOf(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

// Where the X server has the window now: while the window manager moves a
// window, the window itself hears of its place only when the move ends.
QPoint ServerPos(QWidget* window) {
    QProcess xdotool;
    xdotool.start("xdotool", {"getwindowgeometry", QString::number(window->winId())});
    xdotool.waitForFinished(10000);
    const QString told = QString::fromUtf8(xdotool.readAllStandardOutput());
    const int at = told.indexOf("Position: ");
    if (at < 0) return QPoint(-100000, -100000);
    const QStringList xy = told.mid(at + 10).section(' ', 0, 0).split(',');
    return xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : QPoint(-100000, -100000);
}

// Waits up to 5 s for `done`.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        QTest::qWait(50);
    }
    return done();
}

// Shows the window and waits until the window manager has placed it and it stays put.
void ShowPlaced(QWidget* window, QPoint at) {
    window->move(at);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QPoint last;
    for (int stable = 0, tries = 0; stable < 3 && tries < 100; ++tries) {
        QTest::qWait(100);
        stable = window->pos() == last ? stable + 1 : 0;
        last = window->pos();
    }
    // Seen under openbox: a dialog shown after others had been shown and
    // hidden believed itself at 0,0 where the X server had it at its place.
    // Moved once more, both agree.
    if (ServerPos(window) != window->pos()) {
        window->move(at + QPoint(1, 1));
        window->move(at);
        ASSERT_TRUE(WaitFor([&] { return ServerPos(window) == window->pos(); }))
            << "the window and the X server disagree on its place";
    }
}

// The pixels of the screen's rectangle that are of the colour `pure` says.
int PixelsOnScreen(const QRect& area, const std::function<bool(const QColor&)>& pure) {
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    int found = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (pure(shot.pixelColor(x, y))) ++found;
    return found;
}
// The area frame's green.
int GreenPixelsOnScreen(const QRect& area) {
    return PixelsOnScreen(area, [](const QColor& c) { return c.green() > 200 && c.red() < 80 && c.blue() < 80; });
}
// The preview picture's blue.
int BluePixelsOnScreen(const QRect& area) {
    return PixelsOnScreen(area, [](const QColor& c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; });
}

// Where a widget is on the screen as the X server has its window now.
QRect OnScreen(QWidget* widget) {
    QWidget* top = widget->window();
    return QRect(ServerPos(top) + widget->mapTo(top, QPoint(0, 0)), widget->size());
}

// ---- the windows that hold an area editor ---------------------------------

// The live digital zoom of a play cell, the cell's decoder reduced to what it is told.
class RecordingCellZoom : public CCellZoomDlg {
public:
    RecordingCellZoom() : CCellZoomDlg(2026, nullptr) {}
    void Start(int width, int height) { StartDrawing(width, height); }
    std::vector<std::optional<RECT>> zooms;

protected:
    void ZoomTo(RECT* area) override { zooms.push_back(area ? std::optional<RECT>(*area) : std::nullopt); }
    bool HasCell() const override { return true; }
    void DropCell() override {}
};

// A record session as the playback zoom drives it: a 320 x 240 picture; the region it is told.
class RecordingSession : public IFileCodec {
public:
    int Control(int code, int, void* pointer) override {
        if (code == kControlHasDecoder) return 1;
        if (code == kControlVideoInfo && pointer) {
            static_cast<ZVideoInfo*>(pointer)->width = 320;
            static_cast<ZVideoInfo*>(pointer)->height = 240;
        }
        if (code == kControlDigitalZoom)
            region = pointer ? std::optional<RECT>(*static_cast<RECT*>(pointer)) : std::nullopt;
        return 0;
    }
    std::optional<RECT> region;
};

// The sheet's context whose preview is a live picture: a display card on the
// preview window, filled with a blue picture 25 times a second from a
// thread of its own, as a decoder fills it.
class PlayingVideoContext : public SimVideoContext {
public:
    using SimVideoContext::SimVideoContext;
    ~PlayingVideoContext() { Stop(); }

    void PlayPreview(QWidget* window, ZPlayChannelInfo* channel) override {
        SimVideoContext::PlayPreview(window, channel);
        Stop();
        constexpr int kWidth = 352, kHeight = 288;
        m_card = CreateCard(nullptr, kWidth, kHeight, 0, WindowHandle(window));
        if (!m_card) return;
        m_playing = true;
        m_decoder = std::thread([this] {
            std::vector<uint8_t> blue(size_t(kWidth) * kHeight * 4, 0);
            for (size_t i = 0; i < blue.size(); i += 4) {
                blue[i] = 255;  // B, G, R, A
                blue[i + 3] = 255;
            }
            while (m_playing) {
                FillCard(m_card, blue.data(), static_cast<int32_t>(blue.size()), nullptr, nullptr);
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
        });
    }
    void StopPreview(QWidget* window) override {
        SimVideoContext::StopPreview(window);
        Stop();
    }

private:
    void Stop() {
        m_playing = false;
        if (m_decoder.joinable()) m_decoder.join();
        if (m_card) CloseCard(m_card);
        m_card = nullptr;
    }
    IVideoShow* m_card = nullptr;
    std::atomic<bool> m_playing{false};
    std::thread m_decoder;
};

// A window with an area editor on the screen, how drawing is allowed in it
// and what it applied (in the editor's reference picture).
struct EditorScene {
    std::shared_ptr<void> owned;
    QWidget* window = nullptr;
    CAlphaWndCluster* editor = nullptr;
    std::function<void()> arm = [] {};
    std::function<std::optional<RECT>()> applied;
};

class SkinnedWindowsX11 : public SimPageTest {
public:
    EditorScene LiveZoom() {
        auto zoom = std::make_shared<RecordingCellZoom>();
        ShowPlaced(zoom.get(), {300, 200});
        zoom->Start(704, 576);
        EditorScene scene;
        scene.owned = zoom;
        scene.window = zoom.get();
        scene.editor = dynamic_cast<CAlphaWndCluster*>(Named(zoom.get(), "Zoom"));
        scene.applied = [zoom]() -> std::optional<RECT> {
            return zoom->zooms.empty() ? std::nullopt : zoom->zooms.back();
        };
        return scene;
    }
    EditorScene PlaybackZoom() {
        struct Held {
            RecordingSession session;
            QWidget cell;
            CVideoZoomDlg zoom{nullptr};
        };
        auto held = std::make_shared<Held>();
        held->zoom.move(320, 180);
        held->zoom.Open();
        ShowPlaced(&held->zoom, {320, 180});
        held->zoom.AttachSession(&held->session, WindowHandle(&held->cell));
        EditorScene scene;
        scene.owned = held;
        scene.window = &held->zoom;
        scene.editor = dynamic_cast<CAlphaWndCluster*>(Named(&held->zoom, "Zoom"));
        scene.applied = [held] { return held->session.region; };
        return scene;
    }
    EditorScene MotionPage() {
        cmssim::SimElement fields;
        fields.Add("moveEnable", 1);
        fields.Add("sensitiveLevel", 2);
        fields.Add("detectInterval", 5);
        fields.Add("maxWidth", 704);
        fields.Add("maxHeight", 576);
        fields.Add("detectArea") = AreaFields("detectArea", {});
        state->Store("MoveAlarmParameter", kSheetGu, fields);
        video.ability = DeviceAbilityRecord{};
        video.ability->bytes[77] = 1;  // motion detection only: image, PTZ, recording plan, motion
        auto sheet = std::make_shared<CVideoParamSheetEx>(TestChannel(kSheetGu), video, L"Channel", nullptr);
        sheet->SetButtonTexts(L"OK", L"Cancel", L"Apply");
        ShowPlaced(sheet.get(), {120, 60});
        sheet->SetActivePage(3, FALSE);
        QTest::qWait(200);
        EditorScene scene;
        scene.owned = sheet;
        scene.window = sheet.get();
        scene.editor = dynamic_cast<CAlphaWndCluster*>(Named(sheet.get(), "Detection areas"));
        CVideoParamSheetEx* shown = sheet.get();
        scene.arm = [shown] {
            QWidget* add = Named(shown, "Add");
            ASSERT_NE(add, nullptr) << "no Add button";
            Click(CentreOf(add));
        };
        scene.applied = [this, shown]() -> std::optional<RECT> {
            QWidget* apply = Named(shown, "Apply");
            if (!apply) return std::nullopt;
            Click(CentreOf(apply));
            WaitFor([this] { return Count("SetMoveAlarmParameter") > 0; });
            if (Count("SetMoveAlarmParameter") == 0) return std::nullopt;
            const auto rects =
                SentRects(sim.RequestsOfType("SetMoveAlarmParameter").back().message.Fields(), "detectArea");
            if (rects.size() != 1) return std::nullopt;
            return RECT{rects[0][0], rects[0][1], rects[0][2], rects[0][3]};
        };
        return scene;
    }

protected:
    SimVideoContext video{context};
};

TEST_F(SkinnedWindowsX11, ARectangleDraggedInAnAreaEditorIsDrawnAndApplied) {
    const struct {
        const char* name;
        EditorScene (SkinnedWindowsX11::*open)();
    } cases[] = {
        {"the live digital zoom", &SkinnedWindowsX11::LiveZoom},
        {"the playback zoom", &SkinnedWindowsX11::PlaybackZoom},
        {"the motion-detection page in its sheet", &SkinnedWindowsX11::MotionPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorScene scene = (this->*c.open)();
        ASSERT_NE(scene.editor, nullptr) << "no area editor by its accessible name";
        scene.arm();
        const QPoint windowAt = ServerPos(scene.window);
        const QSize size = scene.editor->size();
        const QPoint from(size.width() / 5, size.height() / 5);
        const QPoint to(size.width() * 3 / 5, size.height() * 7 / 10);
        Drag(scene.editor->mapToGlobal(from), scene.editor->mapToGlobal(to));

        EXPECT_EQ(ServerPos(scene.window), windowAt) << "the drag moved the window";
        ASSERT_EQ(scene.editor->GetAreaCount(), 1) << "no rectangle drawn";
        const RECT drawn = scene.editor->GetAreaClientRect(0);
        EXPECT_NEAR(drawn.left, from.x(), 2);
        EXPECT_NEAR(drawn.top, from.y(), 2);
        EXPECT_NEAR(drawn.right, to.x(), 2);
        EXPECT_NEAR(drawn.bottom, to.y(), 2);
        // On the screen: the area's frame where it was drawn.
        CAlphaWnd* frame = scene.editor->GetArea(0);
        ASSERT_TRUE(WaitFor([&] { return frame->isVisible(); }));
        EXPECT_EQ(frame->mapToGlobal(QPoint(0, 0)), scene.editor->mapToGlobal(QPoint(drawn.left, drawn.top)));
        const QRect onScreen = OnScreen(frame);
        EXPECT_TRUE(WaitFor([&] { return GreenPixelsOnScreen(onScreen) >= onScreen.width() + onScreen.height(); }))
            << "the area's frame is not on the screen";

        RECT expected = drawn;
        scene.editor->ScaleRect(expected, FALSE);
        const std::optional<RECT> applied = scene.applied();
        ASSERT_TRUE(applied.has_value()) << "the rectangle was not applied";
        EXPECT_NEAR(applied->left, expected.left, 3);
        EXPECT_NEAR(applied->top, expected.top, 3);
        EXPECT_NEAR(applied->right, expected.right, 3);
        EXPECT_NEAR(applied->bottom, expected.bottom, 3);
        scene.window->hide();
    }
}

TEST_F(SkinnedWindowsX11, AClickOnTheFaceLeavesTheWindowPutAndADragMovesIt) {
    const struct {
        const char* name;
        EditorScene (SkinnedWindowsX11::*open)();
        QPoint face;  // a point of the window's face, from its top-left corner
    } cases[] = {
        {"a skinned dialog by its title bar", &SkinnedWindowsX11::LiveZoom, {60, 8}},
        {"a sheet by its face", &SkinnedWindowsX11::MotionPage, {200, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorScene scene = (this->*c.open)();
        QWidget* window = scene.window;
        const QPoint start = ServerPos(window);
        ASSERT_EQ(start, window->pos()) << "the window and the X server disagree on its place";
        const QPoint face = window->mapToGlobal(c.face);

        // A quick click, then the pointer wanders off: the window stays.
        Click(face);
        MoveTo(face + QPoint(80, 60));
        MoveTo(face + QPoint(120, 90));
        QTest::qWait(400);
        EXPECT_EQ(ServerPos(window), start) << "the window follows the pointer after a click";
        Click(face + QPoint(300, 300));  // ends a move the click may have left
        QTest::qWait(300);
        if (ServerPos(window) != start) {
            window->move(start);  // the drag below starts where it should
            WaitFor([&] { return ServerPos(window) == start; });
        }

        // A drag of the face moves the window with the pointer, until the release.
        Drag(face, face + QPoint(90, 70));
        QPoint moved;
        EXPECT_TRUE(WaitFor([&] {
            moved = ServerPos(window) - start;
            return moved.x() >= 60 && moved.x() <= 95 && moved.y() >= 45 && moved.y() <= 75;
        })) << "moved by "
            << moved.x() << ", " << moved.y();
        const QPoint after = ServerPos(window);
        MoveTo(face + QPoint(200, 150));
        QTest::qWait(300);
        EXPECT_EQ(ServerPos(window), after) << "the window follows the pointer after the drag";
        EXPECT_TRUE(WaitFor([&] { return window->pos() == after; })) << "the window did not hear of its new place";
        window->hide();
    }
}

// The OSD position dialog run modally, as its page runs it, playing its
// preview; the checks run inside its loop once the box's frame and the
// picture are on the screen.
class SkinnedOsdX11 : public SkinnedWindowsX11 {
protected:
    void RunModal(const std::function<void()>& checks) {
        playing.previewRight = true;
        OSDParameter box{};
        box.displayTimeEnable = 1;
        box.timeDisplayX = 100;
        box.timeDisplayY = 51;
        const ZPlayChannelInfo channel = TestChannel(kSheetGu);
        COSDRectDlg shown(playing, channel, 0, box, nullptr);
        dialog = &shown;
        bool ran = false;
        QTimer::singleShot(0, &shown, [&] {
            InsideTheLoop(checks);
            ran = true;
            shown.OnCancel();
        });
        shown.move(200, 150);
        shown.DoModal();
        dialog = nullptr;
        EXPECT_TRUE(ran) << "the dialog's loop ended before the checks";
        EXPECT_EQ(playing.stopped.size(), 1u) << "the preview did not stop";
    }
    void InsideTheLoop(const std::function<void()>& checks) {
        ShowPlaced(dialog, {200, 150});
        editor = dialog->Editor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(WaitFor([&] { return editor->GetAreaCount() == 1 && editor->GetArea(0)->isVisible(); }));
        ASSERT_EQ(playing.previews.size(), 1u) << "the preview did not start";
        ASSERT_TRUE(WaitFor([&] {
            return BluePixelsOnScreen(OnScreen(editor)) > editor->width() * editor->height() / 2;
        })) << "the live picture is not on the screen";
        checks();
    }
    // The box shows where it stands: its whole frame's green is on the screen.
    bool BoxShows() {
        const QRect box = OnScreen(editor->GetArea(0));
        return GreenPixelsOnScreen(box) >= 2 * (box.width() + box.height()) - 8;
    }

    PlayingVideoContext playing{context};
    COSDRectDlg* dialog = nullptr;  // while it runs
    CAlphaWndCluster* editor = nullptr;
};

TEST_F(SkinnedOsdX11, TheOsdBoxIsShownOverItsDialog) {
    RunModal([&] {
        EXPECT_TRUE(WaitFor([&] { return BoxShows(); })) << "the box is not shown over the live picture";

        // The dialog moved by the window manager: the box goes with it.
        const QString id = QString::number(dialog->winId());
        const QPoint to = ServerPos(dialog) + QPoint(90, 60);
        Pointer({"windowmove", "--sync", id, QString::number(to.x()), QString::number(to.y())}, 300);
        ASSERT_TRUE(WaitFor([&] { return ServerPos(dialog) == to; })) << "the dialog did not move";
        EXPECT_TRUE(WaitFor([&] { return BoxShows(); })) << "the box did not follow the moved dialog";

        // Raised and activated again: still over it.
        Pointer({"windowraise", id}, 100);
        Pointer({"windowactivate", "--sync", id}, 300);
        EXPECT_TRUE(WaitFor([&] { return BoxShows(); })) << "the box is not over its raised dialog";
    });
}

TEST_F(SkinnedOsdX11, TheOsdBoxIsNotAboveAnotherProgram) {
    RunModal([&] {
        ASSERT_TRUE(WaitFor([&] { return BoxShows(); }));
        const QRect box = OnScreen(editor->GetArea(0));

        // Another program's window over the dialog, active: the box is under it.
        const QRect cover = OnScreen(dialog).adjusted(-20, -20, 20, 20);
        QProcess other;
        other.start(
            "xmessage",
            {"-geometry", QString("%1x%2+%3+%4").arg(cover.width()).arg(cover.height()).arg(cover.x()).arg(cover.y()),
             "another program"});
        ASSERT_TRUE(other.waitForStarted(10000)) << "xmessage did not start";
        QString otherWindow;
        const bool otherShown = WaitFor([&] {
            QProcess search;
            search.start("xdotool", {"search", "--onlyvisible", "--name", "^xmessage$"});
            search.waitForFinished(5000);
            otherWindow = QString::fromUtf8(search.readAllStandardOutput()).split('\n').first();
            return search.exitCode() == 0 && !otherWindow.isEmpty();
        });
        EXPECT_TRUE(otherShown) << "the other program's window did not show";
        if (otherShown) {
            Pointer({"windowactivate", "--sync", otherWindow}, 500);
            EXPECT_TRUE(WaitFor([&] { return GreenPixelsOnScreen(box) == 0 && BluePixelsOnScreen(box) == 0; }))
                << "the box stays above another program's window: " << GreenPixelsOnScreen(box) << " green pixels";

            // Its own dialog activated again: the box is over it once more.
            Pointer({"windowactivate", "--sync", QString::number(dialog->winId())}, 300);
            EXPECT_TRUE(WaitFor([&] { return BoxShows(); })) << "the box is not over its dialog again";
        }
        other.kill();
        other.waitForFinished(5000);
    });
}

}  // namespace
