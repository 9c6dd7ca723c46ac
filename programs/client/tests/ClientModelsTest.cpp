// The shell's plain logic: remembered login, texts, records, figures, geometry, tables.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "client/host/CResourceMonitor.h"
#include "client/models/EventRecords.h"
#include "client/models/FrameGeometry.h"
#include "client/models/LoginProfile.h"
#include "client/models/LoginTexts.h"
#include "client/models/ResourceFigures.h"
#include "client/models/TableCatalog.h"
#include "client/tests/ClientTestSupport.h"
#include "common/StringUtil.h"
#include "platform/Clock.h"
#include "platform/ProfileFile.h"
#include "platform/SimulatedClock.h"
#include "platform/ui/WindowConstants.h"

// Saves a login and checks it from both sides: the raw file must not show the password, and the
// readers must give it back.
TEST(LoginProfileTest, PasswordsAreSealedAndReadBack) {
    ScopedConfigHome home;
    ProfileFile profile(home.ProfilePath());
    ASSERT_TRUE(SaveLastLogin(profile, L"cms.example", L"9000", L"operator", L"Secret-Pa55"));

    const std::string file = ReadWholeFile(home.ProfilePath());
    EXPECT_NE(file.find("CMS_IP=cms.example"), std::string::npos);
    EXPECT_NE(file.find("LOGIN_USER=operator"), std::string::npos);
    EXPECT_EQ(file.find("Secret-Pa55"), std::string::npos) << file;
    // The key has to be there, or the missing clear text above could simply mean that no password
    // was stored.
    EXPECT_NE(file.find("LOGIN_PWD="), std::string::npos);

    RememberedLogin login;
    ReadLastLogin(profile, login);
    EXPECT_EQ(login.address, L"cms.example");
    EXPECT_EQ(login.port, L"9000");
    EXPECT_EQ(login.user, L"operator");
    EXPECT_EQ(login.password, L"Secret-Pa55");
    EXPECT_EQ(login.passwordState, SealedState::Opened);
    // The current password is read on its own, apart from the remembered login; one SaveLastLogin
    // call has to serve both readers.
    std::wstring current;
    EXPECT_EQ(ReadCurrentPassword(profile, current), SealedState::Opened);
    EXPECT_EQ(current, L"Secret-Pa55");
}

// Covers the ways a stored password fails to open: the key file is gone, or the value was never
// sealed. Both give Unreadable, while a blank value gives Empty.
TEST(LoginProfileTest, AnotherKeyOrAClearValueReadsAsUnreadable) {
    ScopedConfigHome home;
    ProfileFile profile(home.ProfilePath());
    ASSERT_TRUE(SaveLastLogin(profile, L"h", L"1", L"u", L"pw"));
    // A new key for the user: what was sealed before can no longer be opened.
    std::filesystem::remove(home.Folder() + "/zevo/data.key");
    RememberedLogin login;
    ReadLastLogin(profile, login);
    EXPECT_EQ(login.passwordState, SealedState::Unreadable);
    // The state alone is not enough: a caller that ignores it must find no password text either.
    EXPECT_TRUE(login.password.empty());

    profile.SetString(kLoginSection, kKeyCurrentPassword, "pw");  // a clear text is never taken as a password
    std::wstring current;
    EXPECT_EQ(ReadCurrentPassword(profile, current), SealedState::Unreadable);
    // A blank value means that nothing was stored, which callers can tell apart from a value that
    // failed to open.
    profile.SetString(kLoginSection, kKeyCurrentPassword, "");
    EXPECT_EQ(ReadCurrentPassword(profile, current), SealedState::Empty);
}

