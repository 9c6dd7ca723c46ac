// The e-map tab headless, through its table as the client drives it, against
// the simulated CMS with two maps and a real FTP server for their pictures:
// the tree and a map opened from it, a linked alarm blinking its element and
// listed with its counters, the go-map icon and the delete button, the panel
// states, the linkage settings page, a failed page told under the tree, the
// live-video hand-over, and the host's notices from a worker thread.
// Screenshots go to $ZEVO_ARTIFACT_DIR/.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "FtpTestServer.h"
#include "command/IZevoCommand.h"
#include "controls/CImgButton.h"
#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZListCtrl.h"
#include "controls/CZTransStatic.h"
#include "controls/CZTreeCtrl.h"
#include "device/DeviceRecords.h"
#include "platform/ProfileFile.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/api/ClientRecords.h"
#include "plugins/emap/CZEMapTable.h"
#include "plugins/emap/pages/CLinkagePage.h"
#include "plugins/emap/pages/CMapConfigSheet.h"
#include "plugins/emap/view/CEMapLayer.h"
#include "plugins/emap/view/CEMapManager.h"
#include "plugins/emap/view/CMapLinkageDlg.h"
#include "tests/support/PluginTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/ConnectedChannel.h"
#include "tests/support/cms/HeldAnswer.h"
#include "tests/support/cms/SimEMapStore.h"
#include "tests/support/cms/SimEndlessList.h"
#include "xml/ICuConfig.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

namespace {

constexpr char kPassword[] = "tab-map-secret";
// An alarm output: its type code stands at positions 17 and 18.
constexpr char kAlarmOut[] = "PU00000000000001-AO-0-01";

QImage MapPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, qRgb(60 + x * 120 / width, 100, 60 + y * 120 / height));
    return picture;
}

QTreeWidgetItem* Child(QTreeWidgetItem* item, const char* name) {
    for (int i = 0; item && i < item->childCount(); ++i)
        if (item->child(i)->text(0) == name) return item->child(i);
    return nullptr;
}

const IBaseEle* Element(CEMapLayer* layer, const std::string& id) {
    for (const auto& element : layer->Elements())
        if (element->Id() == id) return element.get();
    return nullptr;
}

cmssim::SimAlarmLink Link(const std::string& guId, const std::string& area, int map, const std::string& domain) {
    cmssim::SimAlarmLink link;
    link.guId = guId;
    link.guName = guId + " camera";
    link.defenceId = area;
    link.defenceName = "Root area";
    link.mapId = map;
    link.mapName = "Ground floor";
    link.domainId = domain;
    link.linked = {{"GU-CAM-2", "Yard camera", 2, "Yard", 1}};
    return link;
}

// The live-video tab's channel handed over: the yard camera on the yard's map.
GuMapLocation YardCamera() {
    GuMapLocation location{};
    std::strcpy(location.guId, "GU-CAM-2");
    location.defenceId = 10;
    location.mapId = 2;
    std::strcpy(location.domainId, "1000");
    return location;
}

}  // namespace

class EMapTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        char folder[] = "/tmp/emap-tab-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root = folder;
        ASSERT_EQ(std::system(("mkdir -p " + root + "/maps").c_str()), 0);
        ASSERT_TRUE(MapPicture(1000, 700).save(QString::fromStdString(root + "/maps/ground.jpg"), "JPG"));
        ASSERT_TRUE(MapPicture(800, 600).save(QString::fromStdString(root + "/maps/yard.png"), "PNG"));
        FtpTestServerOptions options;
        options.root = root;
        options.user = "map";
        options.password = kPassword;
        std::string error;
        ASSERT_TRUE(ftp.Start(options, error)) << error;

        organisation->SetOwnDomain("1000", "Home", "1", "Root area");
        organisation->AddArea({"10", "Yard", "1000", "1"});
        store.AddMap({"1000",
                      "1",
                      1,
                      "Ground floor",
                      "/maps/ground.jpg",
                      {{"GU-CAM-1", "Gate camera", 0, "1000", 0.3, 0.4, 1},
                       {kAlarmOut, "Door contact", 1, "1000", 0.6, 0.5, 1},
                       {"GU-CAM-3", "Hall camera", 0, "1000", 0.2, 0.8, 1}},
                      {{2, "To the yard", "/maps/yard.png", 0.8, 0.2}}});
        store.AddMap(
            {"1000", "10", 2, "Yard", "/maps/yard.png", {{"GU-CAM-2", "Yard camera", 0, "1000", 0.5, 0.5, 1}}, {}});
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        ASSERT_NO_FATAL_FAILURE(ConnectChannel(sim, channel));

        // The map account and the settings the tab starts from, in the test installation's file.
        ZXmlPtr<IZXmlParser> parser(ZevoCreateParser());
        config.reset(parser->GetConfig());
        config->SetValue("EMap", "ftp_port", std::to_string(ftp.Port()).c_str());
        config->SetValue("EMap", "ftp_password", kPassword);
        config->SetValue("EMap", "maxCount", "100");
        config->SetValue("EMap", "majorTime", "45");
        ASSERT_TRUE(ProfileFile(DefaultProfilePath()).SetString("CU_LOGIN", "LOGIN_USER", "profile-user"));
        // The host answers the session's user.
        SetMessageHandler(&host, [](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg != WM_HOSTVIEW_MESSAGE || wParam != kHostViewSessionUser) return 0;
            std::strcpy(reinterpret_cast<char*>(lParam), "session-user");
            return 1;
        });
    }
    void TearDown() override {
        if (table) table->Close();
        if (channel) channel->Release();
        ftp.Stop();
        (void)!std::system(("rm -rf '" + root + "'").c_str());
    }
    void OpenTab() {
        table = new CZEMapTable();
        const RECT rect{0, 0, 1100, 700};
        ASSERT_EQ(table->Create(WindowHandle(&host), &rect, 0), 0);
        ASSERT_EQ(table->Init(channel, "session-7", "1000", "Home", "1", "Root area", "0;6;"), 0);
        view = static_cast<CZEMapTable*>(table)->View();
        manager = view->Manager();
        list = view->LinkageList();
        table->Control(TableControlVisibility, 0, 1);
        ASSERT_EQ(manager->Tree()->topLevelItemCount(), 1);
        treeRoot = manager->Tree()->topLevelItem(0);
        ASSERT_TRUE(WaitForTree());
    }
    // No level of the tree, no map's elements and no hand-over's walk on their way.
    bool WaitForTree() {
        return DispatchUntil(
            [&] { return !manager->TreeLoading() && !manager->ElementsLoading() && !manager->HandOverWalking(); }, 10);
    }
    // A click, and the level it reads (if any) taken.
    void Click(QTreeWidgetItem* item) {
        ASSERT_NE(item, nullptr);
        manager->ClickItem(item, false);
        ASSERT_TRUE(WaitForTree());
    }
    // The operator opens the ground floor from the tree.
    void OpenGroundFloor() {
        Click(Child(treeRoot, "Root area"));
        QTreeWidgetItem* map = Child(Child(treeRoot, "Root area"), "Ground floor");
        ASSERT_NE(map, nullptr);
        Click(map);
        ASSERT_TRUE(DispatchUntil([&] { return !manager->Layer()->MapLoading(); }, 60));
        ASSERT_FALSE(manager->Layer()->Picture().isNull());
        ASSERT_TRUE(manager->Layer()->LastFetchError().empty()) << manager->Layer()->LastFetchError();
    }
    // The step's loads run on the worker too: it goes on until `inside` has run.
    bool InsideHeldAnswer(const char* type, const std::function<void()>& step, const std::function<void()>& inside) {
        bool ran = false;
        return cmssim::RunInsideHeldAnswer(
            sim, type,
            [&] {
                step();
                DispatchUntil([&] { return ran; }, 10);
            },
            [&] {
                ran = true;
                inside();
            });
    }
    // The live-video tab hands a channel over: start, path, location, end; the end's answer.
    int HandOver(const std::wstring& path, GuMapLocation location) {
        table->Notify(TableNotifyMapHandOver, nullptr, 0, 0);
        table->Notify(TableNotifyMapHandOver, const_cast<wchar_t*>(path.c_str()), static_cast<int>(path.size()), 1);
        table->Notify(TableNotifyMapHandOver, &location, sizeof location, 2);
        return table->Notify(TableNotifyMapHandOver, nullptr, 0, -1);
    }
    // A click on the map's zoom-in button; the zoom it left.
    double ClickZoomIn() {
        CEMapLayer* layer = manager->Layer();
        static_cast<QAbstractButton*>(GetDlgItem(layer, kMapZoomIn))->click();
        return layer->Zoom();
    }
    void DoubleClick(const std::string& guId) {
        CEMapLayer* layer = manager->Layer();
        const IBaseEle* element = Element(layer, guId);
        ASSERT_NE(element, nullptr);
        const RECT r = layer->ElementScreenRect(*element);
        const QPointF at(r.left + 3, r.top + 3);
        QMouseEvent click(QEvent::MouseButtonDblClick, at, layer->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(layer, &click);
    }
    void Save(const std::string& name) {
        QWidget* frame = view->window();
        frame->grab().save(QString(ZEVO_ARTIFACT_DIR) + "/" + QString::fromStdString(name));
    }

    std::string root;
    FtpTestServer ftp;
    std::shared_ptr<cmssim::SimOrganisation> organisation = std::make_shared<cmssim::SimOrganisation>();
    cmssim::CmsSimulator sim;
    cmssim::SimEMapStore store{sim, organisation};
    IZevoCommand* channel = nullptr;
    ZXmlPtr<ICuConfig> config;
    QWidget host;
    IZClientTable* table = nullptr;
    CZEMapView* view = nullptr;
    CEMapManager* manager = nullptr;
    CMapLinkageDlg* list = nullptr;
    QTreeWidgetItem* treeRoot = nullptr;
};

TEST_F(EMapTabTest, AMapOpensFromTheTreeAndALinkedAlarmBlinksItsElementAndIsListed) {
    OpenTab();
    EXPECT_EQ(treeRoot->text(0), "Home");
    EXPECT_EQ(sim.RequestsOfType("GetChildDomain").back().message.Field("username"), "session-user");
    EXPECT_FALSE(manager->IncompleteNote()->isVisibleTo(view));
    OpenGroundFloor();
    EXPECT_EQ(list->CurrentAreaId(), 1);
    EXPECT_EQ(list->AreaEdit()->text(), "Home\\Root area");
    ASSERT_NE(Element(manager->Layer(), "GU-CAM-1"), nullptr);
    ASSERT_NE(Element(manager->Layer(), kAlarmOut), nullptr);
    EXPECT_FALSE(Element(manager->Layer(), "GU-CAM-1")->IsAlarm());

    ASSERT_EQ(store.Push(Link("GU-CAM-1", "1", 1, "1000")), 1);
    ASSERT_TRUE(DispatchUntil([&] { return list->List()->GetItemCount() == 1; }, 10));
    EXPECT_TRUE(Element(manager->Layer(), "GU-CAM-1")->IsAlarm());
    EXPECT_EQ(list->List()->GetItemText(0, 0), L"GU-CAM-1 camera");
    EXPECT_EQ(list->List()->GetItemText(0, 1), L"1000:Root area");
    EXPECT_EQ(list->List()->GetItemText(0, 2), L"Alarm input");
    EXPECT_EQ(list->List()->GetItemText(0, 5), L"Yard camera");
    EXPECT_EQ(list->TotalEdit()->text(), "1");
    EXPECT_EQ(list->CurrentEdit()->text(), "1");
    EXPECT_TRUE(list->RowIsCurrent(0));
    view->ToggleExtend();  // the list at the bottom of the map, to be seen
    Save("emap-tab-linked-alarm.png");

    // The linked channel's go-map icon opens the yard's map (its area opened once).
    Click(Child(Child(treeRoot, "Root area"), "Yard"));
    list->ClickIcon(0, 5);
    ASSERT_TRUE(WaitForTree());
    ASSERT_TRUE(manager->CurrentNode() >= 0);
    EXPECT_NE(Element(manager->Layer(), "GU-CAM-2"), nullptr);
    EXPECT_EQ(list->CurrentAreaId(), 10);
    EXPECT_FALSE(list->RowIsCurrent(0));  // the row is of the root area
    EXPECT_EQ(list->CurrentEdit()->text(), "0");
}

