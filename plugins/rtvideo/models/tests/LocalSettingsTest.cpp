// The local settings pages' rules without widgets: what each page reads,
// what its apply writes, and what it hands to the live view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "plugins/rtvideo/models/AlarmSettingsModel.h"
#include "plugins/rtvideo/models/AutostartEntry.h"
#include "plugins/rtvideo/models/FileSettingsModel.h"
#include "plugins/rtvideo/models/PlaySettingsModel.h"
#include "plugins/rtvideo/models/RealtimeSettings.h"
#include "plugins/rtvideo/models/VersionText.h"
#include "plugins/rtvideo/models/tests/SettingsTestSupport.h"

// The rows run against one settings file, so a row's expected keys include what earlier rows left
// behind. Applying writes the limit under the key of the chosen cut mode and leaves the other
// mode's key alone, which is why rec_filetime reads "(none)" until the first time row.
TEST(FileSettingsTest, DefaultsAndApplyTable) {
    RecordingSettingsOwner owner("file_settings_test.xml");
    const FileSettings shown = LoadFileSettings(owner.config);
    EXPECT_EQ(shown.cutMode, kCutBySize);
    EXPECT_EQ(shown.limit, "128");
    EXPECT_EQ(shown.fileFormat, 1) << "AVI without a key";
    EXPECT_EQ(shown.photoFormat, 0) << "BMP without a key";

    struct Case {
        int cutMode;
        const char* limit;
        const char* sizeKey;  // rec_filesize after apply
        const char* timeKey;  // rec_filetime after apply
    };
    // Row order matters. An empty or "0" size limit is stored as the default 128, then "999"
    // replaces it. The two time rows keep that 999 while rec_filetime goes from the default 60 to
    // 45. Reordering the rows would change the expected values of the untouched key.
    const Case cases[] = {
        {kCutBySize, "0", "128", "(none)"}, {kCutBySize, "", "128", "(none)"}, {kCutBySize, "999", "999", "(none)"},
        {kCutByTime, "0", "999", "60"},     {kCutByTime, "45", "999", "45"},
    };
    for (const Case& c : cases) {
        FileSettings chosen;
        chosen.recordFolder = "/srv/video/录像";
        chosen.photoFolder = "/srv/photo";
        chosen.cutMode = c.cutMode;
        chosen.limit = c.limit;
        chosen.fileFormat = 0;
        chosen.photoFormat = 1;
        ApplyFileSettings(owner.config, chosen);
        // The cut mode is stored as the decimal text of its constant.
        EXPECT_EQ(owner.Value("rec_stoptype"), std::to_string(c.cutMode));
        EXPECT_EQ(owner.Value("rec_filesize"), c.sizeKey) << c.limit;
        EXPECT_EQ(owner.Value("rec_filetime"), c.timeKey) << c.limit;
    }
    // These four values are the same in each row, so one check after the loop is enough. The
    // recording folder has non-ASCII characters to show that a UTF-8 path comes back unchanged.
    EXPECT_EQ(owner.Value("rec_path"), "/srv/video/录像");
    EXPECT_EQ(owner.Value("photo_path"), "/srv/photo");
    EXPECT_EQ(owner.Value("rec_fileformat"), "0");
    EXPECT_EQ(owner.Value("photo_format"), "1");
    // Switching the cut mode shows that mode's stored limit and length.
    EXPECT_EQ(StoredLimitText(owner.config, kCutBySize), "999");
    EXPECT_EQ(StoredLimitText(owner.config, kCutByTime), "45");
    // The edit lengths bound what can be typed: three characters leave room for "999" as a size,
    // two for at most "99" as a time.
    EXPECT_EQ(LimitEditLength(kCutBySize), 3);
    EXPECT_EQ(LimitEditLength(kCutByTime), 2);
}

