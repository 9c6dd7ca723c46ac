// The plug-in host with small test tables built in the test tree: loading by
// rights, absent and failing tables, session hand-over, tabs, peer requests,
// lock and the host view's own messages.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstring>
#include <string>

#include "client/host/CChildView.h"
#include "client/host/CTableHost.h"
#include "client/models/TableCatalog.h"
#include "client/tests/ClientTestSupport.h"
#include "platform/SharedLibrary.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"

namespace {

// The folder names end in a slash because the library's file name is appended to them directly.
const std::string kFailing = ClientTablesFolder() + "failing/";
const std::string kEmpty = ClientTablesFolder() + "empty/";
// The same list that the permission mask 0x1C6 produces.
const std::string kAllRights = "1;2;6;7;8;";

// The call log of one test table library (the same loaded copy the host uses).
class TableLog {
public:
    // Opening a library that is already loaded gives the same copy, so the functions fetched here
    // see the calls the host made. The last step empties the log, which drops what earlier tests
    // left in it.
    TableLog(const std::string& folder, const char* library) {
        m_library.Open(folder + TableLibraryFile(library));
        m_calls = m_library.Get<const char* (*)()>("TestTableCalls");
        m_ask = m_library.Get<int (*)(int)>("TestTableAskHost");
        Take();
    }
    // Returns the calls since the previous Take and leaves the log empty. The text is copied out,
    // so it does not depend on the library's buffer.
    std::string Take() { return m_calls ? std::string(m_calls()) : std::string("<no library>"); }
    // Makes the table send a request to its host and returns the host's answer; -1 means the
    // library or its function was not found, which no test expects.
    int AskHost(int type) { return m_ask ? m_ask(type) : -1; }

private:
    SharedLibrary m_library;
    const char* (*m_calls)() = nullptr;
    int (*m_ask)(int) = nullptr;
};

class PluginHostTest : public ::testing::Test {
protected:
    void LoadAll(CTableHost& host) {
        // Goes through the catalogue in its order. The result of each load is ignored, so a table
        // that fails does not hold up the ones after it.
        for (const TableDescriptor& table : TableCatalog()) {
            if (host.ShouldLoad(table.id)) host.LoadTable(table.id, L"tab", WindowHandle(&parent));
        }
    }
    // A host view's services over the test tables of `folder`, without the idle monitor.
    CChildView::Services ViewServices(const std::string& folder) {
        CChildView::Services services;
        // The view gets a pointer to the fixture's flags, so a test can set or read the lock from
        // outside.
        services.flags = &flags;
        services.folder = folder;
        services.startMonitor = false;
        return services;
    }
    QWidget parent;
    ShellFlags flags;
};

TEST_F(PluginHostTest, TablesLoadByRightsAndFiles) {
    CTableHost host(kAll);
    // The arguments are the rights list, the module sets and the CMS type. 0x38 sets module bits
    // 3, 4 and 5.
    host.SetSessionFacts(kAllRights, 0x38, 0);
    LoadAll(host);
    EXPECT_EQ(host.LoadedIds(), (std::vector<int>{1100, 1101, 1102, 1103, 1104, 1105, 1106}));
    // The content window lives in the host, the table's frame stays hidden.
    QWidget* content = WidgetFromHandle(host.ContentWindow(kTableLiveVideo));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->parentWidget(), &parent);
    EXPECT_EQ(content->objectName().toStdString(), "ZevoRTVideo");

    CTableHost limited(kAll);
    limited.SetSessionFacts("", 0, 0);
    LoadAll(limited);
    // These two load without any right or module.
    EXPECT_EQ(limited.LoadedIds(), (std::vector<int>{1100, 1103}));

    CTableHost typeOne(kAll);
    // The list does hold right 8, but with CMS type 1 the device status table is still left out.
    typeOne.SetSessionFacts("8;", 0, 1);
    EXPECT_FALSE(typeOne.ShouldLoad(kTableDeviceStatus));

    CTableHost none(kEmpty);
    // -1 sets all module bits, so only the missing files can explain that nothing loads.
    none.SetSessionFacts(kAllRights, -1, 0);
    LoadAll(none);
    EXPECT_TRUE(none.LoadedIds().empty());
    // Calls the loader directly, without asking ShouldLoad first, and gets false for the missing
    // library.
    EXPECT_FALSE(none.LoadTable(kTableAlarmTicker, L"", WindowHandle(&parent)));
}

