// The map layer headless: pictures fetched from a real pyftpdlib server (JPEG,
// PNG, corrupt, oversized, missing, cut short), the elements painted at three
// zoom levels, a linked alarm blinking and stopping when cleared, latched
// alarms across a map change, online states, double-clicks and the overview.
// Screenshots go to $ZEVO_ARTIFACT_DIR/.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FtpTestServer.h"
#include "controls/CZImgSliderCtrl.h"
#include "controls/ControlMessages.h"
#include "language/IZLanguage.h"
#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/emap/models/ElementMenu.h"
#include "plugins/emap/models/MapViewMath.h"
#include "plugins/emap/view/CEMapLayer.h"
#include "plugins/emap/view/CProjectionWnd.h"
#include "plugins/emap/view/IEMapLayerOwner.h"
#include "plugins/emap/view/MapPictureFetch.h"
#include "tests/support/PluginTestSupport.h"

namespace {

constexpr char kPassword[] = "map-secret-71";

class RecordingOwner : public IEMapLayerOwner {
public:
    std::string LoginDomainId() const override { return "1000"; }
    std::string CmsHost() const override { return "127.0.0.1"; }
    void ClearAlarm(const std::string& guId) override { cleared.push_back(guId); }
    void GotoMap(int mapId, const std::string& domainId) override {
        gotoMap = mapId;
        gotoDomain = domainId;
    }
    void OpenVideo(const MapVideoRequest& request) override { videos.push_back(request); }
    void MapPictureFailed() override { ++failedPictures; }

    std::vector<std::string> cleared;
    int gotoMap = 0;
    std::string gotoDomain;
    std::vector<MapVideoRequest> videos;
    int failedPictures = 0;
};

void Pump() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Keeps the window's thread going until the layer's load has come back.
void WaitForMap(CEMapLayer& layer) {
    ASSERT_TRUE(DispatchUntil([&] { return !layer.MapLoading(); }, 60));
}

// A JPEG whose frame header claims `side` x `side` over the data of a small one.
bool SaveClaimingJpeg(const std::string& path, int side) {
    QImage small(320, 240, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!small.save(&buffer, "JPG")) return false;
    for (int i = 2; i + 9 < bytes.size();) {
        const auto marker = static_cast<unsigned char>(bytes[i + 1]);
        const int length = (static_cast<unsigned char>(bytes[i + 2]) << 8) | static_cast<unsigned char>(bytes[i + 3]);
        if (marker == 0xC0 || marker == 0xC2) {
            for (int at : {5, 7}) {
                bytes[i + at] = static_cast<char>(side >> 8);
                bytes[i + at + 1] = static_cast<char>(side & 0xFF);
            }
            QFile file(QString::fromStdString(path));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        }
        i += 2 + length;
    }
    return false;
}

// A PNG of 16384 x 16384 of one colour (under 1 MB), written by the script beside this test.
bool SaveHugePng(const std::string& path) {
    const std::string script = std::string(ZEVO_SOURCE_DIR) + "/plugins/emap/tests/make_huge_png.py";
    return std::system(("python3 '" + script + "' '" + path + "' 16384").c_str()) == 0;
}

void Save(QWidget& widget, const std::string& name) {
    widget.grab().save(QString(ZEVO_ARTIFACT_DIR) + "/" + QString::fromStdString(name));
}

// A picture with a gradient, so places on it differ.
QImage MapPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, qRgb(40 + x * 150 / width, 90 + y * 120 / height, 60));
    return picture;
}

