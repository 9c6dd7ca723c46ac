// The plug-in as the client runs it, headless: loaded by the client's host
// from the installation folder, logged in to the CMS simulator, whose channels
// point at the GStreamer test camera. A double-click on a channel in the tree
// plays it into the selected cell, whose picture then is the camera's (a
// white ball on black).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>

#include "client/host/CTableHost.h"
#include "client/models/TableCatalog.h"
#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "device/ZevoDevice.h"
#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/CZRTVideoTable.h"
#include "plugins/rtvideo/models/CTourRunner.h"
#include "plugins/rtvideo/tests/LiveSiteSupport.h"
#include "plugins/rtvideo/tests/RTVideoTestSupport.h"
#include "plugins/rtvideo/view/CLiveMapPreview.h"
#include "plugins/rtvideo/view/CLiveTours.h"
#include "plugins/rtvideo/view/CMapMiniatureDlg.h"
#include "plugins/rtvideo/view/LiveContextMenu.h"
#include "tests/support/AccessibleNames.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimConfigFile.h"
#include "tests/support/cms/SimDeviceHandlers.h"
#include "tests/support/rtsp/RtspTestServer.h"

namespace {

constexpr const char* kGateCamera = "PU00000000000001-AV-0-01";

class LivePlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        SharedTestSettings();
        ASSERT_EQ(ZSreamNonBlockInit(), 0);  // as the client starts the stream library
        StartSimulatedSite(camera, sim, command, [](cmssim::SimDeviceSettings& device) {
            device.mapLocations[kGateCamera] = cmssim::SimMapLocation{1, 2, 10, 20};
        });
        if (HasFatalFailure()) return;

        host.SetSessionFacts("1;2;3;5;6;", 0, 0);
        parent.resize(1100, 700);
        ASSERT_TRUE(host.LoadTable(kTableLiveVideo, L"Live Video", WindowHandle(&parent))) << host.LastLoadError();
        content = WidgetFromHandle(host.ContentWindow(kTableLiveVideo));
        ASSERT_NE(content, nullptr);
        content->setGeometry(0, 0, 1100, 700);
        parent.show();
        host.InitTables(command, L"session-1", L"1000", L"Simulated domain", L"1", L"Root area", "1;2;3;5;6;");
        host.SelectTab(kTableLiveVideo);
    }
    void TearDown() override {
        host.CloseAll();
        if (command) command->Release();
        sim.Stop();
        camera.Stop();
        ZStreamNonBlockUninit();
    }

    QTreeWidget* Tree() { return content ? content->findChild<QTreeWidget*>() : nullptr; }

    // Opens the tree level by level until the channel's item is there.
    QTreeWidgetItem* FindChannel(const QString& name) {
        QTreeWidgetItem* found = nullptr;
        DispatchUntil(
            [&] {
                QTreeWidget* tree = Tree();
                if (!tree) return false;
                for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                    if ((*it)->text(0) == name) {
                        found = *it;
                        return true;
                    }
                    if (!(*it)->isExpanded()) (*it)->setExpanded(true);
                }
                return false;
            },
            20);
        return found;
    }

    // The selected cell: the large one of the six-window layout, top left of the play area.
    PictureShares SelectedCell() {
        const QImage image = content->grab().toImage();
        const QRect playArea(0, 3, content->width() - 8 - kOrganPanelWidth, content->height() - 40);
        return SharesOf(image, QRect(playArea.left() + 30, playArea.top() + 30, playArea.width() / 2 - 60,
                                     playArea.height() / 2 - 60));
    }

    // Many cells join and leave the camera at once.
    RtspTestServer camera{RtspTestServerOptions::Unshared()};
    cmssim::CmsSimulator sim;
    IZevoCommand* command = nullptr;
    CTableHost host{InstallFolder()};
    QWidget parent;
    QWidget* content = nullptr;
};

