// Forwarding of the CMS pushes to the client tables: which table gets which
// record, the notices, and the batching of online-state changes; once through
// the handlers directly and once from the simulated CMS over the channel.
#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <vector>

#include "client/CZNetClient.h"
#include "client/host/CServerEventForwarder.h"
#include "client/host/CTableHost.h"
#include "client/host/INoticeWindow.h"
#include "client/models/TableCatalog.h"
#include "client/tests/ClientTestSupport.h"
#include "common/StringUtil.h"
#include "platform/SharedLibrary.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "tests/support/cms/CmsSimulator.h"

namespace {

// The text a stub table library has gathered about calls made to it. Reading also empties the
// record: after the first alarm has been read, ZevoAlarmTipbar shows the later burst alone. Read
// once for each check, and keep the text if it is needed again.
std::string Calls(const char* library) {
    SharedLibrary module;
    module.Open(kAll + TableLibraryFile(library));
    // A null lookup gives a text that differs from the empty record, so a check for "no calls"
    // cannot pass because the export was not found. The std::string is built before `module` goes
    // out of scope, so the caller holds its own copy.
    auto calls = module.Get<const char* (*)()>("TestTableCalls");
    return calls ? calls() : "<no library>";
}

struct Notice {
    std::wstring title, text;
    COLORREF colour;
};

class FakeNoticeWindow : public INoticeWindow {
public:
    // Keeps the notices in order of arrival, so tests can check the newest with back() and the
    // total with size().
    void ShowNotice(const std::wstring& title, const std::wstring& text, COLORREF colour) override {
        shown.push_back({title, text, colour});
    }
    // Nothing to free: the window is a plain member of the fixture and ends with it.
    void Release() override {}
    std::vector<Notice> shown;
};

// Puts a forwarder between hand-fed CMS messages and the loaded stub tables. Work meant for the
// user-interface thread waits in `posted` until RunPosted, so a test can look at the state before
// and after that thread's turn.
class EventForwardingTest : public ::testing::Test {
protected:
    void SetUp() override {
        language = EnglishLanguage();
        host.SetSessionFacts("1;2;6;7;8;", 0x38, 0);
        for (const TableDescriptor& table : TableCatalog()) {
            if (host.ShouldLoad(table.id)) host.LoadTable(table.id, L"", WindowHandle(&parent));
        }
        CServerEventForwarder::UiAccess ui;
        // Stores the call instead of running it. A test can then prove that a handler touched no
        // table by itself.
        ui.post = [this](std::function<void()> call) { posted.push_back(std::move(call)); };
        // Starts and stops are counted, but no timer runs; tests call DeliverQueued themselves in
        // place of a tick.
        ui.startTimer = [this] { ++timerStarts; };
        ui.stopTimer = [this] { ++timerStops; };
        forwarder = std::make_unique<CServerEventForwarder>(host, language, ui);
        forwarder->SetNoticeWindow(&notices);
        // Reads and throws away whatever loading the tables recorded, so each test starts from
        // empty records.
        for (const TableDescriptor& table : TableCatalog()) Calls(table.library);
    }
    void TearDown() override {
        // The forwarder was built on the host and the language, so it goes before the tables are
        // closed and the language is released.
        forwarder.reset();
        host.CloseAll();
        language->Release();
    }
    // Runs what the handlers handed to the user-interface thread.
    void RunPosted() {
        // Swapping leaves `posted` empty before the first call runs. A call that posts again then
        // adds to the new list and not to the one being walked, which could invalidate the loop's
        // iterators; it waits for the next RunPosted.
        std::vector<std::function<void()>> calls;
        calls.swap(posted);
        for (auto& call : calls) call();
    }
    // Calls a handler the way the channel would, with the forwarder as the context pointer. The
    // parsed message dies when Push returns, so a handler must take what it needs before that; the
    // posted call runs later.
    void Push(int (*handler)(IZevoCommand*, int, IZXmlDocument*, void*), const std::string& text) {
        ParsedMessage message(text);
        handler(nullptr, 7, message.Document(), forwarder.get());
    }