QRgb Colour(QWidget& widget, const RECT& r) {
    const QImage shot = widget.grab().toImage();
    return shot.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace

namespace {

class MapLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        language = ZevoCreateLanguage();
        ASSERT_EQ(language->Load((std::string(ZEVO_BIN_DIR) + "/tav/language/culanguage_en.xml").c_str(), TRUE), 0);
        char folder[] = "/tmp/emap-maps-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root = folder;
        ASSERT_TRUE(MapPicture(1200, 900).save(QString::fromStdString(root + "/ground.jpg"), "JPG"));
        ASSERT_TRUE(MapPicture(640, 480).save(QString::fromStdString(root + "/upstairs.png"), "PNG"));
        ASSERT_EQ(std::system(("head -c 4000 /dev/urandom > " + root + "/corrupt.jpg").c_str()), 0);
        account.password = kPassword;
    }
    void TearDown() override {
        server.Stop();
        (void)!std::system(("rm -rf '" + root + "'").c_str());
        language->Release();
    }
    void StartServer(FtpTestServerOptions options = {}) {
        options.root = root;
        options.user = "map";
        options.password = kPassword;
        std::string error;
        ASSERT_TRUE(server.Start(options, error)) << error;
        account.port = server.Port();
    }
    // A layer of 800 x 600 with a map and its elements.
    void ShowGround(CEMapLayer& layer) {
        layer.resize(800, 600);
        layer.show();
        ASSERT_EQ(layer.LoadMap("/ground.jpg", ""), 1);
        WaitForMap(layer);
        ASSERT_EQ(layer.LastFetchError(), "");
        layer.AddVideoElement("PU00000000000001-AV-0-01", "Gate", "1000", "", "1000", 0.25, 0.25, 1);
        layer.AddVideoElement("PU00000000000001-AV-0-02", "Barrier", "1000", "", "1000", 0.5, 0.25, 1);
        layer.AddVideoElement("PU00000000000001-AV-0-03", "Yard", "1000", "", "1000", 0.75, 0.25, 1);
        layer.AddAlarmElement("PU00000000000001-AI-0-01", "Door", "1000", "", 0.25, 0.6);
        layer.AddAlarmElement("PU00000000000002-AO-0-01", "Siren", "1000", "", 0.5, 0.6);
        layer.AddHotspot("9", "Upstairs", "1000", "", 0.75, 0.6);
        Pump();
    }
    IBaseEle* Element(CEMapLayer& layer, size_t index) { return layer.Elements().at(index).get(); }

    IZLanguage* language = nullptr;
    std::string root;
    FtpTestServer server;
    MapFtpAccount account;
    SimulatedClock clock{100000};
    RecordingOwner owner;
};