TEST_F(LivePlayTest, DoubleClickOnAChannelPlaysItInTheSelectedCell) {
    QTreeWidgetItem* channel = FindChannel("Gate camera");
    ASSERT_NE(channel, nullptr) << "the tree never showed the channel";
    EXPECT_GE(SelectedCell().grey, 90) << "the cell is not empty before the play";

    // The operator picks the large cell, then double-clicks the channel.
    const QPoint cellCentre(200, 200);
    QWidget* cellWidget = content->childAt(cellCentre);
    ASSERT_NE(cellWidget, nullptr);
    QTest::mouseClick(cellWidget, Qt::LeftButton, Qt::NoModifier, cellWidget->mapFrom(content, cellCentre));
    QTreeWidget* tree = Tree();
    tree->scrollToItem(channel);
    const QPoint at = tree->visualItemRect(channel).center();
    // As the mouse does it: a click, then the second press that Qt turns into a double click.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);

    PictureShares cell;
    const bool playing = DispatchUntil(
        [&] {
            cell = SelectedCell();
            return cell.black >= 80 && cell.white >= 1 && cell.grey == 0;
        },
        30);
    content->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/rtvideo-live-play.png"));
    EXPECT_TRUE(playing) << "black " << cell.black << "%, white " << cell.white << "%, grey " << cell.grey << "%";

    // A click on the playing cell selects its channel in the tree again.
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::mouseClick(cellWidget, Qt::LeftButton, Qt::NoModifier, cellWidget->mapFrom(content, cellCentre));
    EXPECT_TRUE(DispatchUntil([&] { return tree->currentItem() && tree->currentItem()->text(0) == "Gate camera"; }, 5));
}

TEST_F(LivePlayTest, EveryControlOfTheTabHasAnAccessibleName) {
    ASSERT_NE(FindChannel("Gate camera"), nullptr);
    const std::vector<std::string> unnamed = UnnamedControls(content);
    EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
}

// The favourites window of the panel (control 2221) holds its own tree.
QTreeWidget* FavouritesTree(QWidget* content) {
    for (QTreeWidget* tree : content->findChildren<QTreeWidget*>()) {
        for (QWidget* w = tree; w && w != content; w = w->parentWidget())
            if (GetDlgCtrlID(w) == 2221) return tree;
    }
    return nullptr;
}

bool HoldsItem(QTreeWidget* tree, const QString& name) {
    if (!tree) return false;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == name) return true;
    return false;
}

TEST_F(LivePlayTest, AFavouriteOutlivesARestartWithTheSameLogin) {
    QTreeWidgetItem* channel = FindChannel("Gate camera");
    ASSERT_NE(channel, nullptr) << "the tree never showed the channel";
    QTreeWidget* tree = Tree();
    tree->scrollToItem(channel);
    // The channel's menu: "Add to favourites" is its second item.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no menu";
        for (QAction* action : menu->actions()) {
            if (action->text() == "Add to favourites") {
                menu->setActiveAction(action);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &press);
                return;
            }
        }
        ADD_FAILURE() << "no item \"Add to favourites\"";
        menu->close();
    });
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, tree->visualItemRect(channel).center());
    ASSERT_TRUE(DispatchUntil([&] { return HoldsItem(FavouritesTree(content), "Gate camera"); }, 10))
        << "the favourite was not added";

    // The client ends and starts again; the same user logs in to the same CMS.
    host.CloseAll();
    ASSERT_TRUE(host.LoadTable(kTableLiveVideo, L"Live Video", WindowHandle(&parent))) << host.LastLoadError();
    content = WidgetFromHandle(host.ContentWindow(kTableLiveVideo));
    ASSERT_NE(content, nullptr);
    host.InitTables(command, L"session-2", L"1000", L"Simulated domain", L"1", L"Root area", "1;2;3;5;6;");
    QCoreApplication::processEvents();  // the panel reads the favourites and compares the login at once
    EXPECT_TRUE(HoldsItem(FavouritesTree(content), "Gate camera")) << "the favourite is gone after the restart";
}