TEST_F(PluginHostTest, FailingCreateOrNoContentIsAbsent) {
    CTableHost host(kFailing);
    host.SetSessionFacts(kAllRights, 0x38, 0);
    TableLog recorded(kFailing, "ZevoHisVideo");
    TableLog map(kFailing, "ZevoEMap");
    LoadAll(host);
    EXPECT_EQ(host.LoadedIds(), (std::vector<int>{1100}));
    // Create fails, so no caption is set, yet the host still calls Close on the table.
    EXPECT_EQ(recorded.Take(), "ZClientTableVersion;ZCreateClientTable;Create 3601;Close;");
    // Here Create works and the caption is set. The host closes the table only after finding that
    // it has no content window.
    EXPECT_EQ(map.Take(), "ZClientTableVersion;ZCreateClientTable;Create 3602;SetCaption tab;Close;");
    EXPECT_EQ(host.LastLoadError(), "no content window");
}

TEST_F(PluginHostTest, ModuleOfAnotherInterfaceVersionIsRefused) {
    // Live video speaks the client's version; the others are refused before
    // the host makes a table of them, and the ones after them still load.
    const std::string kVersions = ClientTablesFolder() + "versions/";
    // Counted from the current version, so the case stays a mismatch when the interface version is
    // raised.
    const std::string next = std::to_string(kClientTableVersion + 1);
    const std::string client = std::to_string(kClientTableVersion);
    struct Case {
        int id;
        const char* library;
        std::string error;
    };
    const Case cases[] = {
        {kTableRecordedVideo, "ZevoHisVideo",
         "ZevoHisVideo.so is built for plug-in interface version 0, the client's is " + client + "; not loaded"},
        {kTableEMap, "ZevoEMap",
         "ZevoEMap.so is built for plug-in interface version " + next + ", the client's is " + client + "; not loaded"},
        {kTableTvWall, "ZevoTVWall",
         "ZevoTVWall.so exports no ZClientTableVersion (built for an older plug-in interface); not loaded"},
    };
    CTableHost host(kVersions);
    host.SetSessionFacts(kAllRights, 0x38, 0);
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.library);
        TableLog log(kVersions, refused.library);
        // Each table is loaded singly, because LastLoadError holds one text and a later failure
        // could replace it.
        EXPECT_FALSE(host.LoadTable(refused.id, L"tab", WindowHandle(&parent)));
        EXPECT_EQ(host.LastLoadError(), refused.error);
        // The log ends after the version query, so the create function was not called. The TV wall
        // library has no version function to call and its log stays empty.
        EXPECT_EQ(log.Take(), refused.id == kTableTvWall ? "" : "ZClientTableVersion;");
    }
    TableLog live(kVersions, "ZevoRTVideo");
    // Uses the same host as the refusals above, which shows that they leave it able to load a good
    // table.
    LoadAll(host);
    EXPECT_EQ(host.LoadedIds(), (std::vector<int>{kTableLiveVideo}));
    EXPECT_EQ(live.Take(), "ZClientTableVersion;ZCreateClientTable;Create 3600;SetCaption tab;");
}

TEST_F(PluginHostTest, SessionHandOverAndClose) {
    // The logs are declared outside the block and keep their libraries loaded, so the Close calls
    // can be read after the host is gone.
    TableLog live(kAll, "ZevoRTVideo");
    TableLog list(kAll, "ZevoAlarmEvent");
    {
        CTableHost host(kAll);
        host.SetSessionFacts(kAllRights, 0x38, 0);
        LoadAll(host);
        EXPECT_EQ(live.Take(), "ZClientTableVersion;ZCreateClientTable;Create 3600;SetCaption tab;");
        list.Take();
        host.InitTables(nullptr, L"S1", L"D", L"Domain", L"R", L"Root", kAllRights);
        // The rights end in a semicolon and the log adds its own, hence the two in a row. Control
        // 5 goes to live video but not to the alarm list.
        EXPECT_EQ(live.Take(), "Init S1 Domain 1;2;6;7;8;;Control 0 0 0;Control 1 0 0;Control 5 0 0;");
        EXPECT_EQ(list.Take(), "Init S1 Domain 1;2;6;7;8;;Control 0 0 0;Control 1 0 0;");
        host.InitTables(nullptr, L"S2", L"D", L"Domain", L"R", L"Root", kAllRights);
        // A second hand-over repeats Init with the new session id and does not create the table
        // again.
        EXPECT_EQ(live.Take(), "Init S2 Domain 1;2;6;7;8;;Control 0 0 0;Control 1 0 0;Control 5 0 0;");
        list.Take();
        host.ControlAll(TableControlLinkLost, 0, 0);
        EXPECT_EQ(live.Take(), "Control 3 0 0;");
        EXPECT_EQ(list.Take(), "Control 3 0 0;");
    }
    EXPECT_EQ(live.Take(), "Close;");
}