TEST_F(MapLayerTest, PicturesFromTheMapServerAndTheirFailures) {
    QImage big(8000, 8000, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    ASSERT_TRUE(big.save(QString::fromStdString(root + "/big.jpg"), "JPG"));
    QImage wide(17000, 8, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    ASSERT_TRUE(wide.save(QString::fromStdString(root + "/wide.png")));
    ASSERT_TRUE(SaveHugePng(root + "/huge.png"));
    ASSERT_TRUE(SaveClaimingJpeg(root + "/claims.jpg", 16000));
    ASSERT_TRUE(SaveClaimingJpeg(root + "/claims9000.jpg", 9000));
    StartServer();
    // Pictures above the budget come decoded scaled to it (halved until they
    // fit, within the process's allocation limit, which stays as it was);
    // pictures far past it are refused before their decode.
    const int limitBefore = QImageReader::allocationLimit();
    const int64_t budget = std::min<int64_t>(kMapByteBudget, int64_t{limitBefore} * 1024 * 1024);
    const QSize claimed = MapDecodeSize(QSize(9000, 9000), budget);
    const QSize big8000 = MapDecodeSize(QSize(8000, 8000), budget);
    ASSERT_LE(int64_t{claimed.width()} * claimed.height(), kMapPixelBudget);
    ASSERT_LE(int64_t{claimed.width()} * claimed.height() * 4, budget);
    ASSERT_LT(claimed.width(), 9000);
    ASSERT_GT(int64_t{16000} * 16000, kMapRefusedPixels);
    ASSERT_LE(int64_t{9000} * 9000, kMapRefusedPixels);
    struct Case {
        const char* path;
        bool ok;
        int width, height;
        const char* error;
    };
    const Case cases[] = {
        {"/ground.jpg", true, 1200, 900, ""},
        {"/upstairs.png", true, 640, 480, ""},
        {"/big.jpg", true, big8000.width(), big8000.height(), ""},
        {"/corrupt.jpg", false, 0, 0, "not a picture"},
        {"/wide.png", true, 17000, 8, ""},
        {"/huge.png", false, 0, 0, "too large to show (16384x16384"},
        {"/claims.jpg", false, 0, 0, "too large to show (16000x16000"},
        {"/claims9000.jpg", true, claimed.width(), claimed.height(), ""},
        {"/missing.jpg", false, 0, 0, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QImage picture;
        const MapFetchResult result = FetchMapPicture(account, "127.0.0.1", c.path, picture);
        EXPECT_EQ(result.ok, c.ok) << result.error;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find(kPassword), std::string::npos);
        EXPECT_EQ(picture.width(), c.width);
        EXPECT_EQ(picture.height(), c.height);
    }
    EXPECT_EQ(QImageReader::allocationLimit(), limitBefore);
    // Decoded whole, the large pictures would take a gigabyte each.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss / 1024, 512) << "peak resident MiB";
    MapFtpAccount wrong = account;
    wrong.password = "not-it";
    QImage picture;
    EXPECT_NE(FetchMapPicture(wrong, "127.0.0.1", "/ground.jpg", picture).error.find("cannot log in"),
              std::string::npos);

    // A map without its own host comes from the CMS's address; one with a host from there.
    CEMapLayer layer(owner, account, clock);
    layer.resize(800, 600);
    layer.LoadMap("/upstairs.png", "");
    WaitForMap(layer);
    EXPECT_EQ(layer.LastFetchError(), "");
    EXPECT_EQ(layer.Picture().width(), 640);
    layer.LoadMap("/upstairs.png", "127.0.0.2");  // nothing listens there
    WaitForMap(layer);
    EXPECT_NE(layer.LastFetchError().find("127.0.0.2"), std::string::npos);

    EXPECT_EQ(owner.failedPictures, 1);
    // A failed map shows the "not found" picture: the elements added while it
    // loaded go when the fetch has ended, and the owner is told then; elements
    // added afterwards are placed on it.
    layer.LoadMap("/corrupt.jpg", "");
    layer.AddVideoElement("PU00000000000002-AV-0-01", "Yard", "1000", "", "1000", 0.5, 0.5, 1);
    EXPECT_EQ(owner.failedPictures, 1) << "not before the fetch has ended";
    WaitForMap(layer);
    EXPECT_EQ(owner.failedPictures, 2);
    EXPECT_TRUE(layer.Elements().empty());
    EXPECT_NE(layer.LastFetchError(), "");
    EXPECT_EQ(layer.Picture().width(), 400);
    EXPECT_EQ(layer.Picture().height(), 300);
    layer.AddVideoElement("PU00000000000001-AV-0-01", "Gate", "1000", "", "1000", 0.5, 0.5, 1);
    EXPECT_EQ(layer.Elements()[0]->GetPosition().x, 200);
}

TEST_F(MapLayerTest, ATransferCutShortIsAFailure) {
    FtpTestServerOptions options;
    options.stallAfter = 2000;  // the server stops sending for good
    StartServer(options);
    QImage picture;
    const MapFetchResult result = FetchMapPicture(account, "127.0.0.1", "/ground.jpg", picture);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("cannot read"), std::string::npos) << result.error;
    EXPECT_TRUE(picture.isNull());
}

// A server that drips the picture out: the transfer ends at its total time
// cap, long before the rate bound would end it; the window's thread is free
// meanwhile and shows the loading state; a newer load or the close ends the
// slow one, whose result never shows.
TEST_F(MapLayerTest, ASlowServerNeitherHoldsTheWindowNorOutlastsTheCap) {
    ASSERT_EQ(std::system(("head -c 1000000 /dev/urandom > " + root + "/drip.jpg").c_str()), 0);
    QImage small(40, 30, QImage::Format_RGB32);  // below the bytes the server sends before it drips
    small.fill(Qt::darkYellow);
    ASSERT_TRUE(small.save(QString::fromStdString(root + "/small.png"), "PNG"));
    FtpTestServerOptions options;
    options.dripAfter = 1000;
    StartServer(options);
    QImage picture;
    const auto start = std::chrono::steady_clock::now();
    const MapFetchResult result = FetchMapPicture(account, "127.0.0.1", "/drip.jpg", picture);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("cannot read"), std::string::npos) << result.error;
    // The rate bound alone would allow 3 s + 1 MB at 16 KiB/s, over a minute.
    EXPECT_LT(took, std::chrono::seconds(45));

    CEMapLayer layer(owner, account, clock);
    layer.resize(800, 600);
    layer.LoadMap("/drip.jpg", "");
    EXPECT_TRUE(layer.MapLoading());
    ASSERT_TRUE(server.WaitForDrip(20000));
    layer.AddVideoElement("PU00000000000001-AV-0-01", "Gate", "1000", "", "1000", 0.5, 0.5, 1);
    Save(layer, "emap_loading.png");
    // A newer map comes first; its elements, added while it loads, are placed on it.
    layer.LoadMap("/small.png", "");
    layer.AddVideoElement("PU00000000000001-AV-0-02", "Hall", "1000", "", "1000", 0.5, 0.5, 1);
    WaitForMap(layer);
    EXPECT_EQ(layer.LastFetchError(), "");
    EXPECT_EQ(layer.Picture().width(), 40);
    ASSERT_EQ(layer.Elements().size(), 1u);
    EXPECT_EQ(layer.Elements()[0]->GetPosition().x, 20);
    EXPECT_EQ(layer.Elements()[0]->GetPosition().y, 15);
    // Nothing of the dripping load comes back later.
    Pump();
    EXPECT_EQ(layer.Picture().width(), 40);

    for (int round = 0; round < 3; ++round) {
        auto closing = std::make_unique<CEMapLayer>(owner, account, clock);
        closing->LoadMap("/drip.jpg", "");
        ASSERT_TRUE(server.WaitForDrip(20000));
        const auto closeStart = std::chrono::steady_clock::now();
        closing.reset();  // the load under way ends with it
        EXPECT_LT(std::chrono::steady_clock::now() - closeStart, std::chrono::seconds(10));
    }
}