TEST_F(EMapTabTest, RowsOfTheSameAreaIdInAnotherDomainAreNotCurrentAndTickedRowsAreDeleted) {
    OpenTab();
    OpenGroundFloor();
    store.Push(Link("GU-CAM-1", "1", 1, "1000"));
    store.Push(Link("GU-X", "1", 1, "OTHER"));
    store.Push(Link(kAlarmOut, "1", 1, "1000"));
    ASSERT_TRUE(DispatchUntil([&] { return list->List()->GetItemCount() == 3; }, 10));
    EXPECT_EQ(list->TotalEdit()->text(), "3");
    EXPECT_EQ(list->CurrentEdit()->text(), "2");
    EXPECT_TRUE(list->RowIsCurrent(0));
    EXPECT_FALSE(list->RowIsCurrent(1));
    list->ClickIcon(1, 0);  // grey: nothing happens
    EXPECT_EQ(manager->Queue().Kept().size(), 3u);

    // Two adjacent ticked rows both go; the camera's blinking ends with its row.
    list->List()->SetCheck(1, TRUE);
    list->List()->SetCheck(2, TRUE);
    list->DeleteTicked();
    EXPECT_EQ(list->List()->GetItemCount(), 1);
    EXPECT_EQ(list->TotalEdit()->text(), "1");
    EXPECT_EQ(list->CurrentEdit()->text(), "1");
    EXPECT_EQ(manager->Queue().Kept().size(), 1u);
    EXPECT_TRUE(DispatchUntil([&] { return !Element(manager->Layer(), "GU-CAM-1")->IsAlarm(); }, 10));
    EXPECT_TRUE(Element(manager->Layer(), kAlarmOut)->IsAlarm());
}

TEST_F(EMapTabTest, TheLinkageListSlidesOverTheMapAndHidesWhenAMapOpens) {
    OpenTab();
    EXPECT_TRUE(view->OverlayMode() && view->Collapsed());
    EXPECT_FALSE(list->isVisibleTo(view));
    view->ToggleChange();  // whole map area
    EXPECT_TRUE(list->isVisibleTo(view));
    EXPECT_FALSE(view->ExtendButton()->isVisibleTo(view));
    EXPECT_FALSE(view->ShrinkButton()->isVisibleTo(view));
    EXPECT_GT(list->height(), CZEMapView::kPartHeight + 100);
    view->ToggleChange();  // hidden
    EXPECT_FALSE(list->isVisibleTo(view));
    EXPECT_TRUE(view->ExtendButton()->isVisibleTo(view));
    view->ToggleChange();  // whole again, then a map opens: hidden
    OpenGroundFloor();
    EXPECT_FALSE(list->isVisibleTo(view));
    view->ToggleExtend();  // 250 pixels; opening a map leaves it
    EXPECT_EQ(list->height(), CZEMapView::kPartHeight);
    QTreeWidgetItem* yardArea = Child(Child(treeRoot, "Root area"), "Yard");
    Click(yardArea);
    ASSERT_NE(Child(yardArea, "Yard"), nullptr);
    Click(Child(yardArea, "Yard"));
    EXPECT_NE(Element(manager->Layer(), "GU-CAM-2"), nullptr);
    EXPECT_EQ(list->height(), CZEMapView::kPartHeight);
    EXPECT_TRUE(view->ShrinkButton()->isVisibleTo(view));
}