// A table made in the test (not loaded), with the real play window, whose
// window 0 plays the camera as the Gate camera.
class LiveViewPlayTest : public LivePlayTest {
protected:
    void SetUp() override {
        LivePlayTest::SetUp();
        if (HasFatalFailure()) return;
        table = new CZRTVideoTable([] { return ZCreatePlayWnd(); });
        const RECT rect{0, 0, 1000, 650};
        ASSERT_EQ(table->Create(WindowHandle(&hostWindow), &rect, 1), 0);
        table->Init(command, "session-1", "1000", "Simulated domain", "1", "Root area", "1;2;3;5;6;");
        view = table->View();
        table->show();
        play = view->PlayWnd();
        ASSERT_NE(play, nullptr);

        ZPlayChannelInfo record{};
        record.connectMode = kConnectLive;
        std::snprintf(record.url, sizeof record.url, "%s", camera.Url().c_str());
        std::snprintf(record.decoder, sizeof record.decoder, "ZevoPlayCtrlTav");
        std::snprintf(record.deviceId, sizeof record.deviceId, "PU00000000000001");
        std::snprintf(record.domainId, sizeof record.domainId, "1000");
        std::snprintf(record.channelId, sizeof record.channelId, "%s", kGateCamera);
        record.mute = 1;
        const std::string idPath = std::string("1000\\1\\10\\PU00000000000001\\") + kGateCamera;
        ASSERT_EQ(play->PlayWindow(0, &record, idPath.c_str(),
                                   "Simulated domain\\Root area\\North gate\\Gate encoder\\Gate camera",
                                   &CZRTVideoView::OnDecoderEvent, view, TRUE),
                  0);
        // Until the first picture the decoder knows no aspect mode.
        ASSERT_TRUE(DispatchUntil([&] { return RateMode() != -1; }, 30));
        // The decoder's start reaches the view as a posted call.
        ASSERT_TRUE(DispatchUntil([&] { return view->Tokens().Token(play->GetVideoHwnd(0)) == 1; }, 10));
    }
    void TearDown() override {
        if (table) table->Close();
        LivePlayTest::TearDown();
    }
    int RateMode() {
        IZevoPlayCtrl* decoder = play->GetDecoder(0);
        if (!decoder) return -1;
        ZVideoInfo info{0, 0, -1};
        const int mode = decoder->GetVideoInfo(&info, play->GetVideoHwnd(0)) == kPlayCtrlOk ? info.rateMode : -1;
        decoder->Release();
        return mode;
    }
    // Right-clicks window 0 as the mouse does; "id:e"/"id:g" of the menu's and the scale submenu's items.
    std::string RightClick() {
        std::string items;
        view->SetContextMenuHook([&](LiveContextMenu& menus) {
            for (ZMenuEx* menu : {&menus.menu, &menus.scale}) {
                for (QAction* action : menu->actions()) {
                    if (action->isSeparator() || action->menu()) continue;
                    items +=
                        std::to_string(action->property("zmenuId").toUInt()) + (action->isEnabled() ? ":e " : ":g ");
                }
            }
        });
        QWidget* surface = WidgetFromHandle(play->GetVideoHwnd(0));
        EXPECT_NE(surface, nullptr);
        if (surface) QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
        // The play window's notice reaches the view as a posted call: the menu opens once it runs.
        DispatchUntil([&] { return !items.empty(); }, 10);
        return items;
    }

    RecordingHostWindow hostWindow;
    CZRTVideoTable* table = nullptr;
    CZRTVideoView* view = nullptr;
    IVideoPlayWnd* play = nullptr;
};

int AcceptHandOver(int, IZClientTable*, void*) { return 1; }

// The view with the real play window: a right click on a playing cell reaches
// the view as the play window's notice, the menu offers the decoder's items,
// and stop_preview ends the play.
TEST_F(LiveViewPlayTest, RightClickOnAPlayingCellOffersItsDecoderAndStopsIt) {
    const std::string items = RightClick();
    EXPECT_EQ(view->LastNotice().code, static_cast<uint32_t>(PWN_CONTEXT));
    EXPECT_EQ(view->LastNotice().index, 0);
    EXPECT_NE(items.find("32813:e"), std::string::npos) << items;  // the decoder's scale items
    EXPECT_EQ(view->Tokens().Token(play->GetVideoHwnd(0)), 1);     // handed back after the menu

    SendMessage(WindowHandle(view), WM_COMMAND, kCmdStopPreview, 0);
    EXPECT_TRUE(DispatchUntil([&] { return play->IsPlaying(0) == 0; }, 10));
}