TEST(LoginProfileTest, AChangedPasswordIsStoredSealed) {
    // The lock screen's password always follows; a remembered one only when there was one.
    for (const bool remembered : {true, false}) {
        // Each round gets its own folder, so the second does not start with the profile and key of
        // the first.
        ScopedConfigHome home;
        ProfileFile profile(home.ProfilePath());
        ASSERT_TRUE(SaveLastLogin(profile, L"h", L"1", L"u", L"Old_pass1"));
        // Blanks only the remembered password; the current one written by SaveLastLogin stays, as
        // for a user who chose not to be remembered.
        if (!remembered) profile.SetString(kLoginSection, kKeyPassword, "");
        ASSERT_TRUE(StoreChangedPassword(profile, L"New_pass2"));

        const std::string file = ReadWholeFile(home.ProfilePath());
        EXPECT_EQ(file.find("New_pass2"), std::string::npos) << file;
        // The old password must not be in the file in clear text either, whether or not it was
        // remembered.
        EXPECT_EQ(file.find("Old_pass1"), std::string::npos) << file;
        std::wstring current;
        EXPECT_EQ(ReadCurrentPassword(profile, current), SealedState::Opened);
        EXPECT_EQ(current, L"New_pass2");
        RememberedLogin login;
        ReadLastLogin(profile, login);
        // Without a remembered password the field stays empty: changing a password must not start
        // remembering it.
        EXPECT_EQ(login.password, remembered ? L"New_pass2" : L"") << remembered;
    }
}

TEST(LoginTextsTest, ServerAddressNormalisation) {
    const struct {
        const wchar_t* typed;
        const wchar_t* expected;
        bool changed;
    } cases[] = {
        {L"http://WWW.Example.COM/login/page", L"www.example.com", true},
        {L"WWW.ZEVO.CN", L"www.zevo.cn", true},
        {L"CMS.Example.com", L"CMS.Example.com", false},
        {L"10.0.0.1", L"10.0.0.1", false},
        {L"", L"", false},
    };
    for (const auto& c : cases) {
        // The function changes its argument in place, so each row works on a fresh copy.
        std::wstring address = c.typed;
        EXPECT_EQ(NormaliseServerAddress(address), c.changed) << WideToUtf8(c.typed);
        EXPECT_EQ(address, c.expected);
    }
}

TEST(LoginTextsTest, ErrorTextsByCode) {
    IZLanguage* language = EnglishLanguage();
    // Each byte is one part of the version: 0x0205000A reads 02, 05, 00, 0A and is shown as
    // V2.5.0.10.
    LoginVersions versions{true, 0x01000000, 0x02000103, 0x0205000A};
    EXPECT_EQ(LoginErrorText(language, -1001, versions), L"Cannot connect to the server.");
    // 1001 and -1001 share one text, so the sign does not matter for finding it. The unknown code
    // 4242 further down keeps its sign in the message.
    EXPECT_EQ(LoginErrorText(language, 1001, versions), L"Cannot connect to the server.");
    EXPECT_EQ(LoginErrorText(language, 319, versions),
              L"This client version (V1.0.0.0) is too old. The server needs at least version V2.0.1.3 (server "
              L"version V2.5.0.10).");
    EXPECT_EQ(LoginErrorText(language, -1005, versions),
              L"The server sent the login on to other servers too many times.");
    EXPECT_EQ(LoginErrorText(language, 4242, versions), L"Unknown error (4242).");
    EXPECT_EQ(LoginErrorText(language, -4242, versions), L"Unknown error (-4242).");
    // With no language object there is no text to look up, and the bare number is shown.
    EXPECT_EQ(LoginErrorText(nullptr, 7, versions), L"7");
    language->Release();
}

TEST(LoginTextsTest, FormatsTakeOnlyWhatTheyAreGiven) {
    const std::wstring values[2] = {L"a", L"b"};
    // Two values meet three "%s": the third stays as written, as does "%d", which has no integer
    // to take. "%%" still becomes a single "%".
    EXPECT_EQ(FormatWithStrings(L"%s-%s-%s %d %%", values, 2), L"a-b-%s %d %");
    // The one integer goes to the first "%d"; the second has nothing left to take and stays.
    EXPECT_EQ(FormatWithInteger(L"%d and %d %s", 5), L"5 and %d %s");
    // With 0xFF on top the int is negative, yet the first part must read 255 and not a negative
    // number.
    EXPECT_EQ(VersionText(static_cast<int>(0xFF0A0B0C)), L"V255.10.11.12");
}