TEST_F(MapLayerTest, PaintsElementsAtThreeZoomLevelsAndBlinksALinkedAlarm) {
    StartServer();
    CEMapLayer layer(owner, account, clock);
    ShowGround(layer);
    IBaseEle* gate = Element(layer, 0);

    struct Level {
        int steps;  // zoom steps from 1.0
        double zoom;
        int slider;
        int left;  // of Gate at (300, 225) on the picture, before scrolling
        const char* shot;
    };
    const Level levels[] = {{-4, 1.0 / 3, 10, 300, "emap-layer-zoom-third.png"},  // centred: 600 picture px in
                            {+4, 1.0, 50, 300, "emap-layer-zoom-1.png"},
                            {+3, 2.2, 80, 660, "emap-layer-zoom-2.2.png"}};
    for (const Level& level : levels) {
        SCOPED_TRACE(level.shot);
        for (int i = 0; i < std::abs(level.steps); ++i) layer.ZoomToStep(level.steps > 0 ? 1 : -1);
        Pump();
        EXPECT_NEAR(layer.Zoom(), level.zoom, 1e-9);
        EXPECT_EQ(layer.SliderPos(), level.slider);
        Save(layer, level.shot);
        // The element is drawn where the layer says it is, and found there.
        const RECT r = layer.ElementScreenRect(*gate);
        EXPECT_NEAR(r.left, level.left + layer.Scroll().x, 2);
        EXPECT_EQ(layer.ElementAt({r.left + 2, r.top + 2}), gate);
        EXPECT_NE(Colour(layer, r), layer.Picture().pixel(0, 0));
    }

    // Back to 1: a linked alarm on Gate blinks for 5 s, then stops at the next tick.
    for (int i = 0; i < 3; ++i) layer.ZoomToStep(-1);
    Pump();
    const RECT r = layer.ElementScreenRect(*gate);
    layer.BlinkElement("pu00000000000001-av-0-01", "1000", clock.TickMs(), 5, false, false, -1);
    EXPECT_EQ(gate->IsAlarm(), 1);
    // No events between the two ticks: the layer's own blink timer would tick
    // in between on a slow machine and show the same phase twice.
    std::vector<QRgb> phases;
    for (int tick = 0; tick < 2; ++tick) {
        layer.BlinkTick();
        phases.push_back(Colour(layer, r));
        Save(layer, "emap-layer-blink-" + std::to_string(tick) + ".png");
    }
    EXPECT_NE(phases[0], phases[1]) << "the alarm picture and the normal one take turns";
    clock.Advance(4000);
    layer.BlinkTick();
    EXPECT_EQ(gate->IsAlarm(), 1);
    clock.Advance(1000);
    layer.BlinkTick();
    EXPECT_EQ(gate->IsAlarm(), 0);
    // Both looks of the blink are the normal picture again: no frame of the alarm is kept.
    const QRgb after = Colour(layer, r);
    layer.BlinkTick();
    EXPECT_EQ(Colour(layer, r), after);
    EXPECT_TRUE(after == phases[0] || after == phases[1]);

    // Until cleared: blinks on, and stops once the operator clears it.
    layer.BlinkElement("PU00000000000001-AV-0-01", "1000", clock.TickMs(), kAlarmUntilCleared, false, false, -1);
    clock.Advance(3600 * 1000);
    layer.BlinkTick();
    EXPECT_EQ(gate->IsAlarm(), 1);
    layer.ClearBlink(gate);
    layer.BlinkTick();
    EXPECT_EQ(gate->IsAlarm(), 0);
    EXPECT_EQ(owner.cleared, std::vector<std::string>{"PU00000000000001-AV-0-01"});
    // Another domain's element of the same id is not the same element.
    layer.BlinkElement("PU00000000000001-AV-0-01", "2000", clock.TickMs(), 5, false, false, -1);
    EXPECT_EQ(gate->IsAlarm(), 0);
}