// The e-map preview asks the CMS for the channel's map location, hands it to
// the host and lets the e-map name the map in the miniature's caption.
TEST_F(LiveViewPlayTest, EMapPreviewHandsTheLocationToTheHostAndNamesTheMap) {
    table->Control(TableControlPeerCallback, reinterpret_cast<intptr_t>(&AcceptHandOver), 0);
    hostWindow.mapName = "Gate map";
    hostWindow.areaName = "North";
    RightClick();
    SendMessage(WindowHandle(view), WM_COMMAND, kCmdEMapPreview, 0);
    ASSERT_EQ(hostWindow.requests, std::vector<int>{101});
    EXPECT_STREQ(hostWindow.lastPreview.guId, kGateCamera);
    ASSERT_NE(view->MapPreview().Miniature(), nullptr);
    EXPECT_EQ(hostWindow.lastPreview.window,
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(WindowHandle(view->MapPreview().Miniature()))));
    EXPECT_EQ(view->MapPreview().Miniature()->windowTitle().toStdString(), "E-map preview - North[Gate map]");
    EXPECT_TRUE(view->MapPreview().Miniature()->isVisible());
    EXPECT_EQ(view->MapPreview().Miniature()->size(), QSize(486, 339)) << "the map's drawing area";
    EXPECT_LE((view->MapPreview().Miniature()->geometry().center() - view->mapToGlobal(view->rect().center()))
                  .manhattanLength(),
              4)
        << "centred over the live view";
    const auto requests = sim.RequestsOfType("GetGuMapLocation");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message.Field("guId").value_or(""), kGateCamera);

    // An e-map that names nothing leaves empty brackets; the miniature is made once.
    QWidget* miniature = view->MapPreview().Miniature();
    hostWindow.mapName.clear();
    hostWindow.areaName.clear();
    SendMessage(WindowHandle(view), WM_COMMAND, kCmdEMapPreview, 0);
    EXPECT_EQ(view->MapPreview().Miniature(), miniature);
    EXPECT_EQ(miniature->windowTitle().toStdString(), "E-map preview - []");
    auto* dialog = dynamic_cast<CMapMiniatureDlg*>(miniature);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Snapshot().size(), dialog->size()) << "the preview keeps a copy of the drawn map";

    // Closed by the operator: gone with its snapshot, and it stays away when the tab is shown again.
    dialog->close();
    EXPECT_TRUE(dialog->Snapshot().isNull());
    view->OnTableVisibility(0);
    view->OnTableVisibility(1);
    EXPECT_FALSE(dialog->isVisible());
    // Hidden with the tab but not closed: it comes back with the tab.
    SendMessage(WindowHandle(view), WM_COMMAND, kCmdEMapPreview, 0);
    EXPECT_TRUE(dialog->isVisible());
    view->OnTableVisibility(0);
    EXPECT_FALSE(dialog->isVisible());
    view->OnTableVisibility(1);
    EXPECT_TRUE(dialog->isVisible());
}

struct TourChannel {
    const char* guId;
    const char* idPath;
    const char* namePath;
};

// The sample organisation's online video channels, in tour order.
const TourChannel kTourChannels[] = {
    {"PU00000000000001-AV-0-01", "1000\\1\\10\\PU00000000000001\\PU00000000000001-AV-0-01",
     "Simulated domain\\Root area\\North gate\\Gate encoder\\Gate camera"},
    {"PU00000000000001-AV-0-02", "1000\\1\\10\\PU00000000000001\\PU00000000000001-AV-0-02",
     "Simulated domain\\Root area\\North gate\\Gate encoder\\Barrier camera"},
    {"PU00000000000002-AV-0-01", "1000\\1\\11\\PU00000000000002\\PU00000000000002-AV-0-01",
     "Simulated domain\\Root area\\Car park\\Car park NVR\\Entrance"},
};

std::unique_ptr<CTourRun> SampleTour(ITourView& view, int entries) {
    auto run = std::make_unique<CTourRun>(view, kAllTourWindows, "Sample", 10, 1);
    for (int i = 0; i < entries; ++i) {
        const TourChannel& channel = kTourChannels[i % 3];
        TourNodeRecord record;
        CopyTextToField(record.typeID, sizeof record.typeID, channel.guId);
        CopyTextToField(record.domainID, sizeof record.domainID, "1000");
        const std::string name = std::string(channel.namePath).substr(std::string(channel.namePath).rfind('\\') + 1);
        CopyTextToField(record.name, sizeof record.name, name.c_str());
        record.nodeID = static_cast<uint32_t>(i + 1);
        run->AddEntry(record, channel.idPath, channel.namePath);
    }
    return run;
}

// Whether the cell plays the channel at the tour's stream level (1) under its play key,
// with the id path and the caption's name path as its texts; `seen` gets "N=ok " or
// what the cell shows instead.
bool CellPlaysTourChannel(IVideoPlayWnd* play, int window, const TourChannel& want, std::string& seen) {
    ZPlayChannelInfo info{};
    std::string text1, text2;
    const bool playing = play->IsPlaying(window) && play->GetChannelInfo(window, &info) == 0 &&
                         play->GetWndTexts(window, &text1, &text2) == 0;
    const std::string guId = want.guId;
    const std::string key = guId.substr(0, 19) + "-1-" + guId.substr(guId.size() - 2);
    const bool right = playing && std::string(info.channelId) == key && text1 == want.idPath && text2 == want.namePath;
    seen += std::to_string(window) +
            (right ? "=ok " : "=" + std::string(info.channelId) + (playing ? "" : " stopped") + " ");
    return right;
}