TEST(LoginTextsTest, ForcedOfflineReasons) {
    EXPECT_STREQ(ForcedOfflineKey(L"0"), "user_deleted");
    EXPECT_STREQ(ForcedOfflineKey(L"1"), "user_modified");
    EXPECT_STREQ(ForcedOfflineKey(L"2"), "group_deleted");
    EXPECT_STREQ(ForcedOfflineKey(L"3"), "group_modified");
    // Text that does not start with a number counts as 0, hence the same key as "0".
    EXPECT_STREQ(ForcedOfflineKey(L"user has been deleted"), "user_deleted");
    // A number outside 0 to 3 gives an empty string, not null; EXPECT_STREQ would tell the two
    // apart.
    EXPECT_STREQ(ForcedOfflineKey(L"7"), "");
}

TEST(EventRecordsTest, AlarmRecordFromSubmitAlarm) {
    // Longer than the record's name field, to show that the text is cut and still terminated.
    const std::string name70(70, 'n');
    ParsedMessage message(CmsText("SubmitAlarm", {{"alarmId", "A1"},
                                                  {"puId", "PU"},
                                                  {"guId", "GU"},
                                                  {"puName", name70},
                                                  {"guName", "Gate"},
                                                  {"alarmType", "8"},
                                                  {"actionType", "0"},
                                                  {"alarmTime", "2026-12-14 10:00:00"}}));
    AlarmRecord record;
    // Fills the record with a non-zero pattern first, so any byte the reader leaves unset shows up
    // in the checks on the unused field below.
    std::memset(&record, 0x55, sizeof record);
    ASSERT_TRUE(ReadAlarmRecord(message.Message(), record));
    EXPECT_STREQ(record.alarmId, "A1");
    // 63 of the 70 characters are kept, and index 63 holds the terminator.
    EXPECT_EQ(std::string(record.puName), std::string(63, 'n'));
    EXPECT_EQ(record.puName[63], '\0');
    EXPECT_STREQ(record.guName, "Gate");
    EXPECT_EQ(record.alarmType, 8);
    EXPECT_EQ(record.state, 0);
    EXPECT_STREQ(record.alarmTime, "2026-12-14 10:00:00");
    EXPECT_STREQ(record.data, "");
    // The message has no "data" element. A zero this far into the field shows that the field was
    // cleared, not just its first byte.
    EXPECT_EQ(record.data[127], '\0');
}

// Two messages that must not become records: the first lacks puName, the second is complete but
// has actionType 1 where the accepted alarm above has 0.
TEST(EventRecordsTest, AlarmsThatAreDropped) {
    ParsedMessage withoutName(CmsText("SubmitAlarm", {{"alarmId", "A"},
                                                      {"puId", "P"},
                                                      {"guId", "G"},
                                                      {"guName", "g"},
                                                      {"alarmType", "1"},
                                                      {"actionType", "0"},
                                                      {"alarmTime", "t"}}));
    AlarmRecord record;
    EXPECT_FALSE(ReadAlarmRecord(withoutName.Message(), record));
    ParsedMessage ended(CmsText("SubmitAlarm", {{"alarmId", "A"},
                                                {"puId", "P"},
                                                {"guId", "G"},
                                                {"puName", "p"},
                                                {"guName", "g"},
                                                {"alarmType", "1"},
                                                {"actionType", "1"},
                                                {"alarmTime", "t"},
                                                {"data", "d"}}));
    EXPECT_FALSE(ReadAlarmRecord(ended.Message(), record));
}

