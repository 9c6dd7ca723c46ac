// Record sessions against the GStreamer RTSP server serving a recording made
// by ffmpeg, as a storage server serves it: downloads into each format
// (checked with ffprobe and mkvinfo), a cancel, a server that dies, playback
// into a recording adapter with pause, speeds, seeks and its pacing printed.
// Sessions whose pacing is measured run on the system clock; where a test
// waits out the session's own times (stream loss, speed text) it steps a
// simulated clock instead.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "record/CacheIndexEntry.h"

#include "p2pmanage/IZP2PManage.h"
#include "platform/SimulatedClock.h"
#include "playctrl/loader/DecoderModules.h"
#include "plugins/hisvideo/engine/CFileCodec.h"
#include "plugins/hisvideo/engine/RecordP2P.h"
#include "plugins/hisvideo/tests/RecordingAdapter.h"
#include "plugins/hisvideo/tests/SessionTestSupport.h"
#include "record/CMatroskaRec.h"
#include "tests/support/InstallFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;

// Runs whole record sessions and judges them by what they leave behind: the notices sent to a
// collector, the inputs and calls logged by a recording adapter, and the files or cache on disk.
// The fixture makes two recordings once for the suite and gives each test a fresh plug-in folder
// with the adapter linked in. A session takes its frames from the RTSP server or, in some download
// tests, straight from the test through BegStreamCB and then StreamCB. Sessions keep pointers to
// the collector and the clock, so both are declared before the session and outlive it.
HWND CellWindow() { return reinterpret_cast<HWND>(0x1000); }

// Lets a test leave a scope at any point, a failed assertion included, without a session still
// running. Stop comes before Release so that the session has ended its work while its collector
// still exists; a test that has already called Stop simply has it called again.
struct SessionDeleter {
    void operator()(CFileCodec* session) const {
        session->Stop();
        session->Release();
    }
};
using SessionPtr = std::unique_ptr<CFileCodec, SessionDeleter>;

