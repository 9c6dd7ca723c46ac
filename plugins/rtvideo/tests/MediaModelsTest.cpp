// The plain logic behind the view's recordings, snapshots and channel
// information: settings, file names and their collisions, private folders,
// and the channel facts read from a window's texts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "plugins/kit/CMediaFileNamer.h"
#include "plugins/kit/MediaFolders.h"
#include "plugins/kit/MediaSettings.h"
#include "plugins/rtvideo/view/ChannelInfoFields.h"

// Checks the helpers for recordings, snapshots and channel information with plain values, without
// a view or a decoder. Settings come through a lookup function and file collisions through an
// existence check, so both can be fed from memory; the folder test alone works on the real disk,
// below a temporary folder it removes. The tests share no state and can run in any order.
TEST(MediaSettingsTest, LimitsFormatsAndDefaults) {
    // The stop type picks the key behind limit: type 0 reads rec_filesize and type 1 reads
    // rec_filetime. A missing value gives 128 for either type, but a stored "0" gives 128 for size
    // and 60 for time. Type 3 reads neither, so its size of "2" is ignored and 128 stays. Only
    // photo_format "1" means JPEG.
    struct Case {
        std::map<std::string, std::string> keys;
        int limitType, limit, format;
        bool jpeg;
    } cases[] = {
        {{}, 0, 128, 1, false},
        {{{"rec_stoptype", "0"}, {"rec_filesize", "0"}}, 0, 128, 1, false},
        {{{"rec_stoptype", "0"}, {"rec_filesize", "64"}, {"rec_fileformat", "0"}}, 0, 64, 0, false},
        {{{"rec_stoptype", "1"}, {"rec_filetime", "0"}}, 1, 60, 1, false},
        {{{"rec_stoptype", "1"}}, 1, 128, 1, false},
        {{{"rec_stoptype", "1"}, {"rec_filetime", "15"}, {"rec_filesize", "2"}}, 1, 15, 1, false},
        {{{"rec_stoptype", "3"}, {"rec_filesize", "2"}, {"rec_fileformat", "2"}}, 3, 128, 2, false},
        {{{"photo_format", "1"}}, 0, 128, 1, true},
        {{{"photo_format", "2"}}, 0, 128, 1, false},
    };
    for (const Case& c : cases) {
        // A missing key is answered with null, not an empty string. The pointers belong to the
        // strings in the case's map, which outlives the call.
        MediaSettings settings = ReadMediaSettings([&](const char* key) -> const char* {
            auto found = c.keys.find(key);
            return found == c.keys.end() ? nullptr : found->second.c_str();
        });
        // Puts the keys of the row into the failure message, as the rows have no names.
        std::string trace;
        for (const auto& [key, value] : c.keys) trace += key + "=" + value + " ";
        SCOPED_TRACE(trace);
        EXPECT_EQ(settings.limitType, c.limitType);
        EXPECT_EQ(settings.limit, c.limit);
        EXPECT_EQ(settings.format, c.format);
        EXPECT_EQ(settings.jpeg, c.jpeg);
    }
}

TEST(MediaFileNamerTest, NamesOfOneSecondNeverCollide) {
    std::set<std::string> onDisk{"/media/20260102030405_REC_07.avi"};
    CMediaFileNamer namer([&](const std::string& path) { return onDisk.count(path) != 0; });
    std::tm local{};
    // tm counts years from 1900 and months from 0, so 126 and 0 give the "202601" at the start of
    // the names.
    local.tm_year = 126;
    local.tm_mon = 0;
    local.tm_mday = 2;
    local.tm_hour = 3;
    local.tm_min = 4;
    local.tm_sec = 5;
    // The folder is given with a closing slash here and without one below; both must yield a
    // single slash and count as the same place.
    EXPECT_EQ(namer.Next("/media/", local, "IMG", 7, "jpg"), "/media/20260102030405_IMG_07.jpg");
    EXPECT_EQ(namer.Next("/media", local, "IMG", 7, "jpg"), "/media/20260102030405_IMG_07_1.jpg")
        << "the first file may not be written yet";
    EXPECT_EQ(namer.Next("/media", local, "IMG", 7, "bmp"), "/media/20260102030405_IMG_07_2.bmp")
        << "a JPEG snapshot passes through the BMP file of its stem";
    // Another window number is another stem, so counting starts afresh without a suffix. The next
    // second does the same further down.
    EXPECT_EQ(namer.Next("/media", local, "IMG", 8, "bmp"), "/media/20260102030405_IMG_08.bmp");
    EXPECT_EQ(namer.Next("/media", local, "REC", 7, ""), "/media/20260102030405_REC_07_1")
        << "a recording onto a name the adapter would extend to an existing file";
    local.tm_sec = 6;
    EXPECT_EQ(namer.Next("/media", local, "IMG", 7, "jpg"), "/media/20260102030406_IMG_07.jpg");
}

