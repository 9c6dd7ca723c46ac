// The live view through an operator's day, over a fake play window: alarms
// from the command channel's worker (blinking, zoom, sound), the idle-lock
// settings handed to the host, the decision to restore the last session's
// windows at login, and the closing of windows the CMS removed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

#include "client/host/CChildView.h"
#include "client/host/CResourceMonitor.h"
#include "client/host/CTableHost.h"
#include "client/models/EventRecords.h"
#include "client/models/TableCatalog.h"
#include "command/IZevoCommand.h"
#include "common/ModulePath.h"
#include "common/ZThreadOwner.h"
#include "controls/CZCheckBox.h"
#include "controls/CZPropertyPage.h"
#include "controls/SheetMessages.h"
#include "messagewnd/IZMessageWnd.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/CZRTVideoTable.h"
#include "plugins/rtvideo/models/CAlarmSound.h"
#include "plugins/rtvideo/models/CTourConfigFile.h"
#include "plugins/rtvideo/models/CTourRunner.h"
#include "plugins/rtvideo/organ/CLocalBrowseStrategy.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/LastLogin.h"
#include "plugins/rtvideo/pages/CRTPropertySheet.h"
#include "plugins/rtvideo/tests/RTVideoTestSupport.h"
#include "plugins/rtvideo/view/CLiveAccount.h"
#include "plugins/rtvideo/view/CLiveAlarms.h"
#include "plugins/rtvideo/view/CLiveRestore.h"
#include "plugins/rtvideo/view/CLiveTours.h"
#include "plugins/rtvideo/view/LiveContextMenu.h"
#include "tests/support/NodeTreeTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimOrganisation.h"
#include "tests/support/cms/SimTreeHandlers.h"

namespace {

// A thread of the test's own, standing in for the command channel's worker.
class CmsWorker : public CZThreadOwner {
public:
    ~CmsWorker() override {
        RequestStop();
        JoinThreads();
    }
    bool Start(const std::string& name, std::function<void()> body) { return StartNamedThread(name, std::move(body)); }
};

constexpr const char* kCameraOne = "0000IPC000000001-AV-0-01";
constexpr const char* kCameraOneSecond = "0000IPC000000001-AV-0-02";
constexpr const char* kCameraTwo = "0000IPC000000002-AV-0-01";
constexpr const char* kRecorder = "0000NVR000000001-AV-0-01";

AlarmRecord Alarm(const char* channel) {
    AlarmRecord alarm{};
    std::snprintf(alarm.alarmId, sizeof alarm.alarmId, "a-1");
    std::snprintf(alarm.guId, sizeof alarm.guId, "%s", channel);
    return alarm;
}

// Tours whose passes play nothing: the tests only follow which windows they hold.
class PassiveTourView : public ITourView {
public:
    void PlayTourNode(const TourEntry&, int, int) override {}
    void CloseTourWindows(int) override {}
    int TourWindowCount() override { return 6; }
};

ZPlayChannelInfo Channel(const char* id, const char* domain = "1000", const char* route = "") {
    ZPlayChannelInfo info{};
    std::snprintf(info.channelId, sizeof info.channelId, "%s", id);
    std::snprintf(info.domainId, sizeof info.domainId, "%s", domain);
    std::snprintf(info.domainRoute, sizeof info.domainRoute, "%s", route);
    return info;
}

// The process's notice window with its window made, as the client's host makes it.
IZMessageWnd* NoticeWindow(QWidget& owner) {
    IZMessageWnd* toast = ZCreateMessageWnd(WindowHandle(&owner));
    if (toast && !toast->GetHwnd()) toast->Create(3000);
    return toast;
}

// The pixels of the notice's text drawn in a strong red.
int RedNoticeTextPixels(IZMessageWnd* toast) {
    QWidget* window = toast ? WidgetFromHandle(toast->GetHwnd()) : nullptr;
    if (!window) return -1;
    const QImage picture = window->grab().toImage();
    const QRect text = window->rect().adjusted(25, 100, -25, -20);  // where the notice writes its text
    int red = 0;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            if (colour.red() > 160 && colour.green() < 80 && colour.blue() < 80) ++red;
        }
    }
    return red;
}