// The recordings are shared by the suite because they are made by an outside program; the plug-in
// folder and the adapter's log belong to a single test. The helpers copy the log under its mutex,
// as the adapter may be fed from another thread while the test looks.
class RecordSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_media = new TempFolder("hisvideo-media");
        s_short = s_media->File("short.mkv");
        s_long = s_media->File("long.mkv");
        // A failure is kept as text instead of being asserted here, and SetUp then fails each test
        // with that text. The second recording is not tried when the first one failed.
        s_error = MakeRecording(s_short, 6);
        if (s_error.empty()) s_error = MakeRecording(s_long, 12);
    }
    static void TearDownTestSuite() {
        delete s_media;
        s_media = nullptr;
    }
    void SetUp() override {
        // A fatal failure here skips the test's body but not TearDown, which is why TearDown
        // checks the adapter's handle for null.
        ASSERT_EQ(s_error, "");
        m_plugin = std::make_unique<TempFolder>("hisvideo-plugin");
        fs::create_directories(m_plugin->File("ZevoPlayCtrlTav"));
        // The recording adapter is linked in under a real adapter's name, both as folder and as
        // file, so that a session asking for ZevoPlayCtrlTav finds it.
        fs::create_symlink(RECORDING_ADAPTER_PATH, m_plugin->File("ZevoPlayCtrlTav/ZevoPlayCtrlTav.so"));
        SetDecoderFolder(m_plugin->Path() + "/");
        CMatroskaRec::Instance().SetModuleDir(InstallFolder());
        // The test holds its own handle to the library. This keeps the library and the log inside
        // it loaded while sessions come and go, so m_log stays valid until TearDown.
        m_adapter = dlopen(RECORDING_ADAPTER_PATH, RTLD_NOW);
        ASSERT_NE(m_adapter, nullptr) << dlerror();
        auto logOf = reinterpret_cast<RecordingAdapterLogFn>(dlsym(m_adapter, "RecordingAdapterLogOf"));
        ASSERT_NE(logOf, nullptr);
        m_log = logOf();
        // The library may have stayed loaded since an earlier test, so old entries are dropped
        // before anything is counted.
        m_log->Clear();
    }
    void TearDown() override {
        // The decoder modules are freed first and the test's own handle is closed last; after that
        // m_log must not be used.
        FreeDecPlayModules();
        if (m_adapter) dlclose(m_adapter);
    }
    std::string Plugin() const { return m_plugin->Path() + "/"; }
    // The session gets plain pointers to the notices and the clock, so the caller has to keep both
    // alive until the returned session is gone. It is already set up on return, and its notices
    // may begin at once.
    SessionPtr Download(const ZPlayChannelInfo& record, uint16_t id, const std::string& path, NoticeCollector& notices,
                        IClock& clock = SystemClock()) {
        SessionPtr session(CFileCodec::Create(clock));
        session->SetPluginFolder(Plugin());
        // The first text turns up in the names of partial files, as the P in later[P25%].mkv.
        session->SetTexts("P", "");
        session->SetupDownload(id, path, record, &NoticeCollector::Proc, &notices);
        return session;
    }
    // A download fed by the test, as the stream's thread would feed it. Its
    // own stream is refused before it opens (the record's property is no URL
    // value), and the test waits for that: a stream that opened would begin
    // the stream itself and race the test's frames.
    SessionPtr DownloadFedByHand(ZPlayChannelInfo record, uint16_t id, const std::string& path,
                                 NoticeCollector& notices) {
        // The record is taken by value, so spoiling its property leaves the caller's copy usable.
        std::strcpy(record.property, "no value");
        SessionPtr session = Download(record, id, path, notices);
        // The expected value joins the error with this download's id, so a notice of another
        // download would not end the wait.
        const int refused = DownloadValue(kErrorOpenStream, id);
        EXPECT_TRUE(notices.WaitFor([refused](const Notice& n) { return n.kind == kNoticeError && n.value == refused; },
                                    20000));
        return session;
    }
    // Starts a playback into the made-up cell window. As with a download, the notices and the
    // clock must outlive the session.
    SessionPtr Play(const ZPlayChannelInfo& record, NoticeCollector& notices, IClock& clock = SystemClock()) {
        SessionPtr session(CFileCodec::Create(clock));
        session->SetPluginFolder(Plugin());
        session->SetupPlay(CellWindow(), record, &NoticeCollector::Proc, &notices, nullptr, nullptr);
        return session;
    }
    std::vector<RecordedInput> Inputs() {
        std::lock_guard<std::mutex> lock(m_log->mutex);
        return m_log->inputs;
    }
    // Leaves out type 4, the sound, so that counts and intervals speak of pictures only.
    std::vector<RecordedInput> VideoInputs() {
        std::vector<RecordedInput> video;
        for (const RecordedInput& input : Inputs())
            if (input.type != 4) video.push_back(input);
        return video;
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(m_log->mutex);
        return m_log->calls;
    }
    // Counts the pictures since the log was last cleared, not since this call; a test that wants
    // new ones adds the present count or clears the log first.
    bool WaitForInputs(size_t count, int ms) {
        return WaitUntil([&] { return VideoInputs().size() >= count; }, ms);
    }
    // A silence on the session's clock, a second a step, until the notice
    // `wanted` comes; the notice thread looks twice a (real) second.
    static bool SilenceUntil(SimulatedClock& clock, NoticeCollector& notices,
                             const std::function<bool(const Notice&)>& wanted, Notice* found = nullptr) {
        // At most 300 steps of up to 100 real milliseconds, so the search gives up after about 30
        // seconds. About five steps pass between two looks of the notice thread, which therefore
        // sees the simulated clock jump by some five seconds.
        for (int step = 0; step < 300; ++step) {
            clock.Advance(1000);
            if (notices.WaitFor(wanted, 100, found)) return true;
        }
        return false;
    }

    static TempFolder* s_media;
    // s_error stays empty when both recordings were made.
    static std::string s_short, s_long, s_error;
    std::unique_ptr<TempFolder> m_plugin;
    void* m_adapter = nullptr;
    RecordingAdapterLog* m_log = nullptr;
};

TempFolder* RecordSessionTest::s_media = nullptr;
std::string RecordSessionTest::s_short, RecordSessionTest::s_long, RecordSessionTest::s_error;

// Returns the asked entries of one stream as comma-separated text without section names, such as
// "h264,320,240,N" with N the number of pictures. The option -count_frames makes ffprobe read the
// stream through, so nb_read_frames is a real count and not a figure from the file's header. Line
// ends and commas at the end are cut so that the text can be compared directly.
std::string Probe(const std::string& path, const std::string& stream, const std::string& entries) {
    int status = 0;
    std::string out = RunCommand("ffprobe -v error -count_frames -select_streams " + stream +
                                     " -show_entries stream=" + entries + " -of csv=p=0 '" + path + "'",
                                 &status);
    while (!out.empty() && (out.back() == '\n' || out.back() == ',')) out.pop_back();
    return out;
}

// Pacing of the pictures fed to the adapter: mean and worst deviation from `expectedMs`.
void PrintPacing(const char* what, const std::vector<RecordedInput>& video, double expectedMs) {
    // With fewer than three pictures there are not two intervals to compare, and with none the
    // count below would wrap around.
    if (video.size() < 3) return;
    double sum = 0, worst = 0, squares = 0;
    for (size_t i = 1; i < video.size(); ++i) {
        // For ticks 0, 40 and 90 with 40 expected, the gaps are 40 and 50: the mean is 45, the rms
        // deviation about 7.1 and the worst 10.
        double gap = static_cast<double>(video[i].tickMs - video[i - 1].tickMs);
        sum += gap;
        squares += (gap - expectedMs) * (gap - expectedMs);
        worst = std::max(worst, std::fabs(gap - expectedMs));
    }
    size_t n = video.size() - 1;
    std::printf("%s: %zu pictures, mean interval %.1f ms (expected %.1f), jitter rms %.1f ms, worst %.0f ms\n", what,
                video.size(), sum / n, expectedMs, std::sqrt(squares / n), worst);
}