// Loading and applying must both keep the auto_run key in step with the autostart entry on disk.
// The entry decides when they disagree on load, and applying changes the two together.
TEST(PlaySettingsTest, ApplyTableAndTheAutostartEntry) {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char home[] = "/tmp/zevo-play-XXXXXX";
    ASSERT_NE(::mkdtemp(home), nullptr);
    // The autostart subfolder does not exist yet. The first row expects the entry to be present
    // after applying, so writing it has to create the missing folder as well.
    const AutostartEntry autostart(std::string(home) + "/autostart/zevo-client.desktop", "/opt/zevo/ZevoClient");
    RecordingSettingsOwner owner("play_settings_test.xml");
    // auto_run says 1 while no entry exists: the page shows it clear and mends the key.
    WriteRealtimeInt(owner.config, "auto_run", 1);
    // Loading has a side effect here: besides filling the result it rewrites auto_run in the
    // settings. The remaining checks are the defaults for keys that the fresh file does not hold.
    PlayConfigSettings shown = LoadPlaySettings(owner.config, autostart);
    EXPECT_FALSE(shown.autoRun);
    EXPECT_EQ(owner.Value("auto_run"), "0");
    EXPECT_TRUE(shown.autoPlay);
    EXPECT_TRUE(shown.idleLock);
    EXPECT_EQ(shown.idleMinutes, "5");
    EXPECT_EQ(shown.audioFilter, 1);

    struct Case {
        const char* minutes;
        bool autoRun;
        int storedMinutes;
    };
    // Empty and "0" minutes are both raised to 1, while 12 and 99 pass unchanged. autoRun
    // alternates so that the entry is created, removed, created again and removed again, which
    // covers both directions on the same path.
    const Case cases[] = {{"", true, 1}, {"0", false, 1}, {"12", true, 12}, {"99", false, 99}};
    for (const Case& c : cases) {
        PlayConfigSettings chosen;
        chosen.transport = 1;
        chosen.codecLevel = 8;
        chosen.audioFilter = 0;
        chosen.autoRun = c.autoRun;
        chosen.autoLogin = true;
        chosen.autoPlay = false;
        chosen.interceptShow = true;
        chosen.idleLock = false;
        chosen.idleMinutes = c.minutes;
        ApplyPlaySettings(owner, autostart, chosen);
        // The live view gets the enable flag first and the minutes second. The minutes are handed
        // over even with the lock switched off, so "12" arrives as {0, 12}.
        EXPECT_EQ(owner.idleLock, (std::vector<int>{0, c.storedMinutes})) << c.minutes;
        EXPECT_EQ(owner.Value("auto_run"), c.autoRun ? "1" : "0");
        EXPECT_EQ(autostart.IsPresent(), c.autoRun) << c.minutes;
    }
    // The order is audio filter, transport, stream level, as the recording owner stores them, so
    // the chosen 0, 1 and 8 appear in that sequence.
    EXPECT_EQ(owner.streamDefaults, (std::vector<int>{0, 1, 8}));
    EXPECT_EQ(owner.intercept, 1);
    EXPECT_EQ(owner.Value("stream_protocol"), "1");
    EXPECT_EQ(owner.Value("codec_level"), "8");
    EXPECT_EQ(owner.Value("audio_filter"), "0");
    EXPECT_EQ(owner.Value("auto_login"), "1");
    EXPECT_EQ(owner.Value("auto_play"), "0");
    std::system((std::string("rm -rf ") + home).c_str());
}

// Applying compares the chosen values with the stored ones and skips both the settings and the
// live view when they match. The return value tells whether anything was written.
TEST(AlarmSettingsTest, DefaultsApplyTableAndNoWriteWithoutChange) {
    RecordingSettingsOwner owner("alarm_settings_test.xml");
    // The folder ends in a slash because the sound path is the folder followed by the number and
    // ".wav", so number 3 gives "/opt/zevo/tav/sound/3.wav".
    const std::string folder = "/opt/zevo/tav/sound/";
    AlarmSettings stored = LoadAlarmSettings(owner.config);
    EXPECT_TRUE(stored.sound);
    EXPECT_EQ(stored.soundNumber, 1);
    EXPECT_TRUE(stored.flicker);
    EXPECT_FALSE(stored.maximise);

    struct Case {
        bool sound;
        int number;
        bool flicker;
        bool maximise;
        bool written;
        const char* wavNum;
        const char* path;
    };
    // The rows build on each other. The first moves the number from the default 1 to 3, and the
    // identical second row counts as unchanged only because the first row's values have become the
    // baseline. In the last row number 0 is stored as "1" with an empty path.
    const Case cases[] = {
        {true, 3, true, false, true, "3", "/opt/zevo/tav/sound/3.wav"},
        {true, 3, true, false, false, "3", "/opt/zevo/tav/sound/3.wav"},  // nothing changed
        {false, 3, true, false, true, "3", "/opt/zevo/tav/sound/3.wav"},  // the sound stays chosen
        {false, 0, false, true, true, "1", ""},                           // no sound button checked
    };
    for (const Case& c : cases) {
        AlarmSettings chosen;
        chosen.sound = c.sound;
        chosen.soundNumber = c.number;
        chosen.flicker = c.flicker;
        chosen.maximise = c.maximise;
        // The owner's counter runs on across rows, so each row compares with its own starting
        // value and expects a rise of one or none.
        const int before = owner.alarmReactions;
        EXPECT_EQ(ApplyAlarmSettings(owner, folder, stored, chosen), c.written) << c.number;
        EXPECT_EQ(owner.alarmReactions, before + (c.written ? 1 : 0));
        EXPECT_EQ(owner.Value("alarm_soundEnable"), c.sound ? "1" : "0");
        EXPECT_EQ(owner.Value("alarm_wavNum"), c.wavNum);
        EXPECT_EQ(owner.Value("alarm_wavFile"), c.path);
        EXPECT_EQ(owner.Value("alarm_borderFlicker"), c.flicker ? "1" : "0");
        EXPECT_EQ(owner.Value("alarm_borderMax"), c.maximise ? "1" : "0");
    }
    // The last row chose 0, yet loading gives 1, because 1 is what was stored for it.
    EXPECT_EQ(LoadAlarmSettings(owner.config).soundNumber, 1);
}

TEST(VersionTextTest, FourBytesMostSignificantFirst) {
    struct Case {
        unsigned long long number;
        const char* text;
    };
    const Case cases[] = {
        {0, "V0.0.0.0"}, {16909060, "V1.2.3.4"}, {33619971, "V2.1.0.3"}, {4294967295u, "V255.255.255.255"}};
    for (const Case& c : cases) EXPECT_EQ(VersionText(c.number), c.text);
    RecordingSettingsOwner owner("version_test.xml");
    EXPECT_EQ(CuLoginVersionText(owner.config, "version"), "V0.0.0.0") << "a missing value reads as 0";
    // The number is stored as decimal text in the culogin section, and the reader converts it
    // before splitting it into bytes.
    owner.config->SetValue("culogin", "cmsVersion", "33619971");
    EXPECT_EQ(CuLoginVersionText(owner.config, "cmsVersion"), "V2.1.0.3");
}