// The table as the host makes it, with the settings each test needs set first.
class LiveDayTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        config = SharedTestSettings().Config();
        config->SetValue("realtime", "intercept_show", "0");
        config->SetValue("realtime", "wndCount", "6");
        config->SetValue("realtime", "nonaction_lock", "1");
        config->SetValue("realtime", "nonaction_minute", "5");
        config->SetValue("realtime", "alarm_soundEnable", "1");
        config->SetValue("realtime", "alarm_borderFlicker", "1");
        config->SetValue("realtime", "alarm_borderMax", "1");
        config->SetValue("realtime", "alarm_wavFile", (InstallFolder() + "tav/sound/1.wav").c_str());
        config->SetValue("realtime", "auto_play", "1");
    }
    void TearDown() override {
        if (table) table->Close();
        std::filesystem::remove(BrowseFile());
        std::filesystem::remove(TourFile());
    }
    // The view linked into this program keeps its live-browse and tour files beside the program.
    static std::string BrowseFile() { return GetModuleDirectory() + "tav/config/cu_browseconfig.xml"; }
    static std::string TourFile() { return GetModuleDirectory() + "tav/config/cu_tourconfig.xml"; }
    // A tour of one channel, as the tour configuration saves it.
    static void SaveTour() {
        std::filesystem::create_directories(GetModuleDirectory() + "tav/config");
        CTourConfigFile file(TourFile());
        TourNodeRecord header{};
        std::snprintf(header.name, sizeof header.name, "Gates");
        header.time = 10;
        TourNodeRecord entry{};
        std::snprintf(entry.typeID, sizeof entry.typeID, "%s", kCameraOne);
        std::snprintf(entry.domainID, sizeof entry.domainID, "1000");
        ASSERT_EQ(file.WriteRecord("", "", 1, kTourHeaderKey, header), 1);
        ASSERT_EQ(file.WriteRecord("a\\b", "A\\B", 1, 7, entry), 1);
        ASSERT_EQ(file.Save(), 1) << file.Path();
    }
    static bool TourSaved() {
        CTourConfigFile file(TourFile());
        TourNodeRecord record{};
        std::string idPath, namePath;
        return file.ReadRecord(idPath, namePath, 1, kTourHeaderKey, record) == 1;
    }
    std::unique_ptr<CTourRun> Tour(int window) {
        auto run = std::make_unique<CTourRun>(tourView, window, "tour", 10, 0);
        for (int i = 0; i < 3; ++i) run->AddEntry(TourNodeRecord(), "", "");
        return run;
    }
    static void Remember(int window, const char* channel) {
        std::filesystem::create_directories(GetModuleDirectory() + "tav/config");
        CLocalBrowseStrategy browse;
        BrowseWindowRecord record{};
        std::snprintf(record.guId, sizeof record.guId, "%s", channel);
        ASSERT_EQ(browse.SaveWindow(window, record, "a\\b", "A\\B"), 1) << browse.Path();
    }
    static bool Remembered(int window) {
        CLocalBrowseStrategy browse;
        BrowseWindowRecord record{};
        std::string idPath, namePath;
        return browse.LoadWindow(window, record, idPath, namePath) == 1;
    }
    void Create(const char* rights = "1;2;5;6;", FakePlayWnd* playWnd = nullptr, IZevoCommand* command = nullptr) {
        FakePlayWnd* wnd = playWnd ? playWnd : &play;
        table = new CZRTVideoTable([wnd] { return wnd; });
        const RECT rect{0, 0, 1000, 700};
        ASSERT_EQ(table->Create(WindowHandle(&host), &rect, 1), 0);
        table->Init(command, "session-1", "1000", "Domain", "1", "Root", rights);
        view = table->View();
        play.TakeLog();
    }
    // Notify from a worker thread, as the command channel's worker calls it; returns when the call has.
    void NotifyFromWorker(int type, void* data, int length) {
        CmsWorker worker;
        std::atomic<bool> done{false};
        worker.Start("cms-worker", [&] {
            table->Notify(type, data, length, 0);
            done = true;
        });
        // The worker never waits for the user-interface thread, which is not dispatching here.
        while (!done) worker.WaitForStop(1);
    }
    std::vector<int> Requests100() {
        std::vector<int> found;
        for (size_t i = 0; i < host.requests.size(); ++i)
            if (host.requests[i] == 100) found.push_back(static_cast<int>(host.values[i]));
        return found;
    }

    RecordingHostWindow host;
    FakePlayWnd play;
    PassiveTourView tourView;
    ICuConfig* config = nullptr;
    CZRTVideoTable* table = nullptr;
    CZRTVideoView* view = nullptr;
};