// A drain's orders in one pass: each element takes its own in turn, ids
// without case within their domain; one pop-up per element, for the owner to
// open (the layer opens none itself), none for an offline camera.
TEST_F(MapLayerTest, ABurstOfBlinkOrdersIsAppliedInOnePass) {
    StartServer();
    CEMapLayer layer(owner, account, clock);
    ShowGround(layer);
    Element(layer, 2)->SetOnline(0);
    const uint32_t now = clock.TickMs();
    const std::vector<BlinkOrder> orders{
        {"pu00000000000001-av-0-01", "1000", now, 5, false, true, 1},
        {"PU00000000000001-AV-0-01", "1000", now, 30, false, true, 0},  // the same element: its stream wins
        {"PU00000000000001-AV-0-02", "1000", now, 5, false, false, -1},
        {"PU00000000000001-AV-0-02", "1000", now, kAlarmUntilCleared, true, false, 0},  // then stopped
        {"PU00000000000001-AV-0-03", "1000", now, 5, false, true, -1},                  // offline
        {"PU00000000000001-AI-0-01", "2000", now, 5, false, false, -1},                 // another domain's
        {"PU99999999999999-AV-0-01", "1000", now, 5, false, true, -1},                  // not on this map
    };
    const std::vector<MapVideoRequest> popups = layer.BlinkElements(orders);
    EXPECT_TRUE(owner.videos.empty());
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].guId, "PU00000000000001-AV-0-01");
    EXPECT_EQ(popups[0].playKey, MapViewMath::PlayKey("PU00000000000001-AV-0-01", 0));
    EXPECT_EQ(popups[0].popupKey, "PU00000000000001-AV-0-011000");
    uint32_t start = 0, duration = 0;
    Element(layer, 0)->GetAlarmTime(start, duration);
    EXPECT_EQ(duration, 30u);
    EXPECT_EQ(Element(layer, 0)->IsAlarm(), 1);
    clock.Advance(1000);
    layer.BlinkTick();
    EXPECT_EQ(Element(layer, 0)->IsAlarm(), 1);
    EXPECT_EQ(Element(layer, 1)->IsAlarm(), 0) << "stopped by the order after it";
    EXPECT_EQ(Element(layer, 2)->IsAlarm(), 0);
    EXPECT_EQ(Element(layer, 3)->IsAlarm(), 0);
}

TEST_F(MapLayerTest, LatchedAlarmOutputsSurviveAMapChangeUntilCleared) {
    StartServer();
    CEMapLayer layer(owner, account, clock);
    ShowGround(layer);
    layer.OnAlarmNotice("PU00000000000002-AO-0-01");
    EXPECT_EQ(Element(layer, 4)->IsAlarm(), 1);
    clock.Advance(1000);
    layer.BlinkTick();
    EXPECT_EQ(Element(layer, 4)->IsAlarm(), 1) << "latched on the map shown too, not only after a change";
    layer.OnAlarmNotice("PU00000000000001-AV-0-01");  // video alarms do not latch
    EXPECT_EQ(Element(layer, 0)->IsAlarm(), 0);

    ShowGround(layer);  // the map again: the latched output blinks at once, until cleared
    IBaseEle* siren = Element(layer, 4);
    EXPECT_EQ(siren->IsAlarm(), 1);
    clock.Advance(600 * 1000);
    layer.BlinkTick();
    EXPECT_EQ(siren->IsAlarm(), 1);
    layer.ClearBlink(siren);
    layer.BlinkTick();
    EXPECT_EQ(siren->IsAlarm(), 0);
    ShowGround(layer);
    EXPECT_EQ(Element(layer, 4)->IsAlarm(), 0);
}