// The operator opens an area (a click, the Right key or its arrow): its
// children load on the worker while the CMS's answer is held, the item is
// open at once with a loading item under it, and it shows its children once
// they come.
TEST_F(EMapTabTest, AnAreaOpenedWhileItsChildrenLoadShowsThemWhenTheyCome) {
    const std::pair<const char*, std::function<void(CEMapManager*, QTreeWidgetItem*)>> ways[] = {
        {"a click", [](CEMapManager* manager, QTreeWidgetItem* item) { manager->ClickItem(item, false); }},
        {"the Right key",
         [](CEMapManager* manager, QTreeWidgetItem* item) {
             manager->Tree()->setCurrentItem(item);
             QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
             QApplication::sendEvent(manager->Tree(), &right);
         }},
        {"the expand arrow",
         [](CEMapManager* manager, QTreeWidgetItem* item) {
             QTreeWidget* tree = manager->Tree();
             const QRect row = tree->visualItemRect(item);
             const QPointF arrow(row.left() - tree->indentation() / 2, row.center().y());
             for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                 QMouseEvent event(type, arrow, tree->viewport()->mapToGlobal(arrow), Qt::LeftButton,
                                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                 QApplication::sendEvent(tree->viewport(), &event);
             }
         }},
    };
    for (const auto& [way, openItem] : ways) {
        SCOPED_TRACE(way);
        OpenTab();
        view->window()->show();  // the arrow is clicked where it is drawn
        Click(Child(treeRoot, "Root area"));
        QTreeWidgetItem* yard = Child(Child(treeRoot, "Root area"), "Yard");
        ASSERT_NE(yard, nullptr);
        ASSERT_FALSE(yard->isExpanded());
        const size_t areasAsked = sim.RequestsOfType("GetDefenceArea").size();
        const size_t mapsAsked = sim.RequestsOfType("GetDefenceMap").size();
        sim.HoldAnswers("GetDefenceArea");
        openItem(manager, yard);
        // Returned with the answer held: the item is open and says it loads.
        EXPECT_TRUE(manager->TreeLoading());
        EXPECT_TRUE(yard->isExpanded());
        ASSERT_EQ(yard->childCount(), 1);
        EXPECT_EQ(yard->child(0)->text(0), "Loading...");
        EXPECT_TRUE(sim.WaitForRequests("GetDefenceArea", areasAsked + 1, 10000));
        sim.ReleaseAnswers("GetDefenceArea");
        ASSERT_TRUE(WaitForTree());
        EXPECT_TRUE(yard->isExpanded());
        EXPECT_EQ(yard->childCount(), 1);
        EXPECT_NE(Child(yard, "Yard"), nullptr);
        EXPECT_EQ(sim.RequestsOfType("GetDefenceMap").size(), mapsAsked + 1);  // the children were read once
        table->Close();
        table = nullptr;
    }
}

TEST_F(EMapTabTest, TheSettingsPageChecksTheKeepCountAndKeepsAStoredTime) {
    OpenTab();
    std::vector<std::wstring> messages;
    view->SetMessageHook([&](const std::wstring& text) {
        messages.push_back(text);
        return IDOK;
    });
    CMapConfigSheet sheet(L"Local settings", *view, false, view);
    CLinkagePage* page = sheet.LinkagePage();
    page->OnInitDialog();
    auto* keep = static_cast<CZEdit*>(GetDlgItem(page, IDC_LINK_KEEP));
    auto* major = static_cast<QComboBox*>(GetDlgItem(page, IDC_LINK_MAJOR));
    EXPECT_EQ(keep->text(), "100");
    EXPECT_EQ(major->currentData().toInt(), 45);  // stored, not one of the list's: shown and kept
    EXPECT_TRUE(page->ApplyPage());               // nothing changed: nothing written
    EXPECT_STREQ(config->GetValue("EMap", "majorTime"), "45");

    for (const char* wrong : {"9", "3001", "", "abc"}) {
        keep->setText(wrong);
        EXPECT_FALSE(page->ApplyPage()) << wrong;
    }
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], L"The number of kept linkages must lie in: [10-3000]");
    EXPECT_STREQ(config->GetValue("EMap", "maxCount"), "100");

    keep->setText("10");
    static_cast<CZCheckBox*>(GetDlgItem(page, IDC_LINK_BLINK))->SetCheck(0);
    major->setCurrentIndex(major->findData(-1));
    EXPECT_TRUE(page->ApplyPage());
    EXPECT_STREQ(config->GetValue("EMap", "maxCount"), "10");
    EXPECT_STREQ(config->GetValue("EMap", "hotspotBlink"), "0");
    EXPECT_STREQ(config->GetValue("EMap", "majorTime"), "4294967295");
    EXPECT_EQ(manager->Settings().maxCount, 10);
}

// The picture's fetch ends after the map's elements have come: its failure,
// told then, takes them away, as a map without its picture shows none.
TEST_F(EMapTabTest, AMapWhosePictureCannotBeFetchedShowsNoElementsOnceTheFetchHasEnded) {
    ASSERT_EQ(std::remove((root + "/maps/ground.jpg").c_str()), 0);
    OpenTab();
    Click(Child(treeRoot, "Root area"));
    QTreeWidgetItem* map = Child(Child(treeRoot, "Root area"), "Ground floor");
    ASSERT_NE(map, nullptr);
    Click(map);
    ASSERT_TRUE(DispatchUntil([&] { return !manager->Layer()->MapLoading(); }, 60));
    EXPECT_NE(manager->Layer()->LastFetchError(), "");
    EXPECT_FALSE(manager->Layer()->Picture().isNull()) << "the not-found picture";
    EXPECT_TRUE(manager->Layer()->Elements().empty());
}

TEST_F(EMapTabTest, AFailedPageIsToldUnderTheTree) {
    store.RefusePage("GetDefenceMap", 0, 5);
    OpenTab();
    Click(Child(treeRoot, "Root area"));
    EXPECT_TRUE(manager->TreeIncomplete());
    EXPECT_TRUE(manager->IncompleteNote()->isVisibleTo(view));
    EXPECT_EQ(manager->IncompleteNote()->text(), "Some areas could not be read; refresh to try again.");
    store.RefusePage("GetDefenceMap", 0, 0);
    manager->Refresh();
    ASSERT_TRUE(WaitForTree());
    treeRoot = manager->Tree()->topLevelItem(0);  // a refresh builds the tree anew
    Click(Child(treeRoot, "Root area"));
    EXPECT_FALSE(manager->IncompleteNote()->isVisibleTo(view));
}