TEST_F(LiveDayTest, AnAlarmOfACameraBlinksItsWindowsAndZoomsTheFirst) {
    Create();
    ZPlayChannelInfo one = Channel(kCameraOne), oneSecond = Channel(kCameraOneSecond), two = Channel(kCameraTwo);
    play.SetPlaying(1, true, &two);
    play.SetPlaying(2, true, &one);
    play.SetPlaying(4, true, &oneSecond);

    AlarmRecord alarm = Alarm("0000ipc000000001-AI-0-03");  // another channel of the device, type in lower case
    NotifyFromWorker(TableNotifyAlarm, &alarm, sizeof alarm);
    EXPECT_EQ(play.TakeLog(), "") << "nothing happens before the user-interface thread runs";
    ASSERT_TRUE(DispatchUntil([&] { return view->Alarms().Sound()->SoundsStarted() == 1; }, 10));
    EXPECT_EQ(play.TakeLog(), "Flash 2;Flash 4;");
    EXPECT_EQ(play.zoomed, 2) << "only the first window is zoomed";
}

TEST_F(LiveDayTest, AlarmsThatNameNoCameraOnlySound) {
    Create();
    ZPlayChannelInfo recorder = Channel(kRecorder), one = Channel(kCameraOne);
    play.SetPlaying(0, true, &recorder);
    play.SetPlaying(3, true, &one);
    AlarmRecord notCamera = Alarm(kRecorder);
    AlarmRecord shortId = Alarm("0000IPC0000");  // device type there, device id cut short
    AlarmRecord unterminated = Alarm("");
    std::memset(unterminated.guId, 'I', sizeof unterminated.guId);  // the field filled to its end
    int sounds = 0;
    for (AlarmRecord* alarm : {&notCamera, &shortId, &unterminated}) {
        NotifyFromWorker(TableNotifyAlarm, alarm, sizeof *alarm);
        ++sounds;
        ASSERT_TRUE(DispatchUntil(
            [&] { return view->Alarms().Sound()->SoundsStarted() == static_cast<uint64_t>(sounds); }, 10));
    }
    EXPECT_EQ(play.TakeLog(), "");
    EXPECT_EQ(play.zoomed, -1);

    // The reaction page turns everything off: an alarm of a playing camera changes nothing.
    EXPECT_EQ(view->Alarms().SetReaction(false, false, L"", false), 1);
    AlarmRecord camera = Alarm(kCameraOne);
    NotifyFromWorker(TableNotifyAlarm, &camera, sizeof camera);
    DispatchPending();
    QCoreApplication::processEvents();
    EXPECT_EQ(play.TakeLog(), "");
    EXPECT_EQ(view->Alarms().Sound()->SoundsStarted(), static_cast<uint64_t>(sounds));
}