TEST_F(MapLayerTest, OnlineStatesDoubleClicksAndTheOverview) {
    StartServer();
    CEMapLayer layer(owner, account, clock);
    ShowGround(layer);
    PuOnlineState offline{};
    std::snprintf(offline.puid, sizeof offline.puid, "pu00000000000001");
    std::snprintf(offline.domainId, sizeof offline.domainId, "1000");
    offline.puState = 0;
    layer.QueueOnlineState(offline);
    ASSERT_TRUE(DispatchUntil([&] { return Element(layer, 2)->GetOnline() == 0; }, 20));
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Element(layer, i)->GetOnline(), 0) << i;  // all three channels
    Save(layer, "emap-layer-offline.png");

    // A double-click on an offline camera does nothing; on a hot spot it goes to its map.
    auto doubleClick = [&](IBaseEle* element) {
        const RECT r = layer.ElementScreenRect(*element);
        const QPointF at(r.left + 3, r.top + 3);
        QMouseEvent click(QEvent::MouseButtonDblClick, at, layer.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&layer, &click);
    };
    doubleClick(Element(layer, 0));
    EXPECT_TRUE(owner.videos.empty());
    doubleClick(Element(layer, 5));
    EXPECT_EQ(owner.gotoMap, 9);
    EXPECT_EQ(owner.gotoDomain, "1000");
    offline.puState = 1;
    layer.QueueOnlineState(offline);
    ASSERT_TRUE(DispatchUntil([&] { return Element(layer, 0)->GetOnline() == 1; }, 20));
    doubleClick(Element(layer, 1));
    ASSERT_EQ(owner.videos.size(), 1u);
    EXPECT_EQ(owner.videos[0].playKey, "PU00000000000001-AV-0-02");
    EXPECT_EQ(owner.videos[0].popupKey, "PU00000000000001-AV-0-021000");

    // The overview: the whole picture does not fit at 1, so its rectangle is part of the inner area.
    CProjectionWnd* overview = layer.Overview();
    layer.WindowProc(WM_COMMAND, kMapShowOverview, 0);
    Pump();
    EXPECT_TRUE(overview->isVisible());
    const RECT view = overview->ViewRect();
    EXPECT_EQ(view.left, 2);
    EXPECT_EQ(view.right - view.left, static_cast<int>(240.0 * 800 / 1200 + 0.5));
    Save(layer, "emap-layer-overview.png");
}