// Each format gets its own folder, collector and session, while the server is shared. The order of
// the notices is checked as well as the file: started first, then rising percentages, then
// complete.
TEST_F(RecordSessionTest, DownloadsIntoMatroskaAndAviAreComplete) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffprobe", "ffmpeg"), "");
    ASSERT_EQ(MissingProgram("/usr/bin/mkvinfo", "mkvtoolnix"), "");
    RtspTestServer server(RecordServerOptions(s_short, true));
    StartRecordServer(server);
    for (const char* extension : {".mkv", ".avi"}) {
        SCOPED_TRACE(extension);
        TempFolder target("hisvideo-download");
        std::string path = target.File(std::string("record") + extension);
        NoticeCollector notices;
        SessionPtr session = Download(RecordOn(server.Url(), 6), 7, path, notices);
        Notice done;
        ASSERT_TRUE(notices.WaitFor([](const Notice& n) { return IsDownload(n, kDownloadComplete); }, 40000, &done));
        // A download notice carries the id in its low 16 bits and a percentage or a state above
        // them. For id 7 at 20 percent the value is 20 * 65536 + 7 = 1310727.
        EXPECT_EQ(done.value & 0xFFFF, 7);
        auto all = notices.All();
        ASSERT_FALSE(all.empty());
        EXPECT_TRUE(IsDownload(all.front(), kDownloadStarted));
        // Starts below zero so that a first report of 0 percent passes. The comparison is strict,
        // so a percentage reported twice fails the test.
        int last = -1;
        for (const Notice& n : all)
            if (n.kind == kNoticeDownload && (n.value >> 16) < 100) {
                EXPECT_GT(n.value >> 16, last);
                last = n.value >> 16;
            }
        EXPECT_GE(last, 90);
        // Stops and releases the session before the file is examined, so nothing can still be
        // writing to it.
        session.reset();
        ASSERT_TRUE(fs::exists(path));
        EXPECT_EQ(Probe(path, "v:0", "codec_name,width,height,nb_read_frames"),
                  "h264,320,240," + std::to_string(kPicturesKept));
        // The Matroska writer stores the sound as PCM, the AVI writer as it came.
        bool matroska = std::string(extension) == ".mkv";
        EXPECT_EQ(Probe(path, "a:0", "codec_name"), matroska ? "pcm_s16le" : "pcm_alaw");
        if (matroska) {
            int status = 0;
            // Both output streams are joined, so the complaint is found wherever mkvinfo prints
            // it.
            std::string info = RunCommand("mkvinfo '" + path + "' 2>&1", &status);
            EXPECT_EQ(info.find("ended prematurely"), std::string::npos) << info;
        }
    }
}

TEST_F(RecordSessionTest, ACancelKeepsAPartialFileFromTenPercentAndDeletesBelow) {
    RtspTestServer server(RecordServerOptions(s_long, false));
    StartRecordServer(server);
    TempFolder target("hisvideo-cancel");
    std::string early = target.File("early.mkv");
    {
        // The session lives only in this block; leaving it stops the download just after its
        // start, well before ten percent.
        NoticeCollector notices;
        SessionPtr session = Download(RecordOn(server.Url(), 12), 1, early, notices);
        ASSERT_TRUE(notices.WaitFor([](const Notice& n) { return IsDownload(n, kDownloadStarted); }, 5000));
    }
    // Checks the whole folder and not just early.mkv, so a partial file under another name would
    // be noticed too.
    EXPECT_TRUE(fs::is_empty(target.Path()));

    std::string later = target.File("later.mkv");
    NoticeCollector notices;
    SessionPtr session = Download(RecordOn(server.Url(), 12), 2, later, notices);
    Notice reached;
    // Waiting for 20 percent keeps well clear of the limit of ten. The upper bound leaves out the
    // notices whose high part is a state and not a percentage.
    ASSERT_TRUE(notices.WaitFor(
        [](const Notice& n) { return n.kind == kNoticeDownload && (n.value >> 16) >= 20 && (n.value >> 16) < 100; },
        30000, &reached));
    session->Stop();
    int percent = 0;
    // The download may have moved on between the notice waited for and the stop, so the last
    // percentage reported is used. If 20 was seen first and 23 came before the stop, the file is
    // later[P23%].mkv.
    for (const Notice& n : notices.All())
        if (n.kind == kNoticeDownload && (n.value >> 16) < 100) percent = n.value >> 16;
    std::string partial = target.File("later[P" + std::to_string(percent) + "%].mkv");
    EXPECT_FALSE(fs::exists(later));
    ASSERT_TRUE(fs::exists(partial)) << partial;
    EXPECT_EQ(Probe(partial, "v:0", "codec_name"), "h264");
    // A stopped download sends nothing more.
    size_t count = notices.All().size();
    session->Stop();
    EXPECT_EQ(notices.All().size(), count);
}