TEST_F(PluginHostTest, TabsAndPeerRequests) {
    CTableHost host(kAll);
    host.SetSessionFacts(kAllRights, 0x38, 0);
    TableLog live(kAll, "ZevoRTVideo");
    TableLog recorded(kAll, "ZevoHisVideo");
    TableLog ticker(kAll, "ZevoAlarmTipbar");
    TableLog list(kAll, "ZevoAlarmEvent");
    LoadAll(host);
    host.InitTables(nullptr, L"S", L"D", L"N", L"R", L"RN", kAllRights);
    // Empties the logs of loading and hand-over, so the checks below see only tab changes and
    // requests.
    live.Take();
    recorded.Take();
    ticker.Take();
    list.Take();

    host.SelectTab(kTableLiveVideo);
    EXPECT_EQ(live.Take(), "Control 2 0 1;");
    host.SelectTab(kTableLiveVideo);
    // Selecting the current tab again sends nothing.
    EXPECT_EQ(live.Take(), "");
    host.SelectTab(kTableRecordedVideo);
    // The tab being left gets a final 0 and the one being shown gets a 1.
    EXPECT_EQ(live.Take(), "Control 2 0 0;");
    EXPECT_EQ(recorded.Take(), "Control 2 0 1;");
    // The parent is never shown, so isVisible would be false for both. isVisibleTo asks whether
    // the widget would show along with its parent.
    EXPECT_TRUE(WidgetFromHandle(host.ContentWindow(kTableRecordedVideo))->isVisibleTo(&parent));
    EXPECT_FALSE(WidgetFromHandle(host.ContentWindow(kTableLiveVideo))->isVisibleTo(&parent));

    host.NotifySysCommand(kSysCommandMinimise);
    // Only the current tab hears of it: 61472 is 0xF020 in decimal, and live video's log, read at
    // the end, has no such entry.
    EXPECT_EQ(recorded.Take(), "Control 2 0 61472;");

    // The ticker asks for the alarm list: the list's tab is shown first.
    EXPECT_EQ(ticker.AskHost(1), 1);
    EXPECT_EQ(host.CurrentTab(), kTableAlarmList);
    // The asking table gets the answer as a Notify, while the list itself only learns that its tab
    // is now shown.
    EXPECT_EQ(ticker.Take(), "Notify 1 4 2;");
    EXPECT_EQ(list.Take(), "Control 2 0 1;");
    // Types and senders the host does not answer.
    EXPECT_EQ(ticker.AskHost(6), 0);
    // The answer depends on the sender as well as the type: 6 is refused to the ticker and granted
    // to live video.
    EXPECT_EQ(live.AskHost(6), 1);
    EXPECT_EQ(live.Take(), "Notify 1 4 1;");
}

TEST_F(PluginHostTest, TickerWithoutAlarmListGetsNothing) {
    CTableHost host(kAll);
    // With no rights the ticker still loads but the alarm list does not, so the request has no
    // target. The tab must stay and no Notify may follow.
    host.SetSessionFacts("", 0, 0);
    TableLog ticker(kAll, "ZevoAlarmTipbar");
    LoadAll(host);
    host.InitTables(nullptr, L"S", L"D", L"N", L"R", L"RN", "");
    host.SelectTab(kTableLiveVideo);
    ticker.Take();
    EXPECT_EQ(ticker.AskHost(1), 0);
    EXPECT_EQ(host.CurrentTab(), kTableLiveVideo);
    EXPECT_EQ(ticker.Take(), "");
}