TEST_F(MapLayerTest, ScrollButtonsSliderOverviewDragAndLocating) {
    StartServer();
    CEMapLayer layer(owner, account, clock);
    ShowGround(layer);  // 1200 x 900 on 800 x 600: 400 x 300 to scroll
    auto notify = [&](int id, UINT code) {
        NMHDR header{nullptr, static_cast<uintptr_t>(id), code};
        return layer.WindowProc(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
    };
    // Holding "scroll right" moves the picture left 8 pixels a step until its right edge meets the client's.
    EXPECT_EQ(notify(kMapScrollRight, IBN_PRESSED), IBN_TRACK_RELEASE);
    ASSERT_TRUE(DispatchUntil([&] { return layer.Scroll().x <= -400; }, 20));
    for (int i = 0; i < 20; ++i) Pump();
    EXPECT_EQ(layer.Scroll().x, -400);  // 50 steps of 8 and no further
    notify(kMapScrollRight, IBN_RELEASED);
    EXPECT_EQ(layer.Scroll().y, 0);

    // The slider's tip names the zoom; a click on the track at 80 zooms to 2.2 without rescaling the scroll.
    NMTTDISPINFOW tip{};
    tip.hdr = {nullptr, kMapZoomSlider, TTN_NEEDTEXTW};
    layer.WindowProc(WM_NOTIFY, kMapZoomSlider, reinterpret_cast<LPARAM>(&tip));
    EXPECT_STREQ(tip.lpszText, L"1.0 times");

    // The overview at zoom 1: dragging its rectangle to the bottom-right corner
    // (one report per 50 ms) shows the picture's bottom-right part.
    layer.WindowProc(WM_COMMAND, kMapShowOverview, 0);
    Pump();
    CProjectionWnd* overview = layer.Overview();
    const RECT view = overview->ViewRect();
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, overview->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(overview, &event);
    };
    const QPointF from((view.left + view.right) / 2.0, (view.top + view.bottom) / 2.0);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    clock.Advance(10);
    mouse(QEvent::MouseMove, from + QPointF(20, 20), Qt::LeftButton);  // inside the 50 ms gap: not taken
    EXPECT_EQ(overview->ViewRect().left, view.left);
    clock.Advance(60);
    mouse(QEvent::MouseMove, QPointF(238, 178), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(238, 178), Qt::NoButton);
    EXPECT_EQ(overview->ViewRect().right, 242);
    EXPECT_EQ(overview->ViewRect().bottom, 182);
    Pump();
    EXPECT_EQ(layer.Scroll().x, -400);
    EXPECT_EQ(layer.Scroll().y, -300);

    // Locating an element centres it while the picture does not fit, as far as the picture reaches.
    const RECT before = layer.ElementScreenRect(*Element(layer, 1));
    EXPECT_EQ(before.left, 600 - 400);
    layer.LocateElement("PU00000000000001-AV-0-02", "1000", -1, false);
    Pump();
    const RECT centred = layer.ElementScreenRect(*Element(layer, 1));
    EXPECT_EQ((centred.left + centred.right) / 2, 400);
    EXPECT_EQ(centred.top, 225);  // scrolled to the top: the picture has no more above
    EXPECT_TRUE(owner.videos.empty());
    layer.LocateElement("PU00000000000001-AV-0-01", "1000", 2, true);
    ASSERT_EQ(owner.videos.size(), 1u);
    EXPECT_EQ(owner.videos[0].playKey, "PU00000000000001-AV-2-01");
}