TEST_F(EMapTabTest, TheLiveVideoHandOverShowsTheChannelsMap) {
    organisation->AddDomain({"2000", "Branch", "1000"}, "5", "Branch root");
    organisation->AddArea({"6", "Branch yard", "2000", "5"});
    store.AddMap(
        {"2000", "6", 3, "Branch yard", "/maps/yard.png", {{"GU-BR-1", "Branch camera", 0, "2000", 0.5, 0.5, 1}}, {}});
    OpenTab();
    GuMapLocation location = YardCamera();
    const std::wstring path = L"1000\\1\\10\\Yard NVR\\Yard camera";
    EXPECT_EQ(table->Notify(TableNotifyMapHandOver, nullptr, 0, 0), 1);
    table->Notify(TableNotifyMapHandOver, const_cast<wchar_t*>(path.c_str()), static_cast<int>(path.size()), 1);
    table->Notify(TableNotifyMapHandOver, &location, sizeof location, 2);
    EXPECT_EQ(table->Notify(TableNotifyMapHandOver, nullptr, 0, -1), 1);
    ASSERT_TRUE(WaitForTree());
    EXPECT_NE(Element(manager->Layer(), "GU-CAM-2"), nullptr);
    EXPECT_EQ(list->CurrentAreaId(), 10);

    // A channel of a child domain: its domain, root area and area are read on the way.
    GuMapLocation branch{};
    std::strcpy(branch.guId, "GU-BR-1");
    std::strcpy(branch.domainId, "2000");
    std::strcpy(branch.route, "2000");
    branch.defenceId = 6;
    branch.mapId = 3;
    const size_t asked = sim.RequestsOfType("GetDefenceMap").size();
    EXPECT_EQ(HandOver(L"1000\\2000\\5\\6\\Branch NVR\\Branch camera", branch), 1);
    ASSERT_TRUE(WaitForTree());
    EXPECT_NE(Element(manager->Layer(), "GU-BR-1"), nullptr);
    EXPECT_EQ(list->CurrentAreaId(), 6);
    EXPECT_EQ(manager->Tree()->currentItem()->text(0), "Branch yard");
    EXPECT_EQ(sim.RequestsOfType("GetDefenceMap").size(), asked + 2) << "the branch's two areas";

    // A path without an area leads nowhere for a map not yet known.
    location.mapId = 99;
    const std::wstring shortPath = L"Yard NVR\\Yard camera";
    table->Notify(TableNotifyMapHandOver, const_cast<wchar_t*>(shortPath.c_str()), 0, 1);
    table->Notify(TableNotifyMapHandOver, &location, sizeof location, 2);
    EXPECT_EQ(table->Notify(TableNotifyMapHandOver, nullptr, 0, -1), 0);
}

// A linked alarm opens its channel's pop-up, which asks the CMS for the media
// address and waits. The answer is held: meanwhile the command worker hands
// over the next notice at once and goes on to the one after it (the linkage
// queue is not held while a pop-up waits).
TEST_F(EMapTabTest, NoticesArrivingWhileAPopUpWaitsForItsMediaAreNotHeldUp) {
    OpenTab();
    OpenGroundFloor();
    std::atomic<bool> marked{false};
    const int mark = channel->Subscribe(
        "TestMark",
        [](IZevoCommand*, int, IZXmlDocument*, void* user) -> int {
            static_cast<std::atomic<bool>*>(user)->store(true);
            return 1;
        },
        &marked);
    ASSERT_GT(mark, 0);
    const size_t asked = sim.RequestsOfType("GetMediaURL").size();
    sim.HoldAnswers("GetMediaURL");
    bool inWait = false, passed = false;
    // Runs on the user-interface thread until the pop-up's request went out,
    // that is inside the pop-up's wait for its answer.
    std::function<void()> probe = [&] {
        if (sim.RequestsOfType("GetMediaURL").size() <= asked) {
            QMetaObject::invokeMethod(manager, probe, Qt::QueuedConnection);
            return;
        }
        inWait = true;
        store.Push(Link("GU-CAM-2", "10", 2, "1000"));  // the yard's, of another area
        sim.Push(cmssim::SimMessage("TestMark"));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!marked && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        passed = marked;
        sim.ReleaseAnswers("GetMediaURL");
    };
    QMetaObject::invokeMethod(manager, probe, Qt::QueuedConnection);
    ASSERT_EQ(store.Push(Link("GU-CAM-1", "1", 1, "1000")), 1);
    ASSERT_TRUE(DispatchUntil([&] { return list->List()->GetItemCount() == 2; }, 30));
    EXPECT_TRUE(inWait);
    EXPECT_TRUE(passed) << "the worker waited for the pop-up's answer";
    EXPECT_EQ(sim.RequestsOfType("GetMediaURL").size(), asked + 1);
    EXPECT_TRUE(Element(manager->Layer(), "GU-CAM-1")->IsAlarm());
    channel->Unsubscribe(mark);
}