    QWidget parent;
    IZLanguage* language = nullptr;
    CTableHost host{kAll};
    FakeNoticeWindow notices;
    std::vector<std::function<void()>> posted;
    int timerStarts = 0;
    int timerStops = 0;
    // Declared last, so it would be destroyed first, before the host, the notice window and the
    // counters its callbacks use.
    std::unique_ptr<CServerEventForwarder> forwarder;
};

// A complete SubmitAlarm message in which the id and the action type vary; the other fields hold
// fixed fillers.
std::string Alarm(const char* id, const char* actionType) {
    return CmsText("SubmitAlarm", {{"alarmId", id},
                                   {"puId", "P"},
                                   {"guId", "G"},
                                   {"puName", "p"},
                                   {"guName", "g"},
                                   {"alarmType", "1"},
                                   {"actionType", actionType},
                                   {"alarmTime", "t"}});
}

TEST_F(EventForwardingTest, AlarmsReachLiveTickerAndMapOnTheUiThread) {
    Push(&CServerEventForwarder::OnSubmitAlarm, Alarm("A9", "0"));
    EXPECT_EQ(Calls("ZevoRTVideo"), "");  // nothing is called on the channel's thread
    RunPosted();
    // The record size is 396 for one alarm, and the stub prints the alarm id after it.
    for (const char* library : {"ZevoRTVideo", "ZevoAlarmTipbar", "ZevoEMap"}) {
        EXPECT_EQ(Calls(library), "Notify 8 396 0 A9;") << library;
    }
    for (const char* library : {"ZevoHisVideo", "ZevoAlarmEvent", "ZevoTVWall", "ZevoDevStatus"}) {
        EXPECT_EQ(Calls(library), "") << library;
    }
    // Action type "1" is dropped in the handler itself, so nothing is even posted.
    Push(&CServerEventForwarder::OnSubmitAlarm, Alarm("A10", "1"));
    EXPECT_TRUE(posted.empty());

    // A burst before the user-interface thread's turn is one call there, in order.
    for (const char* id : {"B1", "B2", "B3"}) Push(&CServerEventForwarder::OnSubmitAlarm, Alarm(id, "0"));
    // B1 posts the call; B2 and B3 join the batch that is already waiting.
    EXPECT_EQ(posted.size(), 1u);
    RunPosted();
    // Three records of 396 bytes travel as one block: 3 * 396 = 1188.
    EXPECT_EQ(Calls("ZevoAlarmTipbar"), "Notify 8 1188 0 B1 B2 B3;") << "one call for the run";
    Push(&CServerEventForwarder::OnSubmitAlarm, Alarm("B4", "0"));
    EXPECT_EQ(posted.size(), 1u) << "the next alarm posts again";
}

TEST_F(EventForwardingTest, NoticeMessages) {
    // Sends one notice and at once runs what it posted, so the checks below see the finished
    // result.
    const auto notify = [this](const char* id, const char* p1, const char* p2, const char* p3) {
        Push(&CServerEventForwarder::OnNotifyMessage,
             CmsText("NotifyMessage",
                     {{"messageId", id}, {"parameter1", p1}, {"parameter2", p2}, {"parameter3", p3}, {"content", ""}}));
        RunPosted();
    };
    // For id 9, parameter1 picks the kind: "0" is online, with the server's name from parameter2,
    // and "2" is offline.
    notify("9", "0", "Store-A", "");
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_EQ(notices.shown[0].title, L"Notice");
    EXPECT_EQ(notices.shown[0].text, L"Storage server[Store-A]online");
    EXPECT_EQ(notices.shown[0].colour, RGB(255, 0, 0));
    notify("9", "2", "3", "");
    EXPECT_EQ(notices.shown.back().text, L"A storage server is offline (3).");
    notify("9", "5", "3", "");
    EXPECT_EQ(notices.shown.size(), 2u);  // an unknown kind shows nothing
    // Id 0 shows parameter2 unchanged, in black instead of the red of the online notice.
    notify("0", "", "Hello", "");
    EXPECT_EQ(notices.shown.back().text, L"Hello");
    EXPECT_EQ(notices.shown.back().colour, RGB(0, 0, 0));
    notify("100", "timeout", "SAN-1", "");
    EXPECT_EQ(notices.shown.back().text, L"Storage device SAN-1 is offline (timeout).");
    // An unknown id adds nothing: the four shown are Store-A, the offline server, Hello and SAN-1.
    notify("77", "a", "b", "c");
    EXPECT_EQ(notices.shown.size(), 4u);

    // Ids 6 and 12 go to the tables and not to the notice window: 6 reaches the live table but not
    // the map, while 12 reaches all seven listed with parameter3 as its text.
    notify("6", "D1", "N5", "");
    EXPECT_EQ(Calls("ZevoRTVideo"), "Notify 3 64 0;");
    EXPECT_EQ(Calls("ZevoEMap"), "");
    notify("12", "", "", "CHILD-9");
    for (const char* library : {"ZevoRTVideo", "ZevoHisVideo", "ZevoDevStatus", "ZevoAlarmTipbar", "ZevoAlarmEvent",
                                "ZevoEMap", "ZevoTVWall"}) {
        EXPECT_EQ(Calls(library), "Notify 6 64 0 CHILD-9;") << library;
    }
    // A message without one of its fields is dropped.
    Push(&CServerEventForwarder::OnNotifyMessage, CmsText("NotifyMessage", {{"messageId", "0"}, {"parameter2", "x"}}));
    EXPECT_TRUE(posted.empty());
}

TEST_F(EventForwardingTest, AHugeNoticeIsCutToWhatAnOperatorCanRead) {
    // A 15 MB notice once froze every video cell for seconds while a window laid it out.
    std::string huge;
    // 400000 characters of three bytes make 1,200,000 bytes, far above the limit checked below.
    for (int i = 0; i < 400000; ++i) huge += "\xE6\x94\xB6";  // 收, three bytes each
    for (const char* id : {"0", "101"}) {
        Push(&CServerEventForwarder::OnNotifyMessage,
             CmsText(
                 "NotifyMessage",
                 {{"messageId", id}, {"parameter1", ""}, {"parameter2", huge}, {"parameter3", ""}, {"content", ""}}));
        RunPosted();
        ASSERT_FALSE(notices.shown.empty()) << id;
        const std::string shown = WideToUtf8(notices.shown.back().text);
        // The limit counts UTF-8 bytes, not characters. The lower bound shows that the text was
        // cut and not dropped.
        EXPECT_LE(shown.size(), 4096u) << id;
        EXPECT_GE(shown.size(), 4000u) << id;
        EXPECT_EQ(Utf8ToWide(shown), notices.shown.back().text) << id;  // whole characters only
    }
    // 4096 / 3 leaves 1365 whole characters, which is 4095 bytes; a 1366th would end at byte 4098.
    // Index 0 is the notice with id "0", which shows the text with nothing around it.
    EXPECT_EQ(notices.shown[0].text, Utf8ToWide(huge.substr(0, 4095)));
}

TEST_F(EventForwardingTest, OnlineStatesAreBatchedByTheTimer) {
    for (int i = 0; i < 20; ++i) {
        Push(&CServerEventForwarder::OnChangePuOnlineState,
             CmsText("ChangePuOnlineState", {{"puid", "PU" + std::to_string(i)}, {"domainId", "D"}, {"puState", "1"}}));
    }
    RunPosted();
    // The first change starts the timer; the other 19 find it running and just join the queue.
    EXPECT_EQ(timerStarts, 1);
    EXPECT_EQ(forwarder->QueuedCount(), 20u);
    EXPECT_EQ(Calls("ZevoDevStatus"), "");
    // Stands in for the timer's tick. It empties the queue and stops the timer, so an idle
    // forwarder has no timer running.
    forwarder->DeliverQueued();
    EXPECT_EQ(timerStops, 1);
    EXPECT_FALSE(forwarder->TimerRunning());
    std::string expected;
    // Batching delays the records but does not merge them: the tables get one call of 60 bytes for
    // each device, in order of arrival.
    for (int i = 0; i < 20; ++i) expected += "Notify 4 60 -1 PU" + std::to_string(i) + ";";
    for (const char* library : {"ZevoRTVideo", "ZevoDevStatus", "ZevoTVWall", "ZevoEMap"})
        EXPECT_EQ(Calls(library), expected);

    Push(&CServerEventForwarder::OnChangeChildOnlineState,
         CmsText("ChangeChildOnlineState", {{"domainId", "C1"}, {"childState", "1"}}));
    RunPosted();
    // The map has this after RunPosted alone, without DeliverQueued: a child domain's state does
    // not wait for the timer.
    EXPECT_EQ(Calls("ZevoEMap"), "Notify 7 168 -1;");
}

TEST_F(EventForwardingTest, PushesFromTheSimulatedCms) {
    cmssim::CmsSimulator sim;
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    CZNetClient* session = CreateNetClient();
    ASSERT_EQ(session->Connect(L"127.0.0.1", sim.Port()), 0);
    ASSERT_EQ(session->Login(L"admin", L"admin", 1), 0);
    // This forwarder reaches the user-interface thread the way the program does.
    CServerEventForwarder::UiAccess ui;
    ui.post = [](std::function<void()> call) { PostToUiThread(std::move(call)); };
    ui.startTimer = [this] { ++timerStarts; };
    ui.stopTimer = [] {};
    // A second forwarder beside the fixture's, on the same host, so its calls show up in the same
    // stub records.
    CServerEventForwarder real(host, language, ui);
    real.Subscribe(session->Channel());
    EXPECT_TRUE(real.IsSubscribed());

    cmssim::SimMessage alarm("SubmitAlarm");
    // The action type must be "0", or the handler would drop the alarm as it did A10.
    for (const char* field : {"alarmId", "puId", "guId", "puName", "guName", "alarmType", "actionType", "alarmTime"}) {
        alarm.Add(field, std::string(field) == "actionType" ? "0" : "X1");
    }
    ASSERT_EQ(sim.Push(alarm), 1);
    cmssim::SimMessage online("ChangePuOnlineState");
    online.Add("puid", "PU-7");
    online.Add("puState", "1");
    ASSERT_EQ(sim.Push(online), 1);
    // A poll empties the table's record, so the pieces are added up; otherwise an alarm seen in
    // one poll would be lost while the online state is still on its way.
    std::string live;
    PumpUntil([&] {
        live += Calls("ZevoRTVideo");
        return live.find("Notify 8 396 0 X1;") != std::string::npos && real.QueuedCount() == 1;
    });
    // startTimer just counts here, so the queued state has to be delivered by hand.
    real.DeliverQueued();
    EXPECT_EQ(Calls("ZevoDevStatus"), "Notify 4 60 -1 PU-7;");
    // The subscription sits on the session's channel, so it ends before the session is released.
    real.Unsubscribe();
    session->Release();
}

}  // namespace