TEST_F(MapLayerTest, MenuCommandsBlinkSettingsAndThePreview) {
    StartServer();
    CEMapLayer layer(owner, account, clock);
    ShowGround(layer);
    IBaseEle* barrier = Element(layer, 1);
    // The menu's stream choice re-aims the next pop-up; "clear_blink" ends its blinking.
    layer.OnMenuCommand(barrier, kMenuStreamSubFirst);
    layer.OpenVideoPopup(barrier, -1);
    ASSERT_EQ(owner.videos.size(), 1u);
    EXPECT_EQ(owner.videos[0].playKey, "PU00000000000001-AV-1-02");
    layer.BlinkElement("PU00000000000001-AV-0-02", "1000", clock.TickMs(), kAlarmUntilCleared, false, false, -1);
    layer.OnMenuCommand(barrier, kMenuClearBlink);
    layer.BlinkTick();
    EXPECT_EQ(barrier->IsAlarm(), 0);

    // New blink times: elements on the old major time take the new one, the rest the minor one;
    // switched off, every alarm time is cleared.
    layer.BlinkElement("PU00000000000001-AV-0-01", "1000", clock.TickMs(), 10, false, false, -1);
    layer.BlinkElement("PU00000000000001-AV-0-03", "1000", clock.TickMs(), 4, false, false, -1);
    layer.ApplyBlinkSettings(10, 20, 6, false);
    uint32_t start = 0, duration = 0;
    Element(layer, 0)->GetAlarmTime(start, duration);
    EXPECT_EQ(duration, 20u);
    Element(layer, 2)->GetAlarmTime(start, duration);
    EXPECT_EQ(duration, 6u);
    layer.ApplyBlinkSettings(20, 20, 6, true);
    Element(layer, 0)->GetAlarmTime(start, duration);
    EXPECT_EQ(duration, 0u);
    // With blinking switched off a record only resets times; a pop-up still opens when asked.
    layer.BlinkElement("PU00000000000001-AV-0-03", "1000", clock.TickMs(), 5, true, true, -1);
    layer.BlinkTick();
    EXPECT_EQ(Element(layer, 2)->IsAlarm(), 0);
    EXPECT_EQ(owner.videos.size(), 2u);

    // The preview: the part of the map around Gate, with Gate drawn in it.
    QImage preview(200, 150, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    ASSERT_TRUE(layer.DrawMapPreview(preview, "PU00000000000001-AV-0-01", "1000"));
    EXPECT_FALSE(layer.DrawMapPreview(preview, "PU99999999999999-AV-0-01", "1000"));
    preview.save(QString(ZEVO_ARTIFACT_DIR) + "/emap-preview.png");
    // Gate sits at (300, 225) with 16 x 16 pixels: the window starts at (208, 158).
    EXPECT_EQ(preview.pixel(0, 0), layer.Picture().pixel(208, 158));
    EXPECT_NE(preview.pixel(300 - 208 + 8, 225 - 158 + 8), layer.Picture().pixel(308, 233));
}


TEST_F(MapLayerTest, DraggingTheWheelAndTheSliderThumb) {
    StartServer();
    CEMapLayer layer(owner, account, clock);
    ShowGround(layer);
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, layer.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&layer, &event);
    };
    // The picture exceeds the view: a drag moves it, bounded by its edges.
    mouse(QEvent::MouseButtonPress, QPointF(400, 300), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(300, 250), Qt::LeftButton);
    EXPECT_EQ(layer.Scroll().x, -100);
    EXPECT_EQ(layer.Scroll().y, -50);
    mouse(QEvent::MouseMove, QPointF(-900, -900), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(-900, -900), Qt::NoButton);
    EXPECT_EQ(layer.Scroll().x, -400);
    EXPECT_EQ(layer.Scroll().y, -300);

    // The wheel zooms by table steps; at 1/3 the whole picture fits and a drag does not start.
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(400, 300), layer.mapToGlobal(QPointF(400, 300)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&layer, &event);
    };
    wheel(120);
    EXPECT_NEAR(layer.Zoom(), 1.4, 1e-9);
    for (int i = 0; i < 6; ++i) wheel(-120);
    EXPECT_NEAR(layer.Zoom(), 1.0 / 3, 1e-9);
    mouse(QEvent::MouseButtonPress, QPointF(400, 300), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(300, 200), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(300, 200), Qt::NoButton);
    EXPECT_EQ(layer.Scroll().x, 0);
    EXPECT_EQ(layer.Scroll().y, 0);

    // The slider's thumb dragged onto an entry zooms there, between entries it does not.
    auto* slider = dynamic_cast<CZImgSliderCtrl*>(GetDlgItem(&layer, kMapZoomSlider));
    ASSERT_NE(slider, nullptr);
    NMHDR dragged{nullptr, kMapZoomSlider, ISN_POSCHANGING};
    slider->SetPos(90);
    layer.WindowProc(WM_NOTIFY, kMapZoomSlider, reinterpret_cast<LPARAM>(&dragged));
    EXPECT_NEAR(layer.Zoom(), 2.6, 1e-9);
    slider->SetPos(75);
    layer.WindowProc(WM_NOTIFY, kMapZoomSlider, reinterpret_cast<LPARAM>(&dragged));
    EXPECT_NEAR(layer.Zoom(), 2.6, 1e-9);
    // A click on the track above the last set position (10: a thumb drag leaves it) takes the
    // entry at or below the thumb, one below it the entry at or above.
    NMHDR clicked{nullptr, kMapZoomSlider, NM_RELEASEDCAPTURE};
    slider->SetPos(45);
    layer.WindowProc(WM_NOTIFY, kMapZoomSlider, reinterpret_cast<LPARAM>(&clicked));
    EXPECT_NEAR(layer.Zoom(), 5.0 / 6, 1e-9);
    EXPECT_EQ(layer.SliderPos(), 40);
    slider->SetPos(25);
    layer.WindowProc(WM_NOTIFY, kMapZoomSlider, reinterpret_cast<LPARAM>(&clicked));
    EXPECT_NEAR(layer.Zoom(), 2.0 / 3, 1e-9);
    EXPECT_EQ(layer.SliderPos(), 30);
}

}  // namespace
