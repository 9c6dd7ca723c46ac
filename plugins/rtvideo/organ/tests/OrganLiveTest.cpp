// The roads an operator takes with the simulator's channels, served by the
// GStreamer RTSP server, and the real play window: a double click on a
// channel in the panel plays it in the selected cell; the motion-detection
// page of the channel's video sheet shows the live picture under its area
// editor, sends the areas drawn over it in the device's picture size and
// stops the picture when the sheet closes.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <QDir>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "RtspTestServer.h"
#include "controls/CAlphaWnd.h"
#include "controls/CImgButton.h"
#include "controls/CListCtrlSheet.h"
#include "device/ZevoDevice.h"
#include "palette/Palette.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/organ/tests/OrganTestSupport.h"
#include "plugins/rtvideo/pages/CMDParamPage.h"
#include "plugins/rtvideo/pages/tests/AreaTestSupport.h"
#include "stream/KolStream.h"

namespace {

// The camera's picture: the stream is D1 and the device reports the same size.
constexpr int kPictureWidth = 704;
constexpr int kPictureHeight = 576;

RtspTestServerOptions CameraPicture() {
    RtspTestServerOptions options;
    options.width = kPictureWidth;
    options.height = kPictureHeight;
    return options;
}

// The share of the pixels sampled every third row and column that `counts`.
double ShareOf(const QImage& picture, const std::function<bool(QRgb)>& counts) {
    if (picture.isNull()) return 0;
    int hits = 0, samples = 0;
    for (int y = 2; y < picture.height() - 2; y += 3) {
        for (int x = 2; x < picture.width() - 2; x += 3) {
            hits += counts(picture.pixel(x, y));
            ++samples;
        }
    }
    return samples ? double(hits) / samples : 0;
}

// The share of pixels that are not black: the test picture is a white ball over black.
// The ball keeps its size in pixels, so it covers about 0.4 % of a D1 picture whatever it is shown in.
constexpr double kBallShare = 0.001;

double LitShare(const QImage& picture) {
    return ShareOf(picture, [](QRgb pixel) { return qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 60; });
}

// The share of pixels that differ from the grey face the area editor paints without a picture.
double ShareOffFace(const QImage& picture) {
    const QColor face = ToQColor(Palette::kClusterFace);
    return ShareOf(picture, [&face](QRgb pixel) {
        return std::abs(qRed(pixel) - face.red()) + std::abs(qGreen(pixel) - face.green()) +
                   std::abs(qBlue(pixel) - face.blue()) >
               30;
    });
}

// The camera's picture covers the area editor's face.
bool ShowsLivePicture(QWidget* editor) {
    const QImage shown = editor->grab().toImage();
    return ShareOffFace(shown) >= 0.9 && LitShare(shown) >= kBallShare;
}

// The established TCP connections of this machine whose far end is 127.0.0.1:port: our
// RTSP connections to the server (its own side has the port at its near end).
int ConnectionsTo(uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        unsigned address = 0, remotePort = 0;
        if (std::sscanf(remote.c_str(), "%8X:%4X", &address, &remotePort) != 2) continue;
        // The address as the kernel prints it: 127.0.0.1 in the machine's byte order.
        count += address == htonl(INADDR_LOOPBACK) && remotePort == port && state == "01";
    }
    return count;
}

class OrganLiveTest : public PanelFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(ZSreamNonBlockInit(), 0);
        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
        PanelFixture::SetUp();
        deviceSettings.mediaUrlTemplate = server.Url() + "?channel={guId}";
        cmssim::InstallDeviceHandlers(sim, deviceSettings);

        // The real play window, in place of the recording one.
        views.resize(640, 480);
        realPlayWnd = ZCreatePlayWnd();
        ASSERT_NE(realPlayWnd, nullptr);
        const RECT rect{0, 0, 640, 480};
        ASSERT_EQ(realPlayWnd->Create(WindowHandle(&views), &rect, 100), 0);
        realPlayWnd->ReserveWindows(4);
        ASSERT_EQ(realPlayWnd->SetSplit(2, 2, FALSE), 0);
        views.show();
        owner.playWnd = realPlayWnd;
        owner.transport = ZSTREAM_TRANSPORT_INTERLEAVED;
    }
    void TearDown() override {
        PanelFixture::TearDown();
        if (realPlayWnd) realPlayWnd->StopAll(TRUE);
        server.Stop();
    }

    RtspTestServer server{CameraPicture()};
    QWidget views;
    IVideoPlayWnd* realPlayWnd = nullptr;
};

