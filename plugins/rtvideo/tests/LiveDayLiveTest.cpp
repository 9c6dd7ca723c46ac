// The plug-in as the client runs it, through an operator's day, against the
// CMS simulator and the GStreamer test camera: the next login with the same
// CMS and user brings the last session's four windows back into their cells,
// and an alarm pushed by the CMS (SubmitAlarm) zooms the camera's cell, makes
// its frame blink and plays the alarm sound into a PulseAudio sink.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "client/host/CServerEventForwarder.h"
#include "client/host/CTableHost.h"
#include "client/models/TableCatalog.h"
#include "device/ZevoDevice.h"
#include "platform/Clock.h"
#include "platform/audio/WaveFile.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/CZRTVideoTable.h"
#include "plugins/rtvideo/models/CAlarmSound.h"
#include "plugins/rtvideo/organ/CLocalBrowseStrategy.h"
#include "plugins/rtvideo/organ/LastLogin.h"
#include "plugins/rtvideo/tests/LiveSiteSupport.h"
#include "plugins/rtvideo/tests/RTVideoTestSupport.h"
#include "plugins/rtvideo/view/CLiveAccount.h"
#include "plugins/rtvideo/view/CLiveRestore.h"
#include "plugins/rtvideo/view/LiveContextMenu.h"
#include "tests/support/media/PulseTestServer.h"

namespace {

// A camera: the device type (characters 4 to 6) says IPC.
constexpr const char* kCameraDevice = "PU00IPC000000001";
const char* const kChannels[4] = {"PU00000000000002-AV-0-01", "PU00IPC000000001-AV-0-01", "PU00IPC000000001-AV-0-02",
                                  "PU00000000000003-AV-0-01"};
const char* const kNames[4] = {"Car park NVR\\Entrance", "Gate encoder\\Gate camera", "Gate encoder\\Barrier camera",
                               "Level 2 camera\\Level 2"};

bool HeardAlarm(const std::vector<int16_t>& samples, const void*) {
    int loud = 0;
    for (int16_t sample : samples) loud += std::abs(sample) > 2000;
    return loud > 800;  // a tenth of a second of tone at 8000 Hz
}

class LiveDayLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        config = SharedTestSettings().Config();
        ASSERT_EQ(ZSreamNonBlockInit(), 0);
        const std::string soundServer = pulse.Start();
        ASSERT_TRUE(soundServer.empty()) << soundServer;
        // The gate encoder of the sample organisation becomes an IP camera.
        StartSimulatedSite(camera, sim, command, nullptr, [](std::string& text) {
            for (size_t at; (at = text.find("PU00000000000001")) != std::string::npos;)
                text.replace(at, 16, kCameraDevice);
        });
        if (HasFatalFailure()) return;