// Tours on simulated time over the real play window and the GStreamer camera:
// after each step every cell plays the entry the page puts there, under that
// channel's caption, and a cell whose step moved on plays its old channel no more.
TEST_F(LiveViewPlayTest, AllWindowToursPageThroughFourAndNineCells) {
    SimulatedClock clock(1000);
    view->Tours().SetClock(clock);
    struct Case {
        int layoutPosition;  // window count - 1
        int entries;
        std::vector<std::vector<int>> pages;  // entry index per window, step by step
    };
    const Case cases[] = {
        {3, 6, {{0, 1, 2, 3}, {4, 5, 0, 1}, {2, 3, 4, 5}}},
        {8, 6, {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}}},
    };
    QImage lastShot;
    for (const Case& c : cases) {
        view->SetLayout(c.layoutPosition, FALSE, FALSE);
        view->Tours().Runner().Start(kAllTourWindows, SampleTour(view->Tours().Player(), c.entries));
        for (size_t step = 0; step < c.pages.size(); ++step) {
            if (step > 0) {
                clock.Advance(10000);
                view->Tours().Runner().Poll();
            }
            const std::vector<int>& page = c.pages[step];
            std::string seen;
            const bool shown = DispatchUntil(
                [&] {
                    seen.clear();
                    bool all = true;
                    for (size_t window = 0; window < page.size(); ++window) {
                        const TourChannel& want = kTourChannels[page[window] % 3];
                        all = CellPlaysTourChannel(play, static_cast<int>(window), want, seen) && all;
                    }
                    return all;
                },
                30);
            EXPECT_TRUE(shown) << (c.layoutPosition + 1) << " cells, step " << step << ": " << seen;
        }
        // The view this test drives (not the host's own live-video content): 4 and 9 cells differ.
        const QImage shot = view->grab().toImage();
        EXPECT_NE(shot, lastShot) << (c.layoutPosition + 1) << " cells look as the layout before";
        lastShot = shot;
        shot.save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/rtvideo-tour-" +
                                         std::to_string(c.layoutPosition + 1) + "-cells.png"));
        view->Tours().Runner().StopAll();
        play->StopAll(FALSE);
        DispatchUntil([&] { return !play->IsPlaying(0); }, 10);
    }
}

// Every channel of the simulated site is served at the one camera URL. A tour
// of one cell beside a cell already playing the camera (the fixture's gate
// camera at stream level 0) plays each entry under the entry's own channel:
// the cell does not take the playing cell's session, whose channel id, caption
// and paths are another channel's (an all-window tour's cell played late under
// load took its neighbour's and stayed on it for the whole dwell time).
TEST_F(LiveViewPlayTest, AOneCellTourBesideACellPlayingTheSameUrlPlaysItsOwnChannels) {
    SimulatedClock clock(1000);
    view->Tours().SetClock(clock);
    ASSERT_TRUE(play->IsPlaying(0));
    ZPlayChannelInfo gate{};
    ASSERT_EQ(play->GetChannelInfo(0, &gate), 0);
    ASSERT_STREQ(gate.channelId, kGateCamera);

    view->Tours().Runner().Start(1, SampleTour(view->Tours().Player(), 3));
    for (int step = 0; step < 4; ++step) {
        if (step > 0) {
            clock.Advance(10000);
            view->Tours().Runner().Poll();
        }
        const TourChannel& want = kTourChannels[step % 3];
        std::string seen;
        const bool shown = DispatchUntil(
            [&] {
                seen.clear();
                return CellPlaysTourChannel(play, 1, want, seen);
            },
            30);
        EXPECT_TRUE(shown) << "step " << step << ": " << seen;
        // The neighbour plays on under its own channel.
        std::string neighbour;
        EXPECT_TRUE(DispatchUntil(
            [&] {
                ZPlayChannelInfo info{};
                std::string text1, text2;
                const bool read = play->IsPlaying(0) && play->GetChannelInfo(0, &info) == 0 &&
                                  play->GetWndTexts(0, &text1, &text2) == 0;
                neighbour = std::string(info.channelId) + " " + text2 + (read ? "" : " (not read)");
                return read && std::string(info.channelId) == kGateCamera &&
                       text2 == "Simulated domain\\Root area\\North gate\\Gate encoder\\Gate camera";
            },
            10))
            << "step " << step << ": cell 0 " << neighbour;
    }
    view->Tours().Runner().StopAll();
}

}  // namespace