TEST_F(EMapTabTest, HostNoticesFromAWorkerThreadReachTheMapOnTheUserInterfaceThread) {
    OpenTab();
    OpenGroundFloor();
    AlarmRecord alarm{};
    std::strcpy(alarm.guId, kAlarmOut);
    std::thread worker([&] { table->Notify(TableNotifyAlarm, &alarm, sizeof alarm, 0); });
    worker.join();
    EXPECT_FALSE(manager->Layer()->IsLatched(kAlarmOut));  // not before the window's turn
    // The latch holds until cleared; the element's blink lasts only a moment.
    ASSERT_TRUE(DispatchUntil([&] { return manager->Layer()->IsLatched(kAlarmOut); }, 10));

    // The link is lost: the tree and the map go.
    table->Control(TableControlLinkLost, 0, 0);
    EXPECT_EQ(manager->Tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(manager->Layer()->Elements().empty());
}

TEST_F(EMapTabTest, TheTabClosesCleanlyWhileLinkNoticesArriveAndMapsLoad) {
    int pushed = 0;
    for (int round = 0; round < 100; ++round) {
        OpenTab();
        // A burst from another thread; the tab goes while its notices are queued or on their way.
        std::thread pusher([&] {
            for (int i = 0; i < 20; ++i) pushed += store.Push(Link("GU-CAM-1", "1", 1, "1000"));
        });
        if (round % 2 == 0) DispatchUntil([&] { return list->List()->GetItemCount() > 0; }, 5);
        if (round % 4 == 1) {
            // A request in flight: the tab closes inside the click's wait for an area's children.
            EXPECT_TRUE(InsideHeldAnswer(
                "GetDefenceArea", [&] { manager->ClickItem(Child(treeRoot, "Root area"), false); },
                [&] { table->Close(); }))
                << "round " << round;
        } else if (round % 4 == 2) {
            // The tab goes while the map's elements or its picture load.
            Click(Child(treeRoot, "Root area"));
            manager->ClickItem(Child(Child(treeRoot, "Root area"), "Ground floor"), false);
            if (round % 8 == 6) DispatchUntil([&] { return manager->Layer()->MapLoading(); }, 2);
            table->Close();
        } else {
            table->Close();
        }
        table = nullptr;
        pusher.join();
    }
    EXPECT_EQ(pushed, 2000);
}

// What a click waits for the CMS with: an area's children, a map's elements,
// a camera's media address; and a linked alarm's pop-ups, one after the
// other. Inside the wait the link drops, the operator logs in anew, or the
// tab closes: what the click held is gone, and it stops (a closed tab's
// second pop-up is never asked for).
TEST_F(EMapTabTest, WhatAClickHoldsMayGoWhileItWaitsForTheCms) {
    struct Wait {
        const char* name;
        const char* type;
        std::function<void()> before;
        std::function<void()> step;
        bool loadsElements;
        bool twoPopUps = false;
    };
    const Wait waits[] = {
        {"opening an area", "GetDefenceArea", [] {}, [&] { manager->ClickItem(Child(treeRoot, "Root area"), false); },
         false},
        {"opening a map", "GetDefenceGu", [&] { Click(Child(treeRoot, "Root area")); },
         [&] { manager->ClickItem(Child(Child(treeRoot, "Root area"), "Ground floor"), false); }, true},
        {"a camera's pop-up", "GetMediaURL", [&] { OpenGroundFloor(); }, [&] { DoubleClick("GU-CAM-1"); }, false},
        {"the live-video hand-over", "GetDefenceArea", [] {},
         [&] {
             GuMapLocation location = YardCamera();
             const std::wstring path = L"1000\\1\\10\\Yard NVR\\Yard camera";
             table->Notify(TableNotifyMapHandOver, const_cast<wchar_t*>(path.c_str()), static_cast<int>(path.size()),
                           1);
             table->Notify(TableNotifyMapHandOver, &location, sizeof location, 2);
             table->Notify(TableNotifyMapHandOver, nullptr, 0, -1);
         },
         true},
        {"a linked alarm's two pop-ups", "GetMediaURL", [&] { OpenGroundFloor(); },
         [&] {
             // The gate camera's alarm, linked to the hall camera on the same map.
             cmssim::SimAlarmLink link = Link("GU-CAM-1", "1", 1, "1000");
             link.linked = {{"GU-CAM-3", "Hall camera", 1, "Ground floor", 1}};
             const size_t asked = sim.RequestsOfType("GetMediaURL").size();
             ASSERT_EQ(store.Push(link), 1);
             DispatchUntil([&] { return sim.RequestsOfType("GetMediaURL").size() > asked; }, 10);
         },
         false, true},
    };
    enum Inside { kLinkLost, kNewLogin, kClose };
    const std::pair<Inside, const char*> insides[] = {
        {kLinkLost, "a lost link"}, {kNewLogin, "a new login"}, {kClose, "a close of the tab"}};
    for (const Wait& wait : waits) {
        for (const auto& [inside, insideName] : insides) {
            SCOPED_TRACE(std::string(wait.name) + " / " + insideName);
            OpenTab();
            wait.before();
            const size_t mediaAsked = sim.RequestsOfType("GetMediaURL").size();
            const bool inWait = InsideHeldAnswer(wait.type, wait.step, [&, inside = inside] {
                if (inside == kLinkLost) table->Control(TableControlLinkLost, 0, 0);
                if (inside == kNewLogin) table->Init(channel, "session-8", "1000", "Home", "1", "Root area", "0;6;");
                if (inside == kClose) {
                    table->Close();
                    table = nullptr;
                }
            });
            EXPECT_TRUE(inWait);
            if (wait.twoPopUps) {
                EXPECT_EQ(sim.RequestsOfType("GetMediaURL").size(), mediaAsked + (inside == kClose ? 1 : 2));
            }
            if (inside == kLinkLost) {
                EXPECT_EQ(manager->Tree()->topLevelItemCount(), 0);
                EXPECT_TRUE(manager->Layer()->Elements().empty());
            }
            if (inside == kNewLogin) {
                // The new session's tree, untouched by the old click's answer.
                ASSERT_EQ(manager->Tree()->topLevelItemCount(), 1);
                ASSERT_TRUE(WaitForTree());
                QTreeWidgetItem* area = Child(manager->Tree()->topLevelItem(0), "Root area");
                ASSERT_NE(area, nullptr);
                EXPECT_EQ(area->childCount(), 0);
                if (wait.loadsElements) EXPECT_TRUE(manager->Layer()->Elements().empty());
            }
            if (table) table->Close();
            table = nullptr;
        }
    }
}

// A child domain goes off line while the operator's click waits for one of
// its areas' children: the notice waits for the click's wait to end, then
// takes the area's item.
TEST_F(EMapTabTest, ADomainGoingOffLineWhileItsAreaLoadsTakesTheAreaAway) {
    organisation->AddDomain({"2000", "Branch", "1000"}, "5", "Branch root");
    organisation->AddArea({"6", "Branch yard", "2000", "5"});
    OpenTab();
    QTreeWidgetItem* branch = Child(treeRoot, "Branch");
    ASSERT_NE(branch, nullptr);
    Click(branch);
    QTreeWidgetItem* branchRoot = Child(branch, "Branch root");
    ASSERT_NE(branchRoot, nullptr);
    ChildDomainState offline{};
    offline.kind = kDomainNodeKind;
    std::strcpy(offline.domainId, "2000");
    offline.childState = 0;
    const bool inWait = InsideHeldAnswer(
        "GetDefenceArea", [&] { manager->ClickItem(branchRoot, false); },
        [&] { table->Notify(TableNotifyDomainState, &offline, sizeof offline, 0); });
    EXPECT_TRUE(inWait);
    // The notice waits for the end of the click's wait, then takes the area away.
    EXPECT_TRUE(DispatchUntil([&] { return branch->childCount() == 0; }, 10));
    EXPECT_EQ(Child(treeRoot, "Branch"), branch);
    EXPECT_FALSE(branch->isExpanded());
}

// A CMS that over-announces with new ids on every page (INT_MAX child domains
// at login, INT_MAX maps in the root area, INT_MAX channels on a map): each
// level stops at its cap, and its last item says "list incomplete" with the
// count; so does the map, at the map's cap.
TEST_F(EMapTabTest, AnEndlessListStopsAtItsCapAndSaysSoWithItsCount) {
    sim.SetHandler("GetChildDomain", [](cmssim::CmsSimulator&, const cmssim::SimRequest& r) {
        return cmssim::EndlessChildDomains(r, 0);
    });
    sim.SetHandler("GetDefenceMap", [](cmssim::CmsSimulator&, const cmssim::SimRequest& r) {
        return cmssim::EndlessPage(r, {"count", "maps", "map"}, [](cmssim::SimElement& row, long long id) {
            row.Add("id", id);
            row.Add("name", "Map " + std::to_string(id));
            row.Add("location", "/maps/ground.jpg");
        });
    });
    sim.SetHandler("GetDefenceGu", [](cmssim::CmsSimulator&, const cmssim::SimRequest& r) {
        return cmssim::EndlessPage(r, {"count", "guList", "gu"}, [](cmssim::SimElement& row, long long id) {
            row.Add("guId", "GU-" + std::to_string(id));
            row.Add("guType", 0);
            row.Add("guName", "Camera " + std::to_string(id));
            row.Add("guDomain", "1000");
            row.Add("coordinateX", std::to_string((id % 100) / 100.0));
            row.Add("coordinateY", std::to_string((id / 100 % 40) / 40.0));
        });
    });
    OpenTab();
    ASSERT_EQ(treeRoot->childCount(), kMapLevelCap + 1);
    EXPECT_EQ(treeRoot->child(0)->text(0), "Root area");
    EXPECT_EQ(treeRoot->child(1)->text(0), "Domain 100000");
    EXPECT_EQ(treeRoot->child(kMapLevelCap)->text(0), "List incomplete: 2000 of 2147483648 shown.");
    EXPECT_EQ(sim.RequestsOfType("GetChildDomain").size(), 20u);

    QTreeWidgetItem* area = Child(treeRoot, "Root area");
    Click(area);
    ASSERT_EQ(area->childCount(), kMapLevelCap + 1);
    EXPECT_EQ(area->child(0)->text(0), "Yard");
    EXPECT_EQ(area->child(1)->text(0), "Map 100000");
    EXPECT_EQ(area->child(kMapLevelCap)->text(0), "List incomplete: 2000 of 2147483648 shown.");
    EXPECT_TRUE(manager->IncompleteNote()->isVisibleTo(view));
    // The note is no node: a click on it asks nothing.
    const size_t asked = sim.Requests().size();
    manager->ClickItem(area->child(kMapLevelCap), false);
    EXPECT_FALSE(manager->TreeLoading());
    EXPECT_EQ(sim.Requests().size(), asked);
    Save("emap-tab-list-incomplete.png");

    Click(Child(area, "Map 100000"));
    EXPECT_EQ(manager->Layer()->Elements().size(), static_cast<size_t>(kMapElementCap));
    EXPECT_EQ(sim.RequestsOfType("GetDefenceGu").size(), 200u);
    EXPECT_TRUE(sim.RequestsOfType("GetMapHref").empty()) << "no room left for hot spots";
    EXPECT_TRUE(manager->Layer()->Note()->isVisibleTo(view));
    EXPECT_EQ(manager->Layer()->Note()->text(), "List incomplete: 4000 of 2147483647 shown.");
    ASSERT_TRUE(DispatchUntil([&] { return !manager->Layer()->MapLoading(); }, 60));
    Save("emap-tab-map-incomplete.png");
}

// The operator opens a map while the CMS holds its channels' answer: the map
// shows its picture and says its elements are loading; clicks on it and on the
// tree are served meanwhile. The elements come when the answer does, unless a
// newer map or the tab's close came first.
TEST_F(EMapTabTest, AMapsElementsLoadOnTheWorkerAndANewerMapOrACloseDropsThem) {
    enum Inside { kZoomAndTree, kOtherMap, kClose };
    const std::pair<Inside, const char*> insides[] = {
        {kZoomAndTree, "clicks on the map and the tree"}, {kOtherMap, "another map"}, {kClose, "a close of the tab"}};
    for (const auto& [inside, name] : insides) {
        SCOPED_TRACE(name);
        OpenTab();
        QTreeWidgetItem* rootArea = Child(treeRoot, "Root area");
        Click(rootArea);
        QTreeWidgetItem* yardArea = Child(rootArea, "Yard");
        Click(yardArea);
        const size_t asked = sim.RequestsOfType("GetDefenceGu").size();
        sim.HoldAnswers("GetDefenceGu");
        manager->ClickItem(Child(rootArea, "Ground floor"), false);
        EXPECT_TRUE(manager->ElementsLoading());
        EXPECT_TRUE(manager->Layer()->Note()->isVisibleTo(view));
        EXPECT_EQ(manager->Layer()->Note()->text(), "Loading the map's elements…");
        EXPECT_EQ(list->CurrentAreaId(), 1) << "the map's area is known at once";
        ASSERT_TRUE(sim.WaitForRequests("GetDefenceGu", asked + 1, 10000));
        if (inside == kZoomAndTree) {
            ASSERT_TRUE(DispatchUntil([&] { return !manager->Layer()->MapLoading(); }, 60));
            EXPECT_EQ(manager->Layer()->accessibleDescription(), "Loading the map…") << "its elements are not";
            EXPECT_GT(ClickZoomIn(), 1.0);
            manager->ClickItem(yardArea, false);  // it closes
            EXPECT_FALSE(yardArea->isExpanded());
            EXPECT_TRUE(manager->ElementsLoading());
        }
        if (inside == kOtherMap) manager->ClickItem(Child(yardArea, "Yard"), false);
        if (inside == kClose) {
            table->Close();  // waits for the worker's request to end
            table = nullptr;
            sim.ReleaseAnswers("GetDefenceGu");
            continue;
        }
        sim.ReleaseAnswers("GetDefenceGu");
        ASSERT_TRUE(WaitForTree());
        EXPECT_FALSE(manager->Layer()->Note()->isVisibleTo(view));
        ASSERT_TRUE(DispatchUntil([&] { return !manager->Layer()->MapLoading(); }, 60));
        EXPECT_EQ(manager->Layer()->accessibleDescription(), "");
        const bool ground = inside == kZoomAndTree;
        EXPECT_EQ(Element(manager->Layer(), "GU-CAM-1") != nullptr, ground);
        EXPECT_EQ(Element(manager->Layer(), "GU-CAM-2") != nullptr, !ground);
        EXPECT_EQ(manager->Layer()->Elements().size(), ground ? 4u : 1u) << "three channels and a hot spot";
        table->Close();
        table = nullptr;
    }
}

// The live-video tab hands over a channel whose area's level the tree lacks:
// the hand-over answers at once and the level loads on the worker while the
// CMS holds its answer; clicks are served meanwhile. When the level comes the
// channel's map opens, unless a click that reads the tree, a newer hand-over
// or the tab's close came first.
TEST_F(EMapTabTest, TheHandOversWalkReadsTheTreeOnTheWorkerAndANewerChoiceOrACloseDropsIt) {
    enum Inside { kZoom, kTreeClick, kNewerHandOver, kClose };
    const std::pair<Inside, const char*> insides[] = {{kZoom, "a click on the map's zoom"},
                                                      {kTreeClick, "a click on another item of the tree"},
                                                      {kNewerHandOver, "a newer hand-over"},
                                                      {kClose, "a close of the tab"}};
    const std::wstring yardPath = L"1000\\1\\10\\Yard NVR\\Yard camera";
    for (const auto& [inside, name] : insides) {
        SCOPED_TRACE(name);
        OpenTab();
        OpenGroundFloor();  // the yard's area is in the tree, its maps not yet
        QTreeWidgetItem* rootArea = Child(treeRoot, "Root area");
        QTreeWidgetItem* yardArea = Child(rootArea, "Yard");
        ASSERT_EQ(yardArea->childCount(), 0);
        const size_t asked = sim.RequestsOfType("GetDefenceArea").size();
        sim.HoldAnswers("GetDefenceArea");
        EXPECT_EQ(HandOver(yardPath, YardCamera()), 1);
        EXPECT_TRUE(manager->HandOverWalking());
        ASSERT_EQ(yardArea->childCount(), 1);
        EXPECT_EQ(yardArea->child(0)->text(0), "Loading...");
        ASSERT_TRUE(sim.WaitForRequests("GetDefenceArea", asked + 1, 10000));
        if (inside == kZoom) EXPECT_GT(ClickZoomIn(), 1.0);
        if (inside == kTreeClick) {
            manager->ClickItem(rootArea, false);  // it closes
            EXPECT_FALSE(rootArea->isExpanded());
        }
        if (inside == kNewerHandOver) {
            GuMapLocation gate = YardCamera();
            std::strcpy(gate.guId, "GU-CAM-1");
            gate.defenceId = 1;
            gate.mapId = 1;
            EXPECT_EQ(HandOver(L"1000\\1\\Gate NVR\\Gate camera", gate), 1) << "its map is shown";
        }
        if (inside == kClose) {
            table->Close();
            table = nullptr;
            sim.ReleaseAnswers("GetDefenceArea");
            continue;
        }
        EXPECT_EQ(manager->HandOverWalking(), inside == kZoom);
        sim.ReleaseAnswers("GetDefenceArea");
        ASSERT_TRUE(WaitForTree());
        const bool yard = inside == kZoom;
        EXPECT_EQ(Element(manager->Layer(), "GU-CAM-2") != nullptr, yard);
        EXPECT_EQ(Element(manager->Layer(), "GU-CAM-1") != nullptr, !yard);
        EXPECT_EQ(list->CurrentAreaId(), yard ? 10 : 1);
        if (yard) EXPECT_EQ(manager->Tree()->currentItem(), Child(yardArea, "Yard"));
        table->Close();
        table = nullptr;
    }
}
