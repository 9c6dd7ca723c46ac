/*
 * Checks the player's pure rules first: which adapter a path gets, which names a drop accepts, and
 * how played time turns into text, slider position and seek target. These need neither window nor
 * decoder, so they run as tables of input and expected result. The snapshot tests then work on
 * real files in a scratch folder, because the modes and the fallback folder they check exist only
 * on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "playctrl/loader/AdapterNames.h"
#include "player/PlayerRules.h"
#include "player/SnapshotFile.h"

// A vendor's mark counts anywhere in the file name and in either case, while a container type
// counts only as the extension: `mkv.txt` gets no adapter, but `x_HBN_y` does. With two marks, as
// in `a.hik.dah`, HIK wins over DAH.
TEST(PlayerRules, TheAdapterFollowsTheFileName) {
    const struct {
        const char* path;
        const char* adapter;
    } cases[] = {
        {"/rec/cam_hik_1.dat", "ZevoPlayCtrlHIK"},  // the mark in lower case
        {"/rec/a.HIK", "ZevoPlayCtrlHIK"},
        {"/rec/a.Dah", "ZevoPlayCtrlDAH"},
        {"/rec/x_HBN_y", "ZevoPlayCtrlHBN"},
        {"/rec/a.xmt", "ZevoPlayCtrlXMT"},
        {"/rec/a.hik.dah", "ZevoPlayCtrlHIK"},  // the marks in their order
        {"/rec/maker.mkv", "ZevoPlayCtrlHBN"},
        {"/rec/maker.AVI", "ZevoPlayCtrlHBN"},
        {"/rec/ffmpeg.mp4", "ZevoPlayCtrlHBN"},
        {"/rec/mkv.txt", ""},
        {"/rec/a.mov", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AdapterOfRecordingPath(c.path), c.adapter) << c.path;
}

// Stricter than the adapter choice: here the mark must be the extension, so `b_hik_.jpg` is
// refused although the mark is in its name.
TEST(PlayerRules, OnlyRecordingsAreTakenFromADrop) {
    for (const char* path : {"/a/b.Dah", "/a/b.hik", "/a/b.HBN", "/a/b.xmt", "/a/b.mkv", "/a/b.Avi", "/a/b.mp4"})
        EXPECT_TRUE(IsPlayableRecordingName(path)) << path;
    for (const char* path : {"/a/b.mp3", "/a/hik", ".dah.txt", "/a/b_hik_.jpg", ""})
        EXPECT_FALSE(IsPlayableRecordingName(path)) << path;
}

TEST(PlayerRules, TimeTextsSliderAndEnd) {
    // The position is a whole percentage, cut and not rounded, and held at 100: 65.7 of 125 s is
    // 52.56 % and gives 52, while 4.46 of 4 s gives 100. With a total of 0 it stays 0.
    const struct {
        double played, total;
        const wchar_t* text;
        int position;
        bool end;
    } cases[] = {
        {0, 0, L"0:00/-:--", 0, false},     {3.7, 0, L"0:03/-:--", 0, false},  // a length not known yet is no end
        {0.5, 125, L"0:00/2:05", 0, false}, {65.7, 125, L"1:05/2:05", 52, false},
        {3.95, 4, L"0:03/0:04", 98, true},  // less than 0.1 s left
        {4.46, 4, L"0:04/0:04", 100, true}, {600, 3599, L"10:00/59:59", 16, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayTimeText(c.played, c.total), c.text) << c.played << "/" << c.total;
        EXPECT_EQ(SliderPosition(c.played, c.total), c.position) << c.played << "/" << c.total;
        EXPECT_EQ(ReachedEnd(c.played, c.total), c.end) << c.played << "/" << c.total;
    }
}

// The reverse of the slider position: percent times length, so 50 of 4 s is 2000 ms. 150 counts as
// 100, and an unknown length seeks to 0.
TEST(PlayerRules, SeeksFollowTheSliderPosition) {
    EXPECT_EQ(SeekMilliseconds(50, 4), 2000);
    EXPECT_EQ(SeekMilliseconds(100, 3), 3000);
    EXPECT_EQ(SeekMilliseconds(150, 3), 3000);
    EXPECT_EQ(SeekMilliseconds(30, 0), 0);
}

TEST(PlayerRules, HandedOverPathsLoseQuotesLaterAndAreCutAt259Characters) {
    EXPECT_EQ(WithoutQuotes(L"\"/rec/a b.hik\""), L"/rec/a b.hik");
    EXPECT_EQ(HandedOverPath("\"/rec/a.hik\""), L"\"/rec/a.hik\"") << "quotes arrive as sent";
    std::string longPath = "/" + std::string(2000, 'a');
    // 2001 characters go in; the slash and 258 letters remain.
    EXPECT_EQ(HandedOverPath(longPath), std::wstring(L"/") + std::wstring(258, L'a'));
    // Characters, not bytes: 300 three-byte characters give 259 of them.
    std::string wide;
    for (int i = 0; i < 300; ++i) wide += "\xE5\xBD\x95";
    EXPECT_EQ(HandedOverPath(wide), std::wstring(259, L'\x5F55'));
}

namespace {

// A folder of the test's own under /tmp, removed with what it holds.
struct ScratchFolder {
    ScratchFolder() {
        // A writable array, since `mkdtemp` puts the real name in place of the X's. On failure
        // `path` stays empty, which the tests assert against before using it.
        char name[] = "/tmp/zevo-snapshot-test-XXXXXX";
        path = mkdtemp(name) ? std::string(name) + "/" : std::string();
    }
    ~ScratchFolder() {
        if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string path;
};

mode_t ModeOf(const std::string& path) {
    // A file that cannot be examined gives 0, which matches none of the modes expected below.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

}  // namespace

// The picture waits 0600; the copy the operator saves gets the usual mode of
// the user's new files (the umask), and a file replaced keeps its own.
TEST(SnapshotFile, TheSavedCopyGetsTheUsersUsualMode) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string waiting = MakeSnapshotFile(folder.path);
    ASSERT_FALSE(waiting.empty());
    EXPECT_EQ(ModeOf(waiting), 0600u);
    std::ofstream(waiting, std::ios::binary) << std::string(100000, 'j');
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        // The umask belongs to the whole process, so it is put back right after the copy. For mask
        // 022 the copy must have 0666 & ~022 = 0644.
        const mode_t before = umask(mask);
        const std::string saved = folder.path + "saved-" + std::to_string(mask) + ".jpg";
        EXPECT_TRUE(CopySnapshot(waiting, saved));
        umask(before);
        EXPECT_EQ(ModeOf(saved), 0666u & ~mask) << "umask " << mask;
        std::ifstream copy(saved, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), std::string(100000, 'j'));
    }
    const std::string kept = folder.path + "kept.jpg";
    std::ofstream(kept) << "old picture, a longer one";
    // `chmod` ignores the umask, so the mode is exactly 0640, which none of the masks above would
    // give.
    chmod(kept.c_str(), 0640);
    EXPECT_TRUE(CopySnapshot(waiting, kept));
    EXPECT_EQ(ModeOf(kept), 0640u);
    EXPECT_FALSE(CopySnapshot(folder.path + "missing.jpg", folder.path + "out.jpg"));
}

TEST(SnapshotFile, TheSaveDialogProposesAFileInThePicturesOrHomeFolder) {
    ScratchFolder home;
    ASSERT_FALSE(home.path.empty());
    const time_t noon = 1700049600;  // 15 Nov 2023 12:00 UTC
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(ProposedSnapshotPath(home.path + "Pictures", home.path, noon),
              home.path + "snapshot-20231115-120000.jpg");
    // The same call now chooses Pictures, only because the folder exists.
    ASSERT_EQ(mkdir((home.path + "Pictures").c_str(), 0700), 0);
    EXPECT_EQ(ProposedSnapshotPath(home.path + "Pictures", home.path, noon),
              home.path + "Pictures/snapshot-20231115-120000.jpg");
}