TEST_F(PluginHostTest, HostViewButtonsLockAndMessages) {
    CChildView::Services services = ViewServices(kAll);
    std::wstring password;
    services.setSessionPassword = [&](const std::wstring& text) { password = text; };
    // Longer than the field: cut on a character, zero-terminated.
    services.userName = L"opérateur-" + std::wstring(60, L'x');
    CChildView view(services, nullptr);
    view.resize(1200, 800);
    view.SetSessionFacts(kAllRights, 0x38, 0);
    TableLog live(kAll, "ZevoRTVideo");
    TableLog wall(kAll, "ZevoTVWall");
    view.CreateContent();
    view.show();
    ASSERT_NE(view.TabButton(kTableTvWall), nullptr);
    // The ticker has a content window but no tab of its own.
    EXPECT_EQ(view.TabButton(kTableAlarmTicker), nullptr);
    EXPECT_EQ(view.Tables().CurrentTab(), kTableLiveVideo);
    live.Take();
    wall.Take();

    // A click on a tab button reaches the view as WM_COMMAND.
    view.TabButton(kTableTvWall)->click();
    EXPECT_EQ(view.Tables().CurrentTab(), kTableTvWall);
    EXPECT_EQ(wall.Take(), "Control 2 0 1;");
    EXPECT_EQ(live.Take(), "Control 2 0 0;");

    ASSERT_NE(view.KeyboardButton(), nullptr);
    EXPECT_FALSE(view.KeyboardButton()->isVisible());
    SendMessage(WindowHandle(&view), WM_HOSTVIEW_MESSAGE, 103, 2);
    // Message 103 with the value 2 brings up the button. A click on it then goes to the current
    // tab, here the TV wall.
    EXPECT_TRUE(view.KeyboardButton()->isVisible());
    view.KeyboardButton()->click();
    EXPECT_EQ(wall.Take(), "Control 7 0 0;");

    const wchar_t changed[] = L"N3w-pass";
    // SendMessage returns only after the view has handled the message, so a pointer to a local
    // buffer is enough.
    SendMessage(WindowHandle(&view), WM_HOSTVIEW_MESSAGE, 104, reinterpret_cast<LPARAM>(changed));
    EXPECT_EQ(password, L"N3w-pass");
    // Two bytes longer than the field: the first extra byte keeps its '#' if the view stays within
    // bounds, and the last one ends the string.
    char user[kSessionUserSize + 2];
    std::memset(user, '#', sizeof user);
    user[sizeof user - 1] = '\0';
    EXPECT_EQ(
        SendMessage(WindowHandle(&view), WM_HOSTVIEW_MESSAGE, kHostViewSessionUser, reinterpret_cast<LPARAM>(user)), 1);
    // The name's first ten characters take 11 bytes in UTF-8, as the accented letter needs two.
    // With 52 of the 60 x that makes 63 bytes, and the zero follows.
    EXPECT_EQ(std::string(user), "opérateur-" + std::string(52, 'x'));
    EXPECT_EQ(user[kSessionUserSize], '#');
    SendMessage(WindowHandle(&view), WM_HOSTVIEW_MESSAGE, 102, 3);
    // Opened between the two messages, so the log drops what the first one caused and holds only
    // the Notify for 4.
    TableLog recorded(kAll, "ZevoHisVideo");
    SendMessage(WindowHandle(&view), WM_HOSTVIEW_MESSAGE, 102, 4);
    EXPECT_EQ(recorded.Take(), "Notify 102 4 0;");

    view.LockButton().click();
    EXPECT_EQ(flags.locked.load(), 1);
    EXPECT_FALSE(view.isEnabled());
    // The TV wall is the current tab here, so the lock also reaches tables that are not in front.
    EXPECT_EQ(live.Take(), "Control 4 0 0;");
    // Unlocking is the frame's, after the lock screen: the host undoes its lock.
    view.ToggleLock();
    flags.locked = 0;
    EXPECT_TRUE(view.isEnabled());
    EXPECT_EQ(live.Take(), "Control 4 0 1;");
}

TEST_F(PluginHostTest, HostViewHasNoTabForAnAbsentTable) {
    CChildView view(ViewServices(kFailing), nullptr);
    view.SetSessionFacts(kAllRights, 0x38, 0);
    view.CreateContent();
    EXPECT_NE(view.TabButton(kTableLiveVideo), nullptr);
    EXPECT_EQ(view.TabButton(kTableRecordedVideo), nullptr);  // Create failed
    EXPECT_EQ(view.TabButton(kTableEMap), nullptr);           // no content window
    EXPECT_EQ(view.TabButton(kTableAlarmList), nullptr);      // no library
}

TEST_F(PluginHostTest, AlreadyLockedAtCreation) {
    // The lock is set before the view exists, so CreateContent has to pass it on to the tables it
    // loads.
    flags.locked = 1;
    CChildView view(ViewServices(kAll), nullptr);
    view.SetSessionFacts("", 0, 0);
    TableLog live(kAll, "ZevoRTVideo");
    view.CreateContent();
    // The log also holds the calls made while loading, so the lock is searched for rather than
    // compared.
    EXPECT_NE(live.Take().find("Control 4 0 0;"), std::string::npos);
    EXPECT_FALSE(view.isEnabled());
}

}  // namespace