TEST(EventRecordsTest, OnlineAndDomainRecords) {
    ParsedMessage online(CmsText("ChangePuOnlineState", {{"puid", std::string(30, 'p')}, {"puState", "1"}}));
    PuOnlineState state;
    ReadPuOnlineState(online.Message(), state);
    // 30 characters go in and 23 come out, the same cutting as for alarm names but with a shorter
    // field.
    EXPECT_EQ(std::string(state.puid), std::string(23, 'p'));
    // A missing domainId leaves an empty string and does not stop the other fields from being
    // read.
    EXPECT_STREQ(state.domainId, "");
    EXPECT_EQ(state.puState, 1);

    ParsedMessage child(CmsText("ChangeChildOnlineState", {{"domainId", "D7"}, {"childState", "0"}}));
    ChildDomainState domain;
    ASSERT_TRUE(ReadChildDomainState(child.Message(), domain));
    EXPECT_EQ(domain.kind, 35);
    // The message carries one id, and the record holds it in both fields.
    EXPECT_STREQ(domain.nodeId, "D7");
    EXPECT_STREQ(domain.domainId, "D7");
    EXPECT_EQ(domain.childState, 0);
    for (char c : domain.reserved) EXPECT_EQ(c, 0);
    // The domain alone is not enough: without childState the reader returns false rather than
    // assume a state.
    ParsedMessage noState(CmsText("ChangeChildOnlineState", {{"domainId", "D7"}}));
    EXPECT_FALSE(ReadChildDomainState(noState.Message(), domain));
}

TEST(ResourceFiguresTest, ProcessorLoadFromTwoSamples) {
    CpuSample first, second;
    // Total is 100 + 0 + 100 + 700 + 100 = 1000 and idle is 700 + 100 = 800, since waiting for I/O
    // counts as idle. The "cpu0" line must not be added.
    ASSERT_TRUE(ParseProcStat("cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 1 1 1 1\n", first));
    EXPECT_EQ(first.total, 1000u);
    EXPECT_EQ(first.idle, 800u);
    ASSERT_TRUE(ParseProcStat("cpu  400 0 100 1000 100 0 0 0 0 0\n", second));
    int percent = -1;
    ASSERT_TRUE(CpuLoadBetween(first, second, percent));
    // Between the samples total grows by 600 and idle by 300, so half the time was busy.
    EXPECT_EQ(percent, 50);
    // The same sample twice means that no time passed, and there is no load to work out.
    EXPECT_FALSE(CpuLoadBetween(second, second, percent));
    EXPECT_FALSE(ParseProcStat("intr 1 2 3\n", first));
}

TEST(ResourceFiguresTest, MemoryAgreesWithProcArithmetic) {
    uint64_t total = 0, used = 0;
    // 3584000 / 1024 = 3500 and 512000 / 1024 = 500, which leaves 3000 in use. MemFree is set to 1
    // kB so that using it by mistake would give a different result.
    ASSERT_TRUE(ParseMemInfo("MemTotal:  3584000 kB\nMemFree: 1 kB\nMemAvailable:  512000 kB\n", total, used));
    EXPECT_EQ(total, 3500u);
    EXPECT_EQ(used, 3000u);
    EXPECT_FALSE(ParseMemInfo("MemTotal: 1 kB\n", total, used));

    // The machine's own figures, worked out here from the file directly.
    unsigned long long totalKiB = 0, availableKiB = 0;
    FILE* file = std::fopen("/proc/meminfo", "r");
    ASSERT_NE(file, nullptr);
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        // sscanf leaves its variable alone when the line starts with another name, so both
        // patterns can be tried on every line.
        std::sscanf(line, "MemTotal: %llu kB", &totalKiB);
        std::sscanf(line, "MemAvailable: %llu kB", &availableKiB);
    }
    std::fclose(file);
    ASSERT_TRUE(ReadMemoryFigures(total, used));
    EXPECT_EQ(total, totalKiB / 1024);
    // Available memory moves between the two reads; a few MiB of slack.
    EXPECT_NEAR(static_cast<double>(used), static_cast<double>(totalKiB / 1024 - availableKiB / 1024), 64.0);
}