TEST_F(RecordSessionTest, AServerThatDiesLeavesAPartialFileAndNoCompleteOne) {
    RtspTestServer server(RecordServerOptions(s_long, false));
    StartRecordServer(server);
    TempFolder target("hisvideo-lost");
    std::string path = target.File("lost.avi");
    NoticeCollector notices;
    SimulatedClock clock;
    SessionPtr session = Download(RecordOn(server.Url(), 12), 3, path, notices, clock);
    // At 15 percent the download is past the limit of ten, so the loss must leave a partial file
    // instead of deleting it.
    ASSERT_TRUE(notices.WaitFor(
        [](const Notice& n) { return n.kind == kNoticeDownload && (n.value >> 16) >= 15 && (n.value >> 16) < 100; },
        30000));
    server.Stop();
    Notice partial;
    // The server is gone, so only the stepped clock can bring the session to its loss time;
    // without it the test would have to wait that time out.
    ASSERT_TRUE(SilenceUntil(
        clock, notices, [](const Notice& n) { return IsDownload(n, kDownloadPartial); }, &partial));
    // A timeout of 0 looks only at the notices already received.
    EXPECT_FALSE(notices.WaitFor([](const Notice& n) { return IsDownload(n, kDownloadComplete); }, 0));
    EXPECT_FALSE(fs::exists(path));
    // The notice's text is the path of the partial file, so its exact percentage need not be known
    // here.
    EXPECT_TRUE(fs::exists(partial.text)) << partial.text;
    EXPECT_NE(partial.text.find("lost[P"), std::string::npos);
}

TEST_F(RecordSessionTest, PlaysToTheEndAtTheRecordingsPaceAndReplaysFromTheCache) {
    RtspTestServer server(RecordServerOptions(s_short, true));
    StartRecordServer(server);
    ZPlayChannelInfo record = RecordOn(server.Url(), 6);
    std::string cacheBase;
    {
        NoticeCollector notices;
        SessionPtr session = Play(record, notices);
        // Positions and caching are told in thousandths, so 1000 is the end of the recording.
        ASSERT_TRUE(
            notices.WaitFor([](const Notice& n) { return n.kind == kNoticePosition && n.value == 1000; }, 40000));
        EXPECT_TRUE(notices.WaitFor([](const Notice& n) { return n.kind == kNoticeCaching && n.value == 1000; }, 0));
        auto video = VideoInputs();
        // At normal speed each picture must arrive exactly once, and the loop below demands
        // strictly rising times.
        ASSERT_EQ(video.size(), static_cast<size_t>(kPicturesKept));
        for (size_t i = 1; i < video.size(); ++i) ASSERT_GT(video[i].timeUs, video[i - 1].timeUs) << i;
        PrintPacing("speed 1", video, 40.0);
        EXPECT_FALSE(Inputs().size() == video.size()) << "no sound reached the adapter";
        // The name is fetched while the session still exists; the cache files are opened after it
        // has been released.
        cacheBase = session->CacheBaseName();
    }
    // Sound still on its way after the end frame stays out of the finished cache.
    CFileEdit cache;
    cache.SetFileName(cacheBase);
    ASSERT_EQ(cache.OpenCueFile(CFileEdit::OPEN_EXISTING), 1);
    EXPECT_EQ(cache.GetLastType(), kCacheTypeEnd);

    // The cache is complete: the second playback needs no server.
    server.Stop();
    // Without clearing, the pictures of the first playback would already satisfy the wait for 25
    // below.
    m_log->Clear();
    NoticeCollector notices;
    SessionPtr session = Play(record, notices);
    ASSERT_TRUE(notices.WaitFor([](const Notice& n) { return n.kind == kNoticeFeeding; }, 10000));
    auto all = notices.All();
    ASSERT_GE(all.size(), 2u);
    // A finished cache is reported as fully cached before any feeding, so the full caching notice
    // has to be the very first one.
    EXPECT_EQ(all[0].kind, kNoticeCaching);
    EXPECT_EQ(all[0].value, 1000);
    ASSERT_TRUE(WaitForInputs(25, 10000));
}