        config->SetValue("realtime", "wndCount", "4");
        config->SetValue("realtime", "auto_play", "1");
        config->SetValue("realtime", "intercept_show", "0");
        config->SetValue("realtime", "alarm_soundEnable", "1");
        config->SetValue("realtime", "alarm_borderFlicker", "1");
        config->SetValue("realtime", "alarm_borderMax", "1");
        config->SetValue("realtime", "alarm_wavFile", (InstallFolder() + "tav/sound/1.wav").c_str());
        // The last session was this one: same CMS, same user.
        ASSERT_TRUE(LastLogin(*config).Record(LastLogin::Current(command)));
        CLocalBrowseStrategy browse(InstallFolder() + "tav/config/cu_browseconfig.xml", SystemClock());
        ASSERT_EQ(browse.DeleteWindows(-1, -1), 1);
        for (int window = 0; window < 4; ++window) {
            BrowseWindowRecord record{};
            std::snprintf(record.guId, sizeof record.guId, "%s", kChannels[window]);
            std::snprintf(record.withReg, sizeof record.withReg, "1000");
            record.fiterAudio = 1;
            const std::string channel = kChannels[window];
            const std::string device = channel.substr(0, 16);
            ASSERT_EQ(browse.SaveWindow(window, record, "1000\\1\\" + device + "\\" + channel,
                                        std::string("Simulated domain\\Root area\\") + kNames[window]),
                      1);
        }
        host.SetSessionFacts(kRights, 0, 0);
        parent.resize(1100, 700);
        parent.show();
    }
    void TearDown() override {
        forwarder.Unsubscribe();
        host.CloseAll();
        if (command) command->Release();
        sim.Stop();
        camera.Stop();
        ZStreamNonBlockUninit();
    }

    // The client starts: the table is loaded, logged in and started.
    void StartClient() {
        ASSERT_TRUE(host.LoadTable(kTableLiveVideo, L"Live Video", WindowHandle(&parent))) << host.LastLoadError();
        content = WidgetFromHandle(host.ContentWindow(kTableLiveVideo));
        ASSERT_NE(content, nullptr);
        content->setGeometry(0, 0, 1100, 700);
        host.InitTables(command, L"session-1", L"1000", L"Simulated domain", L"1", L"Root area", kRights);
        host.SelectTab(kTableLiveVideo);
        host.ControlAll(TableControlStart, 0, 0);
    }

    QRect PlayArea() const { return QRect(0, 3, content->width() - 8 - kOrganPanelWidth, content->height() - 40); }
    // Cell `window` of the 2x2 layout, without its frame and caption.
    QRect Cell(int window) const {
        const QRect area = PlayArea();
        const int w = area.width() / 2, h = area.height() / 2;
        return QRect(area.left() + (window % 2) * w + 30, area.top() + (window / 2) * h + 30, w - 60, h - 60);
    }
    bool AllFourPlay() {
        const QImage image = content->grab().toImage();
        for (int window = 0; window < 4; ++window)
            if (!ShowsCamera(SharesOf(image, Cell(window)))) return false;
        return true;
    }
    std::multiset<std::string> AskedChannels() {
        std::multiset<std::string> asked;
        for (const auto& request : sim.RequestsOfType("GetMediaURL"))
            asked.insert(request.message.Field("guId").value_or(""));
        return asked;
    }
    int FlashPixels() {
        const QImage image = content->grab().toImage();
        int green = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                green += c.green() > 200 && c.red() < 60 && c.blue() < 60;
            }
        return green;
    }

    static constexpr const char* kRights = "0;1;2;3;5;6;";
    PulseTestServer pulse;
    // Many cells join and leave the camera at once.
    RtspTestServer camera{RtspTestServerOptions::Unshared()};
    cmssim::CmsSimulator sim;
    IZevoCommand* command = nullptr;
    ICuConfig* config = nullptr;
    CTableHost host{InstallFolder()};
    CServerEventForwarder forwarder{
        host, nullptr, {[](std::function<void()> call) { PostToUiThread(call); }, [] {}, [] {}}};
    QWidget parent;
    QWidget* content = nullptr;
};

TEST_F(LiveDayLiveTest, TheNextLoginBringsTheSameFourChannelsBackIntoTheirCells) {
    StartClient();
    ASSERT_TRUE(DispatchUntil([&] { return AllFourPlay(); }, 60)) << "the four windows did not come back";
    const std::multiset<std::string> expected(std::begin(kChannels), std::end(kChannels));
    EXPECT_EQ(AskedChannels(), expected) << "each remembered channel asked for once";
    // Each window plays the channel remembered for it. (The view is the
    // plug-in's; this program's copy of the class has the same layout.)
    IVideoPlayWnd* play = static_cast<CZRTVideoView*>(content)->PlayWnd();
    ASSERT_NE(play, nullptr);
    for (int window = 0; window < 4; ++window) {
        ZPlayChannelInfo info{};
        ASSERT_EQ(play->GetChannelInfo(window, &info), 0) << window;
        EXPECT_STREQ(info.channelId, kChannels[window]) << window;
        EXPECT_STREQ(info.domainId, "1000");
        EXPECT_EQ(info.mute, 1) << "the window's own sound setting";
    }

    content->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/rtvideo-restored.png"));

    // The client ends: the four stay remembered for the next start (which the
    // end-to-end run on Xvfb makes as a new process).
    host.CloseAll();
    CLocalBrowseStrategy kept(InstallFolder() + "tav/config/cu_browseconfig.xml", SystemClock());
    for (int window = 0; window < 4; ++window) {
        BrowseWindowRecord record{};
        std::string idPath, namePath;
        ASSERT_EQ(kept.LoadWindow(window, record, idPath, namePath), 1) << window;
        EXPECT_STREQ(record.guId, kChannels[window]);
    }
}