// The alarm page of the settings sheet (command 3328): what it applies holds
// for the very next alarm, without a restart.
TEST_F(LiveDayTest, TheAlarmPageChangesTheNextAlarmsReaction) {
    Create();
    ZPlayChannelInfo one = Channel(kCameraOne);
    play.SetPlaying(3, true, &one);
    int sheets = 0;
    view->SetDialogHook([&](CZDialog& dialog) {
        auto* sheet = dynamic_cast<CRTPropertySheet*>(&dialog);
        ASSERT_NE(sheet, nullptr);
        ++sheets;
        sheet->OnInitDialog();
        sheet->show();
        sheet->SetActivePage(2);
        QWidget* alarm = sheet->GetActivePage();
        ASSERT_NE(alarm, nullptr);
        dynamic_cast<CZCheckBox*>(GetDlgItem(alarm, 2216))->SetCheck(0);  // no sound
        dynamic_cast<CZCheckBox*>(GetDlgItem(alarm, 2218))->SetCheck(0);  // no flashing
        dynamic_cast<CZCheckBox*>(GetDlgItem(alarm, 2220))->SetCheck(1);  // maximise
        SendMessage(WindowHandle(sheet), WM_COMMAND, ID_PROPSHEET_OK, 0);
    });
    SendMessage(WindowHandle(view), WM_COMMAND, kFirstBottomButtonId + kLocalSettingsButton, 0);
    ASSERT_EQ(sheets, 1);
    EXPECT_STREQ(config->GetValue("realtime", "alarm_borderFlicker"), "0");

    AlarmRecord alarm = Alarm(kCameraOne);
    NotifyFromWorker(TableNotifyAlarm, &alarm, sizeof alarm);
    ASSERT_TRUE(DispatchUntil([&] { return play.zoomed == 3; }, 10)) << "the window is maximised";
    EXPECT_EQ(play.TakeLog(), "") << "and its frame does not flash";
    EXPECT_EQ(view->Alarms().Sound()->SoundsStarted(), 0u) << "nor does a sound play";
}

TEST_F(LiveDayTest, AHundredAlarmsInASecondNeverHoldUpEitherThread) {
    Create();
    ZPlayChannelInfo one = Channel(kCameraOne);
    play.SetPlaying(0, true, &one);
    AlarmRecord alarm = Alarm(kCameraOne);
    CmsWorker worker;
    std::atomic<int> delivered{0};
    worker.Start("cms-worker", [&] {
        for (int i = 0; i < 100; ++i) {
            table->Notify(TableNotifyAlarm, &alarm, sizeof alarm, 0);
            ++delivered;
            worker.WaitForStop(10);
        }
    });
    // The worker delivers all of them while the user-interface thread does nothing.
    while (delivered < 100) worker.WaitForStop(5);
    ASSERT_TRUE(DispatchUntil([&] { return view->Alarms().Sound()->SoundsStarted() >= 1; }, 10));
    std::string log;
    ASSERT_TRUE(DispatchUntil(
        [&] {
            log += play.TakeLog();
            return log.size() == 100 * std::string("Flash 0;").size();
        },
        10));
    // Each alarm restarted the sound without waiting for the player thread;
    // how long the user-interface thread stalls is AlarmBurstBenchmark's figure.
}

TEST_F(LiveDayTest, TheHostHearsOfIdleLockSettingsOnlyWhenTheyDiffer) {
    Create();
    EXPECT_TRUE(Requests100().empty()) << "1 and 5 are what the host holds already";
    view->Account().SetIdleLock(1, 5);
    EXPECT_TRUE(Requests100().empty());
    view->Account().SetIdleLock(0, 5);
    view->Account().SetIdleLock(0, 5);
    view->Account().SetIdleLock(1, 1);
    view->Account().SetIdleLock(1, 0);  // no idle time at all: one minute
    EXPECT_EQ(Requests100(), (std::vector<int>{5 << 16, 1 << 16 | 1}));
    EXPECT_STREQ(config->GetValue("realtime", "nonaction_lock"), "1");
    EXPECT_STREQ(config->GetValue("realtime", "nonaction_minute"), "1");

    // The next start reads them and tells the host at once.
    table->Close();
    table = nullptr;
    host.requests.clear();
    host.values.clear();
    FakePlayWnd second;  // a play window lives as long as its view
    Create("1;2;5;6;", &second);
    table->Close();
    table = nullptr;
    EXPECT_EQ(Requests100(), std::vector<int>{1 << 16 | 1});
}

TEST_F(LiveDayTest, ALoginOfAnotherUserForgetsTheWindowsAndIsRecorded) {
    config->SetValue("culogin", "preCmsIP", "10.9.9.9");
    config->SetValue("culogin", "preCmsPort", "1");
    config->SetValue("culogin", "preCmsUser", "someone");
    config->SetValue("TVWall", "serial_auto", "1");
    Remember(0, kCameraOne);
    SaveTour();
    ASSERT_TRUE(TourSaved());
    Create();
    table->Control(TableControlStart, 0, 0);
    const LoginIdentity current = LastLogin::Current(nullptr);
    EXPECT_EQ(LastLogin(*config).Compare(current), LastLogin::Match::Same);
    EXPECT_STREQ(config->GetValue("TVWall", "serial_auto"), "0");
    EXPECT_FALSE(Remembered(0));
    EXPECT_FALSE(TourSaved()) << "the last operator's tours are gone";
    EXPECT_TRUE(play.TakeLog().find("SetSplit") == std::string::npos) << "the layout stays";
}