TEST_F(RecordSessionTest, PauseSpeedsAndSeeks) {
    RtspTestServer server(RecordServerOptions(s_long, false));
    StartRecordServer(server);
    NoticeCollector notices;
    SessionPtr session = Play(RecordOn(server.Url(), 12), notices);
    ASSERT_TRUE(notices.WaitFor([](const Notice& n) { return n.kind == kNoticeFeeding; }, 20000));
    ASSERT_TRUE(WaitForInputs(50, 20000));

    // Pause only pauses; the toggle resumes and reports it.
    EXPECT_EQ(session->Control(kControlPause, 0, nullptr), 0);
    // A second pause must not resume playback; only the toggle or a seek does that.
    EXPECT_EQ(session->Control(kControlPause, 0, nullptr), 0);
    EXPECT_EQ(session->Control(kControlIsPaused, 0, nullptr), 1);
    size_t paused = VideoInputs().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // In 700 ms about 17 pictures would fall due at 40 ms each. One is allowed, as it may have
    // been on its way when the count was taken.
    EXPECT_LE(VideoInputs().size(), paused + 1);
    EXPECT_FALSE(notices.WaitFor([](const Notice& n) { return n.kind == kNoticePause; }, 0));
    EXPECT_EQ(session->Control(kControlTogglePause, 0, nullptr), 0);
    EXPECT_TRUE(notices.WaitFor([](const Notice& n) { return n.kind == kNoticePause && n.value == 1; }, 0));
    // A control number outside the known ones returns 0 and must leave the speed at 1, or the list
    // below would not begin with 2.
    EXPECT_EQ(session->Control(kControlFaster + 100, 0, nullptr), 0);

    // Speeds double up to 8 and halve down to 1/8, with their texts.
    std::vector<float> speeds;
    // Four steps up give 2, 4, 8, 8 and the seven down give 4, 2, 1, 1/2, 1/4, 1/8, 1/8. These are
    // powers of two, so the floats can be compared exactly.
    for (int i = 0; i < 4; ++i) {
        session->Control(kControlFaster, 0, nullptr);
        speeds.push_back(session->Speed());
    }
    for (int i = 0; i < 7; ++i) {
        session->Control(kControlSlower, 0, nullptr);
        speeds.push_back(session->Speed());
    }
    EXPECT_EQ(speeds, (std::vector<float>{2, 4, 8, 8, 4, 2, 1, 0.5f, 0.25f, 0.125f, 0.125f}));
    std::vector<std::string> texts;
    // The call that takes a text away is left out, as its moment depends on time. The prefix is 15
    // characters long. Eleven steps give nine texts, because a step that stays at 8 or 1/8 shows
    // none.
    for (const std::string& call : Calls())
        if (call.rfind("SetOverlayText:", 0) == 0 && call != "SetOverlayText:(none)") texts.push_back(call.substr(15));
    EXPECT_EQ(texts, (std::vector<std::string>{"Speed：2", "Speed：4", "Speed：8", "Speed：4", "Speed：2",
                                               "Normal Speed", "Speed：1/2", "Speed：1/4", "Speed：1/8"}));

    // Speed 8 from the cache: back to the start, then the later half of every group is left out.
    for (int i = 0; i < 6; ++i) session->Control(kControlFaster, 0, nullptr);
    ASSERT_EQ(session->Speed(), 8.0f);
    session->Control(kControlSeek, 0, nullptr);
    // Remembers the place in the full log, sound included, because the loop below indexes that
    // log; the wait counts pictures only.
    size_t before = Inputs().size();
    ASSERT_TRUE(WaitForInputs(VideoInputs().size() + 40, 20000));
    std::vector<RecordedInput> fast;
    auto all = Inputs();
    for (size_t i = before; i < all.size(); ++i)
        if (all[i].type != 4) fast.push_back(all[i]);
    // Finds the longest stretch of pictures without one of type 1, which starts a new group. Types
    // 1, 2, 2, 1, 2 give runs of 0, 1, 2, 0, 1 and so a longest of 2.
    int run = 0, longest = 0;
    for (const RecordedInput& input : fast) {
        run = input.type == 1 ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 13);
    // At speed 8 a picture is due each 5 ms; with half of them left out, those delivered should be
    // 10 ms apart on average.
    PrintPacing("speed 8 (delivered pictures)", fast, 40.0 / 8 * 2);

    // Back to speed 1; a seek while paused resumes and says so.
    for (int i = 0; i < 3; ++i) session->Control(kControlSlower, 0, nullptr);
    ASSERT_EQ(session->Speed(), 1.0f);
    session->Control(kControlPause, 0, nullptr);
    // In thousandths, 100 of a 12-second recording is 1.2 seconds.
    session->Control(kControlSeek, 100, nullptr);
    EXPECT_EQ(session->Control(kControlIsPaused, 0, nullptr), 0);
    EXPECT_TRUE(notices.WaitFor([](const Notice& n) { return n.kind == kNoticePause && n.value == 1; }, 0));
    // Up to 150, or 1.8 seconds, is accepted because playback goes on after the seek. The position
    // is polled for about two seconds, since the seek need not have taken effect when Control
    // returns.
    auto rewound = [&] { return session->Control(kControlPosition, 0, nullptr) <= 150; };
    for (int i = 0; i < 200 && !rewound(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(rewound()) << session->Control(kControlPosition, 0, nullptr);
    wchar_t text[32] = {};
    session->Control(kControlTimeText, 0, text);
    // Only the part from the slash on is compared; the time before it keeps moving.
    EXPECT_EQ(std::wstring(text).substr(std::wstring(text).find(L'/')), L"/0:12");
    // Out-of-range seeks and controls in the wrong state change nothing.
    EXPECT_EQ(session->Control(kControlSeek, 1000, nullptr), 0);
    EXPECT_EQ(session->Control(kControlSoundFlag, 0, nullptr), 1);
}

TEST_F(RecordSessionTest, ALostStreamEndsTheCacheInAGapAndIsReportedOnce) {
    RtspTestServer server(RecordServerOptions(s_long, false));
    StartRecordServer(server);
    NoticeCollector notices;
    // Until the loss the clock stands still: each picture then waits its whole interval.
    SimulatedClock clock;
    SessionPtr session = Play(RecordOn(server.Url(), 12), notices, clock);
    ASSERT_TRUE(WaitForInputs(25, 20000));
    server.Stop();
    ASSERT_TRUE(SilenceUntil(clock, notices,
                             [](const Notice& n) { return n.kind == kNoticeError && n.value == kErrorStreamLost; }));
    // What the cache holds still plays, up to the gap.
    CFileEdit cache;
    // The cache is opened while the session still plays, so the gap must already be on disk when
    // the loss is reported.
    cache.SetFileName(session->CacheBaseName());
    ASSERT_EQ(cache.OpenCueFile(CFileEdit::OPEN_EXISTING), 1);
    EXPECT_EQ(cache.GetLastType(), kCacheTypeGap);
    // A second loss time passes with no second report. The speed text, taken
    // away once its own time has passed on the session's clock, shows that
    // the notice thread has looked since.
    clock.Advance(CFileCodec::kStreamLossMs);
    // Puts up a speed text whose later removal the wait below can observe.
    session->Control(kControlFaster, 0, nullptr);
    clock.Advance(CFileCodec::kSpeedTextMs);
    ASSERT_TRUE(WaitUntil(
        [this] {
            auto all = Calls();
            return std::find(all.begin(), all.end(), "SetOverlayText:(none)") != all.end();
        },
        10000));
    int reports = 0;
    // Errors of any kind are counted, so a different error after the loss would fail the test as
    // well.
    for (const Notice& n : notices.All()) reports += n.kind == kNoticeError;
    EXPECT_EQ(reports, 1);
    // Losing the stream does not end the session; it stays in the playing state with what it has
    // cached.
    EXPECT_EQ(session->State(), SessionState::kPlaying);
}

// Frames handed straight to a download session, as the stream's thread would.
TEST_F(RecordSessionTest, VideoThatIsNotH264EndsADownloadWithAWriterError) {
    TempFolder target("hisvideo-codec");
    std::string path = target.File("mpeg4.mkv");
    NoticeCollector notices;
    SessionPtr session = DownloadFedByHand(RecordOn("rtsp://127.0.0.1:1/none", 6), 5, path, notices);
    // The stream has to be begun before its frames; null and 0 mean that it brings no header of
    // its own.
    session->BegStreamCB(nullptr, 0);
    // Room for the header and 16 zero bytes of payload; the header's last field repeats that
    // length.
    std::vector<uint8_t> frame(sizeof(ZFrameHeader) + 16, 0);
    ZFrameHeader header{kZFrameMagic, 1, kZFrameTypeVideoKey, kZFrameCodecMpeg4, 320, 240, 100, 0, 16};
    std::memcpy(frame.data(), &header, sizeof header);
    EXPECT_EQ(session->StreamCB(frame.data(), static_cast<int>(frame.size()), 1), -1);
    // The same frame again: once the writer has failed, later frames are refused too.
    EXPECT_EQ(session->StreamCB(frame.data(), static_cast<int>(frame.size()), 1), -1);
    EXPECT_EQ(session->ErrorCode(), kErrorWriter);
    EXPECT_EQ(session->State(), SessionState::kFailed);
    EXPECT_FALSE(fs::exists(path));
}

// The target's name and the download's writer follow one rule from the
// record's adapter: the maker's frames go into Matroska or AVI as the name
// says, a vendor's stream raw into its vendor's file; a target named otherwise
// is refused before anything is fetched or written.
TEST_F(RecordSessionTest, TheTargetsNameAndTheWriterFollowOneRule) {
    TempFolder target("hisvideo-rule");
    ASSERT_EQ(MakeH264(target.File("key.h264"), 320, 240, 1, 1), "");
    // The recording holds a single picture, so it must split into exactly one access unit, which
    // is then wrapped as the key frame that opens the file.
    const std::vector<Bytes> units = SplitAccessUnits(ReadFileBytes(target.File("key.h264")));
    ASSERT_EQ(units.size(), 1u);
    const Bytes key = WrapVideo(units, 1, 320, 240).front();
    const Bytes end = WrapFrame({}, 2, kZFrameTypeEndOfStream, 0, 0, 0);
    const Bytes vendorHeader = {'I', 'M', 'K', 'H', 1, 2, 3, 4};
    // The payload is plain text so that it can be recognised at the start of a file written raw.
    const Bytes vendorFrame = WrapFrame({'p', 'a', 'y'}, 1, kZFrameTypeVideoKey, 0, 0, 0);
    struct Case {
        // The adapter alone decides which endings are allowed. The case of the ending does not
        // matter, as b.AVI shows, and .dav is refused even for the adapter that accepts .dah.
        const char* adapter;
        const char* name;
        std::string starts;  // the file's first bytes; "" when the download is refused
    } cases[] = {
        {"ZevoPlayCtrlTav", "a.mkv", "\x1A\x45\xDF\xA3"},
        {"ZevoPlayCtrlTav", "b.AVI", "RIFF"},
        {"ZevoPlayCtrlBSM", "c.avi", "RIFF"},
        {"ZevoPlayCtrlTav", "d.hik", ""},
        {"ZevoPlayCtrlHIK", "e.hik", "IMKH\x01\x02\x03\x04pay"},
        {"ZevoPlayCtrlHIK", "f.mkv", ""},
        {"ZevoPlayCtrlDAH", "g.dah", "pay"},
        {"ZevoPlayCtrlDAH", "h.dav", ""},
    };
    // Each row gets its own id, from 41 on, so its expected error value differs from those of
    // other rows.
    uint16_t id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.adapter) + " " + c.name);
        const std::string path = target.File(c.name);
        NoticeCollector notices;
        const ZPlayChannelInfo record = RecordOn("rtsp://127.0.0.1:1/none", 6, c.adapter);
        ++id;
        // A refused target needs no frames by hand: the session itself must report the writer
        // error and leave no file behind.
        if (c.starts.empty()) {
            SessionPtr session = Download(record, id, path, notices);
            const int refused = DownloadValue(kErrorWriter, id);
            EXPECT_TRUE(notices.WaitFor(
                [refused](const Notice& n) { return n.kind == kNoticeError && n.value == refused; }, 5000));
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        SessionPtr session = DownloadFedByHand(record, id, path, notices);
        const bool vendor = std::string(c.adapter) == "ZevoPlayCtrlHIK" || std::string(c.adapter) == "ZevoPlayCtrlDAH";
        // Only vendor streams bring a header. The HIK file must begin with it, while the DAH file
        // must begin with the frame's payload although it was offered the same header.
        session->BegStreamCB(vendor ? vendorHeader.data() : nullptr, vendor ? int(vendorHeader.size()) : 0);
        const Bytes& frame = vendor ? vendorFrame : key;
        EXPECT_EQ(session->StreamCB(frame.data(), int(frame.size()), 1), 0);
        // The end frame is what completes the download; without it the complete notice would not
        // come from these few bytes.
        EXPECT_EQ(session->StreamCB(end.data(), int(end.size()), 1), 0);
        // Generous: on a machine busy with other tests the download's thread may wait its turn.
        EXPECT_TRUE(notices.WaitFor([](const Notice& n) { return IsDownload(n, kDownloadComplete); }, 20000));
        const Bytes written = ReadFileBytes(path);
        // Compares no more bytes than the file has, so a file that is too short fails the
        // comparison instead of being read past its end.
        EXPECT_EQ(std::string(written.begin(), written.begin() + long(std::min(written.size(), c.starts.size()))),
                  c.starts);
    }
}