TEST_F(LiveDayLiveTest, AnAlarmOfTheCameraZoomsItsCellFlashesTheFrameAndSounds) {
    StartClient();
    forwarder.Subscribe(command);
    ASSERT_TRUE(DispatchUntil([&] { return AllFourPlay(); }, 60));
    EXPECT_EQ(FlashPixels(), 0);

    cmssim::SimMessage alarm("SubmitAlarm");
    alarm.Add("alarmId", "alarm-1");
    alarm.Add("puId", kCameraDevice);
    alarm.Add("guId", std::string(kCameraDevice) + "-AI-0-01");
    alarm.Add("puName", "Gate encoder");
    alarm.Add("guName", "Gate input");
    alarm.Add("alarmType", 1);
    alarm.Add("actionType", 0);
    alarm.Add("alarmTime", "2026-12-15 01:00:00");
    ASSERT_EQ(sim.Push(alarm), 1);

    // The camera's first window (1) fills the play area; its frame blinks on and off.
    const QRect area = PlayArea().adjusted(30, 30, -30, -30);
    ASSERT_TRUE(DispatchUntil([&] { return FlashPixels() > 200; }, 10)) << "the frame never lit";
    // The zoomed cell shows the camera once its next picture is drawn at the new size.
    EXPECT_TRUE(DispatchUntil([&] { return ShowsCamera(SharesOf(content->grab().toImage(), area)); }, 10))
        << "the camera's cell is not zoomed";
    EXPECT_TRUE(DispatchUntil([&] { return FlashPixels() == 0; }, 10)) << "the frame never went dark again";
    content->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/rtvideo-alarm.png"));

    const std::vector<int16_t> sink = pulse.ReadSink(&HeardAlarm, nullptr, 10000);
    EXPECT_TRUE(HeardAlarm(sink, nullptr)) << sink.size() << " samples, not the alarm sound";
}

