// The live-video table: Control codes, Notify routing, the map hand-over to
// the e-map table through the host, and the plug-in loaded by the client's
// own host from the build's installation folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <cstring>

#include "client/host/CTableHost.h"
#include "client/models/TableCatalog.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/CZRTVideoTable.h"
#include "plugins/rtvideo/tests/RTVideoTestSupport.h"
#include "tests/support/ClientTableStub.h"

namespace {

// The e-map side of a hand-over: records each Notify as "type/flag/length".
class PeerTable : public ClientTableStub {
public:
    int Notify(int type, void* data, int length, int flag) override {
        calls += std::to_string(type) + "/" + std::to_string(flag) + "/" + std::to_string(length) + ";";
        if (flag == 1) text.assign(static_cast<const wchar_t*>(data));
        if (flag == 2) std::memcpy(&location, data, sizeof(location));
        return flag == -1 ? 7 : 0;
    }
    std::string calls;
    std::wstring text;
    GuMapLocation location{};
};

// The host's side of the callback: answers by handing the peer to the table.
struct HostCallbackLog {
    IZClientTable* peer = nullptr;
    int calls = 0;
    void* lastUser = nullptr;
    static int Callback(int type, IZClientTable* sender, void* user) {
        auto* log = static_cast<HostCallbackLog*>(user);
        ++log->calls;
        log->lastUser = user;
        return type == 1 && log->peer ? sender->Notify(TableNotifyPeer, log->peer, 4, 0) : 0;
    }
};

class ClientTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        SharedTestSettings();
        table = new CZRTVideoTable([this] { return &play; });
        const RECT rect{0, 0, 800, 600};
        ASSERT_EQ(table->Create(WindowHandle(&hostWindow), &rect, 3600), 0);
    }
    void TearDown() override { table->Close(); }
    void Register(int code, HostCallbackLog& log) {
        table->Control(code, reinterpret_cast<intptr_t>(&HostCallbackLog::Callback), reinterpret_cast<intptr_t>(&log));
    }

    FakePlayWnd play;
    RecordingHostWindow hostWindow;
    CZRTVideoTable* table = nullptr;
};

GuMapLocation SampleLocation() {
    GuMapLocation location{};
    std::strcpy(location.guId, "0100000000000001-AV-0-01");
    std::strcpy(location.domainId, "domain-7");
    location.mapId = 12;
    return location;
}

TEST_F(ClientTableTest, CreateMakesTheViewAsTheFramesMainPane) {
    ASSERT_NE(table->View(), nullptr);
    EXPECT_EQ(table->View()->parentWidget(), table);
    EXPECT_EQ(GetDlgCtrlID(table->View()), static_cast<int>(kViewControlId));
    EXPECT_EQ(table->GetHwnd(), WindowHandle(table));
    EXPECT_EQ(table->HostWindow(), WindowHandle(&hostWindow));
    EXPECT_EQ(table->SetUserData(5), 0);
    table->SetCaption(L"Live Video");
    EXPECT_EQ(table->Caption(), L"Live Video");
}

TEST_F(ClientTableTest, InitAndControlCodesReachTheView) {
    EXPECT_EQ(table->Init(nullptr, "sid", "dom", "Domain", nullptr, "Root", "1;6;"), 0);
    CZRTVideoView* view = table->View();
    EXPECT_TRUE(view->IsLinkUp());
    EXPECT_EQ(view->Rights(), "1;6;");
    table->Control(TableControlLinkLost, 0, 0);
    EXPECT_FALSE(view->IsLinkUp());
    EXPECT_TRUE(view->IsFirstStart());
    table->Control(TableControlStart, 0, 0);
    EXPECT_FALSE(view->IsFirstStart());
    table->Control(TableControlStart, 0, 0);  // a second start does nothing
    EXPECT_FALSE(view->IsFirstStart());
    table->Control(99, 0, 0);
}

TEST_F(ClientTableTest, OnlyControlOneRegistersACallbackAndTheFirstIsUsed) {
    HostCallbackLog zero, first, second;
    Register(TableControlHostCallback, zero);
    EXPECT_EQ(table->CallbackCount(), 0u);
    EXPECT_EQ(table->HandOverMapLocation(L"a", SampleLocation()), 0);  // nobody takes it
    EXPECT_EQ(zero.calls, 0);

    Register(TableControlPeerCallback, first);
    Register(TableControlPeerCallback, second);
    EXPECT_EQ(table->CallbackCount(), 2u);
    table->HandOverMapLocation(L"a", SampleLocation());
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.lastUser, &first);
    EXPECT_EQ(second.calls, 0);
}

