// Files written through a temporary name: the content arrives whole, an old
// file is replaced, and a failed write leaves nothing behind.
#include <gtest/gtest.h>

#include <dirent.h>

#include "TestMedia.h"
#include "vendor/playcore/ReplaceFile.h"

namespace {

// Lists the folder's entries in the order readdir gives them, unsorted. Names that begin with a
// dot, "." and ".." among them, are left out, and a folder that cannot be opened gives an empty
// list.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (!dir) return names;
    while (dirent* entry = readdir(dir.get()))
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    return names;
}

TEST(ReplaceFile, WritesWholeFilesAndLeavesNoTemporaryBehind) {
    TempFolder folder("replacefile");
    std::string path = folder.File("picture.jpg");
    Bytes first(100000, 0x11);
    Bytes second = {1, 2, 3};
    ASSERT_TRUE(ReplaceFileWith(path, first.data(), first.size()));
    EXPECT_EQ(ReadFileBytes(path), first);
    // The second content is 3 bytes against the 100000 before, so any tail of the old file that
    // stayed in place would show in the comparison.
    ASSERT_TRUE(ReplaceFileWith(path, second.data(), second.size()));
    EXPECT_EQ(ReadFileBytes(path), second);
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"picture.jpg"});
    EXPECT_FALSE(ReplaceFileWith(folder.File("missing/picture.jpg"), second.data(), second.size()));
    EXPECT_FALSE(ReplaceFileWith("", second.data(), second.size()));
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"picture.jpg"});
}

}  // namespace