// The password change the settings page asks of the view: CuModifyUserPwd with
// the session and both passwords, the CMS result as it comes.
TEST(LivePasswordTest, CuModifyUserPwdCarriesTheSessionAndBothPasswordsAndGivesTheResult) {
    LoadEnglishTexts();
    SharedTestSettings();
    cmssim::CmsSimulator sim;
    std::atomic<int> code{0};
    std::atomic<bool> withResult{true}, answer{true};
    sim.SetHandler("CuModifyUserPwd",
                   [&](cmssim::CmsSimulator&, const cmssim::SimRequest& request) -> std::optional<cmssim::SimMessage> {
                       if (!answer) return std::nullopt;
                       if (!withResult) return cmssim::SimMessage("CuModifyUserPwdResponse");
                       return cmssim::CmsSimulator::MakeAnswer(request, code);
                   });
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    IZevoCommand* command = ZevoCreateCommand();
    ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
    RecordingHostWindow hostWindow;
    FakePlayWnd play;
    auto* table = new CZRTVideoTable([&] { return &play; });
    const RECT rect{0, 0, 800, 600};
    ASSERT_EQ(table->Create(WindowHandle(&hostWindow), &rect, 1), 0);
    table->Init(command, "session-9", "1000", "Domain", "1", "Root", "1;2;");
    CZRTVideoView* view = table->View();

    EXPECT_EQ(view->Account().ModifyUserPassword("old secret", "new secret"), 0);
    const auto requests = sim.RequestsOfType("CuModifyUserPwd");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message.Field("sessionId").value_or(""), "session-9");
    EXPECT_EQ(requests[0].message.Field("oldPassword").value_or(""), "old secret");
    EXPECT_EQ(requests[0].message.Field("newPassword").value_or(""), "new secret");
    EXPECT_NE(requests[0].body.find("<sessionId>session-9</sessionId>\n    <oldPassword>"), std::string::npos)
        << "in this order: " << requests[0].body;

    // The page's change: the host hears of the new password only once the CMS took it.
    EXPECT_EQ(view->Account().ChangeUserPassword(L"old", L"n\u00e9w", L"new"), CLiveAccount::kPasswordsDiffer);
    EXPECT_EQ(sim.RequestsOfType("CuModifyUserPwd").size(), 1u) << "entries that differ are not sent";
    EXPECT_EQ(view->Account().ChangeUserPassword(L"old", L"n\u00e9w", L"n\u00e9w"), 0);
    EXPECT_EQ(sim.RequestsOfType("CuModifyUserPwd").back().message.Field("newPassword").value_or(""), "n\xc3\xa9w");
    ASSERT_EQ(hostWindow.requests, std::vector<int>{104});

    code = 296;
    EXPECT_EQ(view->Account().ModifyUserPassword("wrong", "new secret"), 296) << "the CMS's refusal as it comes";
    EXPECT_EQ(view->Account().ChangeUserPassword(L"wrong", L"x", L"x"), 296);
    EXPECT_EQ(hostWindow.requests.size(), 1u) << "a refused change keeps the old password";
    withResult = false;
    EXPECT_EQ(view->Account().ModifyUserPassword("old", "new"), -1) << "an answer without resultCode";
    answer = false;
    const int silent = view->Account().ModifyUserPassword("old", "new");
    EXPECT_NE(silent, 0) << "no answer within 3 s is the channel's error";
    table->Close();
    command->Release();
    sim.Stop();
}

// stop_all while the restore threads wait for their media URLs: no window
// starts afterwards, and nothing is left to restore.
TEST_F(LiveDayLiveTest, StopAllDuringARestoreLeavesEveryWindowStopped) {
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    const std::string url = camera.Url();
    sim.SetHandler("GetMediaURL", [&](cmssim::CmsSimulator&, const cmssim::SimRequest& request) {
        std::unique_lock<std::mutex> lock(gate);
        opened.wait(lock, [&] { return open; });
        cmssim::SimMessage answer = cmssim::CmsSimulator::MakeAnswer(request, 0);
        answer.Add("url", url);
        answer.Add("decodeName", "ZevoPlayCtrlTav");
        return std::optional<cmssim::SimMessage>(answer);
    });
    StartClient();
    // At least one restore thread waits for its answer; the others are queued behind it.
    ASSERT_TRUE(DispatchUntil([&] { return !sim.RequestsOfType("GetMediaURL").empty(); }, 20));
    auto* view = static_cast<CZRTVideoView*>(content);
    SendMessage(WindowHandle(content), WM_COMMAND, kCmdStopAll, 0);
    {
        std::lock_guard<std::mutex> lock(gate);
        open = true;
    }
    opened.notify_all();
    ASSERT_TRUE(DispatchUntil([&] { return view->Restore().Running() == 0; }, 30));
    // What the threads posted before they ended runs now.
    DispatchPending();
    QCoreApplication::processEvents();
    IVideoPlayWnd* play = view->PlayWnd();
    for (int window = 0; window < 4; ++window) EXPECT_EQ(play->IsPlaying(window), 0) << window;
    CLocalBrowseStrategy kept(InstallFolder() + "tav/config/cu_browseconfig.xml", SystemClock());
    BrowseWindowRecord record{};
    std::string idPath, namePath;
    EXPECT_EQ(kept.LoadWindow(0, record, idPath, namePath), 0) << "stop_all forgets the windows";
}