TEST_F(OrganLiveTest, DoubleClickShowsTheCameraInTheSelectedCell) {
    Login();
    realPlayWnd->SelectWindow(2);
    TreeNotice(kNodeTreeDoubleClick, Node(ChannelId(kHall, 1)));
    auto lit = [&] {
        if (realPlayWnd->IsPlaying(2) != 1) return false;
        QWidget* video = WidgetFromHandle(realPlayWnd->GetVideoHwnd(2));
        return video && LitShare(video->grab().toImage()) >= kBallShare;
    };
    const bool shown = DispatchUntil(lit, 60000);
    realPlayWnd->GetWnd()->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/organ-live.png"));
    EXPECT_TRUE(shown);
    ZPlayChannelInfo info{};
    ASSERT_EQ(realPlayWnd->GetChannelInfo(2, &info), 0);
    EXPECT_EQ(std::string(info.channelId), ChannelId(kHall, 1));
    EXPECT_EQ(realPlayWnd->IsPlaying(0), 0);
}

TEST_F(OrganLiveTest, AreasDrawnOverTheLivePreviewReachTheDeviceInItsPictureSize) {
    const std::string camera = ChannelId(kHall, 1);
    cmssim::SimElement stored;
    stored.Add("moveEnable", 1);
    stored.Add("sensitiveLevel", 2);
    stored.Add("detectInterval", 5);
    stored.Add("maxWidth", kPictureWidth);
    stored.Add("maxHeight", kPictureHeight);
    stored.Add("detectArea") = AreaFields("detectArea", {});
    state->Store("MoveAlarmParameter", camera, stored);
    cmssim::SimElement privacy;
    privacy.Add("hideEnable", 0);
    privacy.Add("maxWidth", kPictureWidth);
    privacy.Add("maxHeight", kPictureHeight);
    privacy.Add("hideArea") = AreaFields("hideArea", {});
    state->Store("HideParameter", camera, privacy);
    Login();

    // Each step is checked inside the modal sheet; what outlives it is kept here.
    std::string firstItem;
    bool sheetOpened = false;
    HWND previewWindow{};
    HWND privacyWindow{};
    bool pictureShown = false;
    int connectionsWhilePlaying = 0;
    QPointer<CVideoParamSheetEx> openSheet;
    QObject timerOwner;
    ChooseVideoParameters(timerOwner, firstItem, [&](CVideoParamSheetEx& sheet) {
        sheetOpened = true;
        openSheet = &sheet;
        CListCtrlSheet* list = sheet.GetPageList();
        ASSERT_NE(list, nullptr);
        auto clickTab = [&](VideoTab tab) {
            const auto found = std::find(sheet.Tabs().begin(), sheet.Tabs().end(), tab);
            const int row = static_cast<int>(found - sheet.Tabs().begin());
            QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier,
                              QPoint(40, row * list->RowHeight() + list->RowHeight() / 2));
        };
        clickTab(VideoTab::Motion);
        auto* page = dynamic_cast<CMDParamPage*>(sheet.GetActivePage());
        ASSERT_NE(page, nullptr);
        CAlphaWndCluster* editor = page->AreaEditor();
        ASSERT_NE(editor, nullptr);
        previewWindow = WindowHandle(editor);

        pictureShown = DispatchUntil([&] { return ShowsLivePicture(editor); }, 60000);
        ASSERT_TRUE(pictureShown) << "no picture in the area editor";
        IZevoPlayCtrl* decoder = realPlayWnd->GetDecoderByHwnd(previewWindow);
        ASSERT_NE(decoder, nullptr) << "the panel's play window plays the preview";
        ZVideoInfo picture{};
        EXPECT_EQ(decoder->GetVideoInfo(&picture, previewWindow), 0);
        decoder->Release();
        EXPECT_EQ(picture.width, kPictureWidth);
        EXPECT_EQ(picture.height, kPictureHeight);
        connectionsWhilePlaying = ConnectionsTo(server.Port());

        // Two areas drawn with the mouse over the picture.
        const int w = editor->width();
        const int h = editor->height();
        QWidget* add = GetDlgItem(page, 2107);
        ASSERT_NE(add, nullptr);
        QTest::mouseClick(add, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        DragOverEditor(editor, QPoint(w / 10, h / 10), QPoint(w * 3 / 10, h * 4 / 10));
        QTest::mouseClick(add, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        DragOverEditor(editor, QPoint(w / 2, h / 2), QPoint(w * 9 / 10, h * 9 / 10));
        ASSERT_EQ(editor->GetAreaCount(), 2);

        // The frames are drawn over the live picture, in the editor's own window.
        const QImage drawn = editor->grab().toImage();
        for (int i = 0; i < 2; ++i) {
            const RECT rect = editor->GetAreaClientRect(i);
            EXPECT_EQ(editor->GetArea(i)->geometry(),
                      QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
            EXPECT_TRUE(editor->GetArea(i)->isVisible());
            EXPECT_EQ(drawn.pixelColor(rect.left, (rect.top + rect.bottom) / 2), QColor(0, 255, 0))
                << "frame " << i << " is not over the picture";
        }

        // The privacy page shows the same live picture in its own editor; the
        // motion page's frames leave with their page and come back with it.
        clickTab(VideoTab::PrivacyArea);
        auto* privacyPage = dynamic_cast<CAreaPageBase*>(sheet.GetActivePage());
        ASSERT_NE(privacyPage, nullptr);
        privacyWindow = WindowHandle(privacyPage->AreaEditor());
        EXPECT_TRUE(DispatchUntil([&] { return ShowsLivePicture(privacyPage->AreaEditor()); }, 60000))
            << "no picture in the privacy page's editor";
        EXPECT_FALSE(editor->GetArea(0)->isVisible());
        clickTab(VideoTab::Motion);
        ASSERT_EQ(sheet.GetActivePage(), page);
        EXPECT_TRUE(editor->GetArea(0)->isVisible());

        // The sheet with its frames over the picture.
        QDir().mkpath(ZEVO_ARTIFACT_DIR);
        EXPECT_TRUE(sheet.grab().save(QString(ZEVO_ARTIFACT_DIR) + "/organ-motion-areas-live.png"));

        QTest::mouseClick(sheet.GetButton(3302), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));  // Apply
        ASSERT_EQ(sim.RequestsOfType("SetMoveAlarmParameter").size(), 1u);
        QTest::mouseClick(sheet.GetButton(3300), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));  // OK
        EXPECT_FALSE(sheet.isVisible()) << "OK with nothing left to send closes the sheet";
    });
    TreeNotice(kNodeTreeRightClick, Node(camera));
    EXPECT_TRUE(DispatchUntil([&] { return sheetOpened && openSheet.isNull(); }, 90000));
    EXPECT_EQ(firstItem, "Video parameters");
    ASSERT_TRUE(pictureShown);

    // The rectangles in the device's picture size: the editor's fractions of 704 x 576.
    const auto requests = sim.RequestsOfType("SetMoveAlarmParameter");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message.Field("guId"), camera);
    const cmssim::SimElement sent = requests[0].message.Fields();
    EXPECT_EQ(sent.ChildText("maxWidth"), std::to_string(kPictureWidth));
    EXPECT_EQ(sent.ChildText("maxHeight"), std::to_string(kPictureHeight));
    const auto rects = SentRects(sent, "detectArea");
    ASSERT_EQ(rects.size(), 2u);
    const double expected[2][4] = {{0.1, 0.1, 0.3, 0.4}, {0.5, 0.5, 0.9, 0.9}};
    for (int i = 0; i < 2; ++i) {
        for (int side = 0; side < 4; ++side) {
            const int size = side % 2 == 0 ? kPictureWidth : kPictureHeight;
            EXPECT_NEAR(rects[i][side], expected[i][side] * size, 4) << "area " << i << " side " << side;
        }
    }

    // The preview stopped with the page: its session is gone and its RTSP connection closed.
    for (HWND window : {previewWindow, privacyWindow}) {
        IZevoPlayCtrl* left = realPlayWnd->GetDecoderByHwnd(window);
        EXPECT_EQ(left, nullptr) << "a session still plays into a closed page's editor";
        if (left) left->Release();
    }
    EXPECT_GE(connectionsWhilePlaying, 1);
    EXPECT_TRUE(DispatchUntil([&] { return ConnectionsTo(server.Port()) == 0; }, 10000))
        << "frames still arrive for the closed preview";
}

}  // namespace