TEST(ResourceFiguresTest, WarningThresholds) {
    // The first row is just under both limits. The next ones cross 80 by load alone and by memory
    // alone; 3000 of 3500 is 85 %. The last has a total of 0, which must neither divide nor warn.
    const struct {
        int cpu;
        uint64_t used, total;
        bool warning;
    } cases[] = {
        {79, 790, 1000, false}, {80, 100, 1000, true}, {5, 800, 1000, true}, {5, 3000, 3500, true}, {0, 0, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsResourceWarning(c.cpu, c.used, c.total), c.warning) << c.cpu << " " << c.used << "/" << c.total;
    }
    // One condition fails in each of the first three calls: no total, a load above 100, more in
    // use than there is. The fourth sits on the limits 0 and 100 %, which are allowed.
    EXPECT_FALSE(FiguresUsable(50, 10, 0));
    EXPECT_FALSE(FiguresUsable(101, 10, 100));
    EXPECT_FALSE(FiguresUsable(50, 101, 100));
    EXPECT_TRUE(FiguresUsable(0, 100, 100));
    EXPECT_EQ(FormatSysInfo(L"CPU: %d%%  Memory: %d MB / %d MB", 7, 3000, 3500), L"CPU: 7%  Memory: 3000 MB / 3500 MB");
}

namespace {

// Drives a CResourceMonitor by hand: a test sets the plain fields, calls Pass and looks at what
// was recorded. The callbacks hold this, so a probe must stay where it was built. The monitor is
// declared last and therefore destroyed first, while the fields its callbacks use still exist.
struct MonitorProbe {
    SimulatedClock clock{1000};
    uint32_t idle = 0;
    int cpu = 5;
    uint64_t total = 1000, used = 100;
    bool locked = false;
    int locks = 0;
    std::vector<std::pair<std::wstring, bool>> shown;  // text, look changed
    std::unique_ptr<CResourceMonitor> monitor;

    MonitorProbe() {
        CResourceMonitor::Sources sources;
        sources.idleMs = [this](uint32_t& ms) {
            ms = idle;
            return true;
        };
        sources.cpuPercent = [this](int& percent) {
            percent = cpu;
            return true;
        };
        sources.memory = [this](uint64_t& t, uint64_t& u) {
            t = total;
            u = used;
            return true;
        };
        CResourceMonitor::Actions actions;
        actions.isLocked = [this] { return locked; };
        actions.lock = [this] {
            ++locks;
            // Locking shows in isLocked from then on, as a real lock would, so later passes see a
            // locked client.
            locked = true;
        };
        // The third argument of the display call is not recorded; tests see only the text and
        // whether the look changed.
        actions.display = [this](const std::wstring& text, bool changed, bool) { shown.emplace_back(text, changed); };
        monitor = std::make_unique<CResourceMonitor>(clock, std::move(sources), std::move(actions), L"%d %d %d");
    }
};

}  // namespace

TEST(ResourceMonitorTest, IdleLockFiresOncePerIdlePeriod) {
    MonitorProbe probe;
    // Lock enabled, after 2 minutes: 119999 ms of idle time is one short, and 120000 ms locks.
    probe.monitor->SetIdleLock(1, 2);
    probe.idle = 119999;
    probe.monitor->Pass();
    EXPECT_EQ(probe.locks, 0);
    probe.idle = 120000;
    probe.monitor->Pass();
    // The idle time is still over the limit, but the client is locked now and must not be locked
    // again.
    probe.monitor->Pass();
    EXPECT_EQ(probe.locks, 1);

    MonitorProbe disabled;
    // The first argument 0 turns the lock off, so even a day of idle time has no effect.
    disabled.monitor->SetIdleLock(0, 1);
    disabled.idle = 24 * 3600 * 1000u;
    disabled.monitor->Pass();
    EXPECT_EQ(disabled.locks, 0);
}