// Stands in for the P2P service: maps the device port to the test server after a few asks.
class FakeP2PManager : public IZP2PManage {
public:
    // A local port of 0 stands for a mapping that never comes, whatever the number of asks.
    FakeP2PManager(uint16_t localPort, int asksBeforeMapped) : m_localPort(localPort), m_asks(asksBeforeMapped) {}
    int32_t Release() override {
        // The object deletes itself, so it must be created with new and not used after its
        // release.
        delete this;
        return 0;
    }
    int32_t RegNetPort(const char* deviceId, uint16_t devicePort, int32_t) override {
        registered = std::string(deviceId) + ":" + std::to_string(devicePort);
        return 0;
    }
    int32_t GetMapAddr(const char*, uint16_t, ZP2PMapAddr* out) override {
        // Counts down with each ask: starting from 3, the first two asks find no mapping and the
        // third one does, as do those after it. With port 0 the countdown is never reached.
        if (m_localPort == 0 || --m_asks > 0) return kP2PNoMapping;
        std::strcpy(out->localAddress, "127.0.0.1");
        out->localPort = m_localPort;
        out->state = kP2PMapped;
        return 0;
    }
    void UnusedMapAddr(const char*, uint16_t) override {}
    std::string registered;

private:
    uint16_t m_localPort;
    int m_asks;
};