// Closing the client while restore workers wait for their media URLs: the
// close waits for them, and the windows go on painting and their timers on
// running meanwhile (here a timer lets the CMS answer).
TEST_F(LiveDayLiveTest, ClosingDuringARestoreKeepsTheWindowsRunningWhileItWaits) {
    // Shared with the simulator's thread, which may still leave its wait after the test's end.
    struct Gate {
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
    };
    const auto gate = std::make_shared<Gate>();
    const auto openGate = [gate] {
        {
            std::lock_guard<std::mutex> hold(gate->lock);
            gate->open = true;
        }
        gate->opened.notify_all();
    };
    sim.SetHandler("GetMediaURL", [gate](cmssim::CmsSimulator&, const cmssim::SimRequest& request) {
        std::unique_lock<std::mutex> hold(gate->lock);
        gate->opened.wait(hold, [&] { return gate->open; });
        return std::optional<cmssim::SimMessage>(cmssim::CmsSimulator::MakeAnswer(request, 1));
    });
    StartClient();
    const bool asked = DispatchUntil([&] { return !sim.RequestsOfType("GetMediaURL").empty(); }, 20);
    if (!asked) openGate();  // the simulator is not left waiting at the end
    ASSERT_TRUE(asked);
    bool closing = false, ranWhileClosing = false;
    QTimer answer;
    answer.setSingleShot(true);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        ranWhileClosing = closing;
        openGate();
    });
    answer.start(200);
    closing = true;
    host.CloseAll();
    closing = false;
    openGate();
    EXPECT_TRUE(ranWhileClosing) << "the close waited without running the windows' timers";
}

cmssim::SimMessage Notice(int id, const std::string& parameter1, const std::string& parameter2,
                          const std::string& parameter3) {
    cmssim::SimMessage notice("NotifyMessage");
    notice.Add("messageId", id);
    notice.Add("parameter1", parameter1);
    notice.Add("parameter2", parameter2);
    notice.Add("parameter3", parameter3);
    notice.Add("content", "");
    return notice;
}

// The CMS removes a channel (NotifyMessage 6) and deletes a child domain
// (NotifyMessage 12): the windows showing them close, the others play on.
TEST_F(LiveDayLiveTest, TheCmsRemovingAChannelOrAChildDomainClosesTheirWindows) {
    {
        // Window 3 shows the branch office's lobby, in the child domain 2000.
        CLocalBrowseStrategy browse(InstallFolder() + "tav/config/cu_browseconfig.xml", SystemClock());
        BrowseWindowRecord record{};
        std::snprintf(record.guId, sizeof record.guId, "PU00000000000004-AV-0-01");
        std::snprintf(record.withReg, sizeof record.withReg, "2000");
        std::snprintf(record.domainPath, sizeof record.domainPath, "2000");
        record.fiterAudio = 1;
        ASSERT_EQ(browse.SaveWindow(3, record, "1000\\2000\\PU00000000000004\\PU00000000000004-AV-0-01",
                                    "Simulated domain\\Branch office\\Branch lobby\\Lobby"),
                  1);
    }
    StartClient();
    forwarder.Subscribe(command);
    ASSERT_TRUE(DispatchUntil([&] { return AllFourPlay(); }, 60));
    IVideoPlayWnd* play = static_cast<CZRTVideoView*>(content)->PlayWnd();

    ASSERT_EQ(sim.Push(Notice(6, "1000", kChannels[2], "")), 1);
    ASSERT_TRUE(DispatchUntil([&] { return play->IsPlaying(2) == 0; }, 10)) << "the removed channel still plays";
    ASSERT_EQ(sim.Push(Notice(12, "", "", "2000")), 1);
    ASSERT_TRUE(DispatchUntil([&] { return play->IsPlaying(3) == 0; }, 10))
        << "the deleted domain's window still plays";
    EXPECT_EQ(play->IsPlaying(0), 1);
    EXPECT_EQ(play->IsPlaying(1), 1);
    // The others play on: cell 0 shows the camera again within a few pictures
    // (one grab right after the closes missed it once on a loaded machine);
    // what the cell showed is told when it does not.
    PictureShares kept0;
    EXPECT_TRUE(DispatchUntil(
        [&] {
            kept0 = SharesOf(content->grab().toImage(), Cell(0));
            return ShowsCamera(kept0);
        },
        10))
        << "cell 0: black " << kept0.black << "%, white " << kept0.white << "%, grey " << kept0.grey << "%";
    EXPECT_GE(SharesOf(content->grab().toImage(), Cell(2)).grey, 90) << "the closed cell is empty";
    CLocalBrowseStrategy kept(InstallFolder() + "tav/config/cu_browseconfig.xml", SystemClock());
    BrowseWindowRecord record{};
    std::string idPath, namePath;
    EXPECT_EQ(kept.LoadWindow(2, record, idPath, namePath), 0) << "a closed window is not restored";
    EXPECT_EQ(kept.LoadWindow(0, record, idPath, namePath), 1);
}