TEST(ResourceMonitorTest, DisplayPacingAndWarningLook) {
    MonitorProbe probe;
    // The first pass shows its figures at once, without waiting for the 500 ms interval.
    probe.monitor->Pass();
    ASSERT_EQ(probe.shown.size(), 1u);
    EXPECT_EQ(probe.shown[0].first, L"5 100 1000");
    EXPECT_FALSE(probe.shown[0].second);
    probe.clock.Advance(499);
    probe.monitor->Pass();
    EXPECT_EQ(probe.shown.size(), 1u);  // less than 500 ms since the last update

    probe.clock.Advance(1);
    // 850 of 1000 is 85 %, enough for the warning look although the load stays at 5.
    probe.used = 850;
    probe.monitor->Pass();
    ASSERT_EQ(probe.shown.size(), 2u);
    EXPECT_TRUE(probe.shown[1].second);  // turned to the warning look
    probe.clock.Advance(500);
    probe.monitor->Pass();
    ASSERT_EQ(probe.shown.size(), 3u);
    EXPECT_FALSE(probe.shown[2].second);  // still warning: the picture is not reloaded
    EXPECT_TRUE(probe.monitor->WarningShown());

    // The interval is over before each of the last two passes, so only the unusable figures can be
    // what holds the display back.
    probe.clock.Advance(500);
    probe.total = 0;  // a total of 0 skips the pass
    probe.monitor->Pass();
    probe.total = 1000;
    probe.cpu = 101;  // so does a load out of range
    probe.clock.Advance(500);
    probe.monitor->Pass();
    EXPECT_EQ(probe.shown.size(), 3u);
}

TEST(ResourceMonitorTest, StopsPromptly) {
    // Between measurements the thread waits 10 ms at a time for the stop
    // request: Stop returns well within the second a measurement may take.
    SimulatedClock clock{1000};
    // Counted on the monitor's thread and read on this one, hence atomic. It is declared before
    // the monitor, so it outlives the callback that refers to it.
    std::atomic<int> passes{0};
    CResourceMonitor::Sources sources;
    // Only the idle source is set. The load and memory sources and all actions stay empty, and the
    // thread has to make its passes without them.
    sources.idleMs = [&](uint32_t& ms) {
        ms = 0;
        ++passes;
        return true;
    };
    CResourceMonitor monitor(clock, std::move(sources), {}, L"%d %d %d");
    monitor.Start();
    // Polls with a bound of 5000 short sleeps, so a thread that never runs fails the test instead
    // of hanging it.
    for (int i = 0; i < 5000 && passes.load() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(passes.load(), 3) << "the monitor thread made no passes";

    // Measured on the real clock, as the test never advances the simulated one.
    const auto before = std::chrono::steady_clock::now();
    monitor.Stop();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 1000);
    // Taken after Stop has returned: from here on the count must not move.
    const int atStop = passes.load();
    monitor.Stop();  // a second stop is harmless
    EXPECT_EQ(passes.load(), atStop) << "passes after the stop";
}