TEST_F(ClientTableTest, HandOverSendsStartTextLocationEnd) {
    PeerTable peer;
    HostCallbackLog log;
    log.peer = &peer;
    Register(TableControlPeerCallback, log);
    const GuMapLocation location = SampleLocation();
    EXPECT_EQ(table->HandOverMapLocation(L"Root\\Gate \U0001F4F7", location), 7);  // the peer's answer to the end
    EXPECT_EQ(peer.calls, "2/0/0;2/1/12;2/2/340;2/-1/0;");                         // the emoji counts two UTF-16 units
    EXPECT_EQ(peer.text, L"Root\\Gate \U0001F4F7");
    EXPECT_EQ(std::memcmp(&peer.location, &location, sizeof(location)), 0);
}

TEST_F(ClientTableTest, NotifyTypesOtherThanAPeerAreAnsweredWithOne) {
    PeerTable peer;
    EXPECT_EQ(table->Notify(TableNotifyPeer, nullptr, 0, 0), 1);
    EXPECT_EQ(table->Notify(TableNotifyPeer, &peer, 4, 2), 1);  // a flag: nothing happens
    EXPECT_EQ(peer.calls, "");
    for (int type : {0, 2, 3, 4, 5, 6, 7, 8, 102}) EXPECT_EQ(table->Notify(type, nullptr, 0, 0), 1) << type;
}

// The real plug-in from the installation folder, through the client's host.
TEST(RTVideoPluginTest, TheClientsHostLoadsInitsAndClosesThePlugin) {
    SharedTestSettings();
    CTableHost host(InstallFolder());
    host.SetSessionFacts("1;2;", 0, 0);
    ASSERT_TRUE(host.ShouldLoad(kTableLiveVideo));
    QWidget parent;
    ASSERT_TRUE(host.LoadTable(kTableLiveVideo, L"Live Video", WindowHandle(&parent))) << host.LastLoadError();
    QWidget* content = WidgetFromHandle(host.ContentWindow(kTableLiveVideo));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->parentWidget(), &parent);
    EXPECT_EQ(content->objectName().toStdString(), "ZevoRTVideo");
    EXPECT_EQ(GetDlgCtrlID(content), static_cast<int>(kViewControlId));
    host.InitTables(nullptr, L"sid", L"dom", L"Domain", L"area", L"Root", "1;2;");
    host.SelectTab(kTableLiveVideo);
    EXPECT_TRUE(content->isVisible() || !parent.isVisible());
    // The bottom bar's buttons are the view's children with their ids.
    for (int id = kSplitterButtonId; id < kFirstBottomButtonId + kBottomButtonCount; ++id)
        EXPECT_NE(GetDlgItem(content, id), nullptr) << id;
    EXPECT_EQ(host.NotifyTable(kTableLiveVideo, TableNotifyMapPreview, nullptr, 0, 0), 1);
    host.CloseAll();
    EXPECT_FALSE(host.IsLoaded(kTableLiveVideo));
}

// The host moves the view into its own window; when that window goes first,
// the view goes with it and the table's Close still ends cleanly.
TEST(RTVideoTableLifeTest, CloseAfterTheHostWindowTookTheViewAlong) {
    LoadEnglishTexts();
    SharedTestSettings();
    FakePlayWnd play;
    auto* hostWindow = new QWidget;
    auto* table = new CZRTVideoTable([&] { return &play; });
    const RECT rect{0, 0, 640, 480};
    ASSERT_EQ(table->Create(WindowHandle(hostWindow), &rect, 1), 0);
    table->View()->setParent(hostWindow);
    delete hostWindow;
    EXPECT_EQ(table->View(), nullptr);
    EXPECT_EQ(play.GetWnd(), nullptr);  // the play window went with the view
    table->Control(TableControlVisibility, 0, 1);
    EXPECT_EQ(table->Notify(TableNotifyOnlineState, nullptr, 0, 0), 1);
    table->Close();
}

}  // namespace