TEST_F(LiveDayTest, TheSameLoginRestoresTheLayoutButOnlyTheLiveRightPlays) {
    ASSERT_TRUE(LastLogin(*config).Record(LastLogin::Current(nullptr)));
    config->SetValue("realtime", "wndCount", "4");
    Remember(1, kCameraOne);
    SaveTour();
    Create("1;2;6;");  // no right 5
    table->Control(TableControlStart, 0, 0);
    EXPECT_EQ(play.TakeLog(), "SetSplit 2x2 0;Level 0=1;");
    EXPECT_EQ(view->Restore().Running(), 0) << "nothing plays";
    EXPECT_FALSE(Remembered(1)) << "and nothing is kept";
    EXPECT_FALSE(TourSaved()) << "no tours either";
}

TEST_F(LiveDayTest, TheSameLoginWithAutoPlayOffKeepsTheTours) {
    ASSERT_TRUE(LastLogin(*config).Record(LastLogin::Current(nullptr)));
    config->SetValue("realtime", "auto_play", "0");
    Remember(1, kCameraOne);
    SaveTour();
    Create();
    table->Control(TableControlStart, 0, 0);
    EXPECT_FALSE(Remembered(1));
    EXPECT_TRUE(TourSaved());
}

// Windows the CMS took away end their tours too: a removed channel's and a
// deleted child domain's (known to the panel's tree, loaded from the simulator).
TEST_F(LiveDayTest, WindowsOfARemovedChannelOrDomainStopTheirTours) {
    auto organisation = std::make_shared<cmssim::SimOrganisation>();
    organisation->SetOwnDomain("1000", "Domain", "1", "Root");
    organisation->AddDomain({"2000", "Branch", "1000"}, "1", "Branch");
    cmssim::CmsSimulator sim;
    cmssim::InstallTreeHandlers(sim, organisation);
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    IZevoCommand* command = ZevoCreateCommand();
    ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
    QWidget toastOwner;
    IZMessageWnd* toast = NoticeWindow(toastOwner);
    ASSERT_NE(toast, nullptr);
    Create("1;2;5;6;", nullptr, command);
    ASSERT_TRUE(ExpandAllNodes(view->Panel()->GetNodeTree()));
    ASSERT_NE(FindNodeById(view->Panel()->GetNodeTree(), "2000").nodeId, 0);

    ZPlayChannelInfo one = Channel(kCameraOne), branch = Channel(kCameraTwo, "2000", "1000\\2000"),
                     recorder = Channel(kRecorder);
    play.SetPlaying(0, true, &one);
    play.SetPlaying(1, true, &branch);
    play.SetPlaying(3, true, &recorder);
    for (int window : {0, 1, 3}) view->Tours().Runner().Start(window, Tour(window));

    NodeRemovedNotice notice{};
    std::snprintf(notice.domainId, sizeof notice.domainId, "1000");
    std::snprintf(notice.nodeId, sizeof notice.nodeId, "%s", kCameraOne);
    NotifyFromWorker(TableNotifyNodeRemoved, &notice, sizeof notice);
    ASSERT_TRUE(DispatchUntil([&] { return !play.IsPlaying(0); }, 10));
    EXPECT_FALSE(view->Tours().Runner().IsWindowToured(0)) << "the removed channel's window keeps no tour";

    char domain[64] = "2000";
    NotifyFromWorker(TableNotifyDomainDeleted, domain, sizeof domain);
    ASSERT_TRUE(DispatchUntil([&] { return !play.IsPlaying(1); }, 10));
    EXPECT_FALSE(view->Tours().Runner().IsWindowToured(1)) << "the deleted domain's window keeps no tour";
    // The operator is told in the red of the other notices of the CMS.
    EXPECT_GT(RedNoticeTextPixels(toast), 0) << "the deleted domain's notice is written in red";
    toast->Release();
    EXPECT_TRUE(view->Tours().Runner().IsWindowToured(3));
    EXPECT_TRUE(play.IsPlaying(3));

    table->Close();
    table = nullptr;
    command->Release();
    sim.Stop();
}