int LoudSamples(const std::vector<int16_t>& samples) {
    int loud = 0;
    for (int16_t sample : samples) loud += std::abs(sample) > 2000;
    return loud;
}

// The sink's clock: done once it has given `*context` samples (silence counts).
bool SinkReached(const std::vector<int16_t>& samples, const void* context) {
    return samples.size() >= *static_cast<const size_t*>(context);
}

// The alarm sound on a PulseAudio sink: a new alarm restarts the sound from
// the beginning, and a stopped sound (the view's shutdown) falls silent at once.
TEST(AlarmSoundTest, ANewAlarmRestartsTheSoundAndStopSilencesIt) {
    PulseTestServer pulse;
    const std::string soundServer = pulse.Start();
    ASSERT_TRUE(soundServer.empty()) << soundServer;
    const std::string file = InstallFolder() + "tav/sound/3.wav";
    WaveSamples wave;
    ASSERT_TRUE(ReadWaveFile(file, wave));
    const int wholeSound = LoudSamples(wave.samples) * 8000 / static_cast<int>(wave.sampleRate);
    const size_t soundLength = wave.samples.size() * 8000 / wave.sampleRate;

    {
        CAlarmSound sound;
        sound.Play(file);
        ASSERT_TRUE(HeardAlarm(pulse.ReadSink(&HeardAlarm, nullptr, 10000), nullptr));
        sound.Play(file);  // the next alarm, while the first still sounds
        EXPECT_TRUE(DispatchUntil([&] { return sound.SoundsStarted() == 2; }, 10));
        const size_t until = pulse.ReadSink(&SinkReached, &soundLength, 0).size() + soundLength + 8000;
        const int heard = LoudSamples(pulse.ReadSink(&SinkReached, &until, 20000));
        EXPECT_GT(heard, wholeSound * 9 / 10) << "the second alarm's sound played whole";
        EXPECT_LT(heard, wholeSound * 3 / 2) << "the first one was cut off, not played beside it";
    }
    {
        const size_t before = pulse.ReadSink(&SinkReached, &soundLength, 0).size();
        const int loudBefore = LoudSamples(pulse.ReadSink(&SinkReached, &soundLength, 0));
        CAlarmSound sound;
        sound.Play(file);
        const int enough = loudBefore + 800;
        auto heardMore = [](const std::vector<int16_t>& samples, const void* context) {
            return LoudSamples(samples) >= *static_cast<const int*>(context);
        };
        ASSERT_GE(LoudSamples(pulse.ReadSink(heardMore, &enough, 10000)), enough);
        sound.Stop();
        const size_t until = before + soundLength + 8000;
        const int heard = LoudSamples(pulse.ReadSink(&SinkReached, &until, 20000)) - loudBefore;
        EXPECT_LT(heard, wholeSound / 2) << "the stopped sound played on";
    }
}

}  // namespace