TEST(FrameGeometryTest, HitTestAndButtons) {
    FrameMetrics m;
    m.titleMidHeight = 26;
    m.titleRightWidth = 4;
    m.closeWidth = 22;
    m.closeHeight = 20;
    m.maxWidth = 22;
    m.minWidth = 22;
    m.leftBorderWidth = 4;
    m.rightBorderWidth = 4;
    m.bottomBorderHeight = 4;
    const int W = 1000, H = 700;
    // With borders of 4 in a 1000 by 700 frame, (4, 4) is the first client pixel, row 696 the
    // first of the bottom border and column 996 the first of the right one. Where two borders
    // meet, the corner wins over the edge.
    const struct {
        int x, y, hit;
    } cases[] = {
        {500, 300, HTCLIENT},      {4, 4, HTCLIENT}, {0, 699, HTBOTTOMLEFT}, {2, 2, HTTOPLEFT},    {998, 1, HTTOPRIGHT},
        {998, 695, HTBOTTOMRIGHT}, {1, 300, HTLEFT}, {500, 1, HTTOP},        {500, 696, HTBOTTOM}, {997, 300, HTRIGHT},
    };
    for (const auto& c : cases) EXPECT_EQ(FrameHitTest(m, W, H, c.x, c.y), c.hit) << c.x << "," << c.y;

    const RECT close = CloseButtonRect(m, W);
    // 4 for the right title piece and 10 more put the right edge at 986 and, 22 wide, the left
    // edge at 964.
    EXPECT_EQ(close.right, W - 4 - 10);
    EXPECT_EQ(close.left, close.right - 22);
    EXPECT_EQ(close.top, 3);
    EXPECT_EQ(CaptionButtonAt(m, W, close.left, 3), CaptionButton::Close);
    // The buttons touch, each 22 wide, going left from 964: maximise covers 942 to 963, minimise
    // 920 to 941, and 919 is beyond both.
    EXPECT_EQ(CaptionButtonAt(m, W, close.left - 1, 3), CaptionButton::MaxRestore);
    EXPECT_EQ(CaptionButtonAt(m, W, close.left - 23, 3), CaptionButton::Minimise);
    EXPECT_EQ(CaptionButtonAt(m, W, close.left - 45, 3), CaptionButton::None);
    const RECT caption = CaptionTextRect(m, W);
    EXPECT_EQ(caption.left, 4);
    // The caption text gets the left half of the room between the borders: 4 + 992 / 2 = 500.
    EXPECT_EQ(caption.right, 4 + (1000 - 4 - 4) / 2);
    EXPECT_EQ(caption.bottom, 26);

    EXPECT_EQ(MinimumFrameSize(1920, 1080).cx, 850);
    EXPECT_EQ(MinimumFrameSize(1920, 1080).cy, 570);
    // A screen smaller than 850 by 570 lowers the minimum to its own size, so the frame can still
    // fit.
    EXPECT_EQ(MinimumFrameSize(800, 500).cx, 800);
    EXPECT_EQ(MinimumFrameSize(800, 500).cy, 500);
}

TEST(TableCatalogTest, RightsModuleBitsAndServerType) {
    // Pairs of rows change one condition at a time: the server type for the device status, the
    // module bit for the alarm list. "16;" must not count as right 6, nor "11;" as right 1, so
    // rights are compared as whole numbers and not as text within the list.
    const struct {
        int id;
        const char* rights;
        int modules;
        int cmsType;
        bool allowed;
    } cases[] = {
        {kTableLiveVideo, "", 0, 0, true},       {kTableAlarmTicker, "", 0, 0, true},
        {kTableCustomer, "", 0, 0, true},        {kTableRecordedVideo, "", 0, 0, false},
        {kTableRecordedVideo, "2;", 0, 0, true}, {kTableDeviceStatus, "8;", 0, 0, true},
        {kTableDeviceStatus, "8;", 0, 1, false}, {kTableAlarmList, "7;", 0x08, 0, true},
        {kTableAlarmList, "7;", 0x10, 0, false}, {kTableEMap, "6;", 0x10, 0, true},
        {kTableEMap, "16;", 0x10, 0, false},     {kTableTvWall, "1;", 0x20, 0, true},
        {kTableTvWall, "11;", 0x20, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TableAllowed(c.id, c.rights, c.modules, c.cmsType), c.allowed) << c.id << " " << c.rights;
    }
    EXPECT_EQ(TableLibraryFile("ZevoRTVideo"), "ZevoRTVideo.so");
    EXPECT_EQ(TableLibraryFile("Custom.so"), "Custom.so");
}