TEST_F(LiveDayTest, StopAllAndTheCmsRemovingAChannelCloseTheirWindows) {
    Create();
    ZPlayChannelInfo one = Channel(kCameraOne), oneOtherDomain = Channel(kCameraOne, "2000"),
                     oneAtAnotherLevel = Channel("0000IPC000000001-AV-1-01"), two = Channel(kCameraTwo);
    play.SetPlaying(0, true, &one);
    play.SetPlaying(1, true, &oneOtherDomain);
    play.SetPlaying(2, true, &oneAtAnotherLevel);
    play.SetPlaying(3, true, &two);

    NodeRemovedNotice notice{};
    std::snprintf(notice.domainId, sizeof notice.domainId, "1000");
    std::snprintf(notice.nodeId, sizeof notice.nodeId, "0000ipc000000001-AV-0-01");
    NotifyFromWorker(TableNotifyNodeRemoved, &notice, sizeof notice);
    ASSERT_TRUE(DispatchUntil([&] { return !play.IsPlaying(0); }, 10));
    EXPECT_EQ(play.TakeLog(), "StopWindow 0;StopWindow 2;") << "same domain, stream base and number, any level";

    // A removed alarm input closes nothing.
    std::snprintf(notice.nodeId, sizeof notice.nodeId, "0000IPC000000002-AI-0-01");
    NotifyFromWorker(TableNotifyNodeRemoved, &notice, sizeof notice);
    DispatchPending();
    QCoreApplication::processEvents();
    EXPECT_TRUE(play.IsPlaying(3));

    // A child domain the tree does not know closes nothing either.
    char domain[64] = "2000";
    NotifyFromWorker(TableNotifyDomainDeleted, domain, sizeof domain);
    DispatchPending();
    QCoreApplication::processEvents();
    EXPECT_TRUE(play.IsPlaying(1));

    SendMessage(WindowHandle(view), WM_COMMAND, kCmdStopAll, 0);
    EXPECT_EQ(play.TakeLog(), "StopAll 0;");
    EXPECT_FALSE(view->Restore().IsStopped()) << "the flag is the view's again after stop_all";
}

// The client's own host with the plug-in from the installation folder: with
// "nonaction_minute" 1 the host locks after one minute without input on the
// simulated idle clock, not before.
TEST(LiveIdleLockTest, WithOneMinuteSetTheClientLocksAfterAMinuteWithoutInput) {
    LoadEnglishTexts();
    ICuConfig* config = SharedTestSettings().Config();
    config->SetValue("realtime", "nonaction_lock", "1");
    config->SetValue("realtime", "nonaction_minute", "1");
    ShellFlags flags;
    std::atomic<uint32_t> idle{59999};
    CChildView::Services services;
    services.flags = &flags;
    services.folder = InstallFolder();
    services.idleMs = [&](uint32_t& ms) {
        ms = idle;
        return true;
    };
    CChildView host(services, nullptr);
    host.SetSessionFacts("1;2;5;", 0, 0);
    host.CreateContent();
    ASSERT_TRUE(host.Tables().IsLoaded(kTableLiveVideo)) << host.Tables().LastLoadError();
    ASSERT_NE(host.Monitor(), nullptr);
    EXPECT_EQ(host.Monitor()->IdleLockEnabled(), 1);
    EXPECT_EQ(host.Monitor()->IdleLockMinutes(), 1) << "the live view's setting reached the host";

    // Just short of the minute the monitor leaves the client alone (its own
    // tests show the boundary); a minute without input locks it.
    EXPECT_EQ(flags.locked.load(), 0);
    idle = 60000;
    EXPECT_TRUE(DispatchUntil([&] { return flags.locked.load() != 0; }, 10)) << "no lock after a minute";
    host.Destroy();
    config->SetValue("realtime", "nonaction_minute", "5");
}

}  // namespace