TEST(MediaFoldersTest, MissingFoldersAreMadePrivate) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/zevo-media-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string nested = root + "/a/b/record";
    EXPECT_TRUE(EnsurePrivateFolder(nested));
    // Checks the levels in between as well, because a private last folder below an open one would
    // not be enough.
    for (const std::string& folder : {root + "/a", root + "/a/b", nested}) {
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
        // The mask drops the file type bits and leaves the permissions: the owner may do
        // everything, others nothing.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_TRUE(EnsurePrivateFolder(nested)) << "an existing folder is fine";
    const std::string file = root + "/file";
    FILE* made = fopen(file.c_str(), "w");
    ASSERT_NE(made, nullptr);
    fclose(made);
    // A plain file stands where a folder is needed, so creation must report failure. An empty path
    // is refused as well.
    EXPECT_FALSE(EnsurePrivateFolder(file + "/below"));
    EXPECT_FALSE(EnsurePrivateFolder(""));
    std::filesystem::remove_all(root);
}

TEST(ChannelInfoFieldsTest, FactsFromTheWindowsTexts) {
    ChannelInfoFields fields;
    const std::string channelId = "0123456789ABCDEF-AV-8-03";
    // Both paths are read from the end: the last part is the channel, the one before it the
    // device, and what remains is the area. "North\Gate\Camera box\Entrance" thus gives the area
    // "North\Gate".
    ASSERT_TRUE(BuildChannelInfoFields(channelId, "area1\\area2\\dev-id\\" + channelId,
                                       "North\\Gate\\Camera box\\Entrance", fields));
    EXPECT_EQ(fields.channelName, "Entrance");
    EXPECT_EQ(fields.channelId, channelId);
    EXPECT_EQ(fields.streamLevelKey, "stream_adaptive");
    EXPECT_EQ(fields.deviceName, "Camera box");
    EXPECT_EQ(fields.deviceId, "dev-id");
    EXPECT_EQ(fields.areaPath, "North\\Gate");

    ASSERT_TRUE(BuildChannelInfoFields(channelId, "a\\d\\c", "A\\D\\C", fields));
    EXPECT_EQ(fields.areaPath, "A");

    ChannelInfoFields untouched;
    // Two parts in one path and three in the other can't be paired. The call fails and leaves the
    // result as it was.
    EXPECT_FALSE(BuildChannelInfoFields(channelId, "d\\c", "A\\D\\C", untouched));
    EXPECT_EQ(untouched.channelName, "");

    // The level is the digit after "-AV-". An unlisted digit, such as 5, and an id too short to
    // hold one give an empty key.
    const std::pair<const char*, const char*> levels[] = {{"0123456789ABCDEF-AV-0-01", "stream_main"},
                                                          {"0123456789ABCDEF-AV-1-01", "stream_subfirst"},
                                                          {"0123456789ABCDEF-AV-2-01", "stream_subsecond"},
                                                          {"0123456789ABCDEF-AV-3-01", "stream_subthird"},
                                                          {"0123456789ABCDEF-AV-5-01", ""},
                                                          {"short", ""}};
    for (const auto& [id, key] : levels) EXPECT_EQ(StreamLevelKey(id), key) << id;
}