TEST_F(RecordSessionTest, ARecordBehindTheP2PServicePlaysThroughItsMapping) {
    RtspTestServer server(RecordServerOptions(s_short, false));
    StartRecordServer(server);
    // The record's own address is not the test server's, so pictures can arrive only if the
    // session uses the mapped address. Its port, 7554, is the device port that must be registered.
    ZPlayChannelInfo record = RecordOn("rtsp://10.255.255.1:7554/record", 6);
    record.connectType = kConnectTypeP2P;
    std::strcpy(record.p2pId, "P2P-DEVICE-1");
    {
        // The pointer is kept to read the registration later, while the manager is still in place.
        auto* manager = new FakeP2PManager(server.Port(), 3);
        SetRecordP2PManager(manager);
        NoticeCollector notices;
        SessionPtr session = Play(record, notices);
        ASSERT_TRUE(WaitForInputs(25, 20000));
        EXPECT_EQ(manager->registered, "P2P-DEVICE-1:7554");
        auto all = notices.All();
        std::vector<int> mapping;
        for (const Notice& n : all)
            if (n.kind == kNoticeMapping) mapping.push_back(n.value);
        // Mapping is announced once when it begins and once when it is done, not for each ask.
        EXPECT_EQ(mapping, (std::vector<int>{1, 0}));
    }
    {
        // A mapping that never comes ends with the stop, and no stream is opened.
        SetRecordP2PManager(new FakeP2PManager(0, 0));
        NoticeCollector notices;
        SessionPtr session = Play(record, notices);
        ASSERT_TRUE(notices.WaitFor([](const Notice& n) { return n.kind == kNoticeMapping && n.value == 1; }, 5000));
        // Destroys the session while it is still waiting for its mapping, so the stop has to end
        // that wait.
        session.reset();
        EXPECT_FALSE(notices.WaitFor([](const Notice& n) { return n.kind == kNoticeFeeding; }, 0));
    }
    // The manager is released only after the sessions that used it are gone.
    ReleaseRecordP2PManager();
}

TEST_F(RecordSessionTest, AnAdapterThatIsNotInstalledOrRefusesFails) {
    RtspTestServer server(RecordServerOptions(s_short, false));
    StartRecordServer(server);
    {
        // No adapter folder in the plug-in's folder.
        FreeDecPlayModules();
        // Takes away the link that SetUp made, so a session that asks for this adapter cannot load
        // it.
        fs::remove_all(m_plugin->File("ZevoPlayCtrlTav"));
        NoticeCollector notices;
        SessionPtr session = Play(RecordOn(server.Url(), 6), notices);
        EXPECT_TRUE(notices.WaitFor(
            [](const Notice& n) { return n.kind == kNoticeError && n.value == kErrorCreateDecoder; }, 30000));
    }
    {
        // A name from the CMS that is not one of the system's adapters never becomes a path.
        fs::create_directories(m_plugin->File("evil"));
        // A library that would load really lies under this name, so if the name were used as a
        // path, the adapter's log would show an opened stream.
        fs::create_symlink(RECORDING_ADAPTER_PATH, m_plugin->File("evil/evil.so"));
        NoticeCollector notices;
        SessionPtr session = Play(RecordOn(server.Url(), 6, "evil", "PU-0000000000003-VI-0-01"), notices);
        EXPECT_TRUE(notices.WaitFor([](const Notice& n) { return n.kind == kNoticeError; }, 30000));
        auto calls = Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "OpenStream"), 0);
    }
    {
        // Puts back the folder and link that the first block removed, because this case needs an
        // adapter that loads.
        fs::create_directories(m_plugin->File("ZevoPlayCtrlTav"));
        fs::create_symlink(RECORDING_ADAPTER_PATH, m_plugin->File("ZevoPlayCtrlTav/ZevoPlayCtrlTav.so"));
        // Set before the session starts, so the adapter's first attempts to open a stream already
        // fail. The error must differ from that of an adapter that cannot be loaded.
        m_log->openStreamFailures = 3;
        NoticeCollector notices;
        SessionPtr session = Play(RecordOn(server.Url(), 6, "ZevoPlayCtrlTav", "PU-0000000000002-VI-0-01"), notices);
        EXPECT_TRUE(notices.WaitFor(
            [](const Notice& n) { return n.kind == kNoticeError && n.value == kErrorDecoderRefused; }, 30000));
    }
}

}  // namespace
