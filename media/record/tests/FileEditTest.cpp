// The playback cache pair on a temporary folder: append, seek by time and by
// offset, scans to the next key frame, the interval estimate, the names and
// the reuse rule.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "TestMedia.h"
#include "record/CFileEdit.h"
#include "record/RecordCache.h"

namespace {

constexpr uint64_t kT = 1000000000ull;  // µs

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Reads the index as it lies on disk, entry after entry in the struct's own memory layout. Bytes
// that do not fill a whole entry are dropped by the division.
std::vector<CacheIndexEntry> Entries(const std::string& cuePath) {
    Bytes bytes = ReadFileBytes(cuePath);
    std::vector<CacheIndexEntry> entries(bytes.size() / sizeof(CacheIndexEntry));
    if (!entries.empty()) std::memcpy(entries.data(), bytes.data(), entries.size() * sizeof(CacheIndexEntry));
    return entries;
}

}  // namespace

class FileEditTest : public ::testing::Test {
protected:
    // Stream header, key 7, 8, audio, 9, key 10 (120 ms after 7), end entry.
    void WriteCache(CFileEdit& writer) {
        // The name must be set before either file is opened.
        writer.SetFileName(m_base);
        ASSERT_EQ(writer.OpenBufFile(CFileEdit::CREATE_NEW), 1);
        ASSERT_EQ(writer.OpenCueFile(CFileEdit::CREATE_NEW), 1);
        const uint8_t header[] = {'H', 'H'};
        const uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        // The arguments are data, size, type, time and frame number. Type 1 is a key frame, 2
        // another picture, 4 sound, 15 the end entry.
        EXPECT_EQ(writer.AppendFrame(header, 2, 0, 0, 0), 1);
        EXPECT_EQ(writer.AppendFrame(data, 3, 1, kT, 7), 1);
        EXPECT_EQ(writer.AppendFrame(data, 4, 2, kT + 40000, 8), 1);
        EXPECT_EQ(writer.AppendFrame(data, 1, 4, kT + 50000, 0), 1);
        EXPECT_EQ(writer.AppendFrame(data, 5, 2, kT + 80000, 9), 1);
        EXPECT_EQ(writer.AppendFrame(data, 6, 1, kT + 120000, 10), 1);
        EXPECT_EQ(writer.AppendFrame(nullptr, 0, 15, m_endTime, 0), 1) << "the end entry has no data";
        // Size 0 is refused for a type other than the end entry and leaves no index entry, so the
        // cache stays at seven.
        EXPECT_EQ(writer.AppendFrame(data, 0, 2, kT, 11), 0) << "nothing to write";
    }

    TempFolder m_folder{"cache"};
    std::string m_base = m_folder.File("20150101000000-1-CH-0-P");
    // In seconds, unlike the frame times in microseconds; CheckCacheReuse compares it with the end
    // entry's time.
    uint64_t m_endTime = 1420070400;
};

TEST_F(FileEditTest, AppendWritesDataAndIndex) {
    CFileEdit writer;
    WriteCache(writer);
    // Payloads lie back to back without headers: 2 + 3 + 4 + 1 + 5 + 6 = 21 bytes. The writer is
    // still open, so appended data must already be in the file.
    EXPECT_EQ(ReadFileBytes(m_base + ".buf"),
              (Bytes{'H', 'H', 1, 2, 3, 1, 2, 3, 4, 1, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 6}));
    std::vector<CacheIndexEntry> entries = Entries(m_base + ".cue");
    ASSERT_EQ(entries.size(), 7u);
    // Running sum of the sizes before each entry; the end entry points at the file's end, 21.
    uint32_t offsets[] = {0, 2, 5, 9, 10, 15, 21};
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].offset, offsets[i]) << i;
    EXPECT_EQ(entries[6].type, 15u);
    EXPECT_EQ(entries[6].time, m_endTime);
    EXPECT_EQ(entries[6].size, 0u);
    EXPECT_EQ(entries[1].frameNumber, 7u);
    EXPECT_EQ(writer.GetLastType(), 15u);
}

TEST_F(FileEditTest, ReaderSeeksScansAndReads) {
    CFileEdit writer;
    WriteCache(writer);
    CFileEdit reader;
    reader.SetFileName(m_base);
    ASSERT_EQ(reader.OpenBufFile(CFileEdit::OPEN_EXISTING), 1);
    ASSERT_EQ(reader.OpenCueFile(CFileEdit::OPEN_EXISTING), 1);

    EXPECT_EQ(reader.EstimateFrameInterval(), 40000u) << "7 to 10 over three steps";
    // Counts from the current position, so it has to run before the seeks and reads below move the
    // reader.
    EXPECT_EQ(reader.CountFramesToKey(), 25) << "from the header: 2 entries, below 10";
    EXPECT_EQ(reader.SeekByTime(CFileEdit::FILE_BEGIN, 0, 10), 0) << "the header's time 0 never matches";
    EXPECT_EQ(reader.SeekByTime(CFileEdit::FILE_BEGIN, kT + 55000, 1000), 0) << "audio entries are skipped";

    // Frame 9 at 80000 is 5000 from the target and within the 10000 allowed; the sound at 50000 is
    // 25000 away. The next read returns the matched entry itself, not the one after it.
    ASSERT_EQ(reader.SeekByTime(CFileEdit::FILE_BEGIN, kT + 75000, 10000), 1);
    CacheIndexEntry entry{};
    ASSERT_EQ(reader.ReadNextEntry(&entry), 1);
    EXPECT_EQ(entry.frameNumber, 9u);
    uint8_t data[5];
    ASSERT_EQ(reader.ReadData(data, entry.size), 1);
    EXPECT_EQ(Bytes(data, data + 5), (Bytes{1, 2, 3, 4, 5}));
    // Key frame 10 and the end entry are left.
    EXPECT_EQ(reader.EntriesAhead(), 2u);
    EXPECT_EQ(reader.SeekByTime(CFileEdit::FILE_CURRENT, kT, 1000), 0) << "the current scan starts past it";
    EXPECT_EQ(reader.EntriesAhead(), 2u) << "a failed seek leaves the position";

    // Byte 6 lies inside frame 8, which covers 5 to 8, so the seek moves on to the sound entry at
    // 9.
    ASSERT_EQ(reader.SeekByOffset(6), 1);
    ASSERT_EQ(reader.ReadNextEntry(&entry), 1);
    EXPECT_EQ(entry.offset, 9u) << "the first entry at or after the offset";
    // Past the largest offset in the index, 21, there is nothing to find.
    EXPECT_EQ(reader.SeekByOffset(100), 0);

    CacheIndexEntry last{};
    ASSERT_EQ(reader.ReadLastEntry(&last), 1);
    EXPECT_EQ(last.type, 15u);
}

TEST_F(FileEditTest, CountFramesToKeyCountsVideoUpToTheNextKeyFrame) {
    CFileEdit writer;
    writer.SetFileName(m_base);
    ASSERT_EQ(writer.OpenBufFile(CFileEdit::CREATE_NEW), 1);
    ASSERT_EQ(writer.OpenCueFile(CFileEdit::CREATE_NEW), 1);
    const uint8_t byte = 0;
    for (uint32_t n = 0; n < 30; ++n) {
        // Key frames at 0, 12 and 24, with a sound entry after each picture that the count has to
        // leave out.
        writer.AppendFrame(&byte, 1, n % 12 == 0 ? 1 : 2, kT + n * 40000, n);
        writer.AppendFrame(&byte, 1, 4, kT + n * 40000, 0);
    }
    CFileEdit reader;
    reader.SetFileName(m_base);
    // Only the index is opened: counting needs no data file.
    ASSERT_EQ(reader.OpenCueFile(CFileEdit::OPEN_EXISTING), 1);
    EXPECT_EQ(reader.CountFramesToKey(), 25) << "started on a key frame, the count 1 is below 10";
    CacheIndexEntry entry{};
    // Two reads pass picture 0 and its sound, so the count starts at picture 1.
    ASSERT_EQ(reader.ReadNextEntry(&entry), 1);
    ASSERT_EQ(reader.ReadNextEntry(&entry), 1);
    EXPECT_EQ(reader.CountFramesToKey(), 12) << "frames 1 to 11 and the key frame 12";
}

TEST_F(FileEditTest, FailuresReturnZero) {
    CFileEdit edit;
    EXPECT_EQ(edit.OpenBufFile(CFileEdit::OPEN_EXISTING), 0) << "no name";
    edit.SetFileName(m_folder.File("missing"));
    EXPECT_EQ(edit.OpenBufFile(CFileEdit::OPEN_EXISTING), 0);
    EXPECT_EQ(edit.OpenCueFile(CFileEdit::OPEN_EXISTING), 0);
    const uint8_t byte = 1;
    // No file is open after the failed opens, so the calls from here on must cope with an empty
    // state: they return 0, except CloseFiles, which has nothing to do and reports 1.
    EXPECT_EQ(edit.AppendFrame(&byte, 1, 1, kT, 1), 0);
    EXPECT_EQ(edit.SeekByTime(CFileEdit::FILE_BEGIN, kT, 0), 0);
    EXPECT_EQ(edit.GetLastType(), 0u);
    EXPECT_EQ(edit.EstimateFrameInterval(), 0u);
    EXPECT_EQ(edit.CloseFiles(0), 1);
}

TEST_F(FileEditTest, ACompletePairIsReusedAndAnythingElseDeleted) {
    {
        // The inner block ends this writer's life before the check opens the same pair.
        CFileEdit writer;
        WriteCache(writer);
    }
    CFileEdit writer;
    // The check closes the pair again, so the same writer can go straight into the next check.
    EXPECT_EQ(CheckCacheReuse(writer, m_base, m_endTime), CacheReuse::kReused);
    EXPECT_TRUE(Exists(m_base + ".buf") && Exists(m_base + ".cue"));

    // The time must match exactly: one second off and the complete pair is deleted.
    EXPECT_EQ(CheckCacheReuse(writer, m_base, m_endTime + 1), CacheReuse::kFresh) << "end entry at another time";
    EXPECT_FALSE(Exists(m_base + ".buf") || Exists(m_base + ".cue"));

    // `present` names the file that is left behind, or "both" for a pair that lacks its end entry.
    struct Stale {
        const char* what;
        const char* present;
    } cases[] = {{"index without data", ".cue"}, {"data without index", ".buf"}, {"an incomplete pair", "both"}};
    for (const Stale& c : cases) {
        CFileEdit partial;
        partial.SetFileName(m_base);
        bool buf = std::string(c.present) != ".cue", cue = std::string(c.present) != ".buf";
        // A file that is not wanted yields 1, so the assertion passes without creating it.
        ASSERT_EQ(buf ? partial.OpenBufFile(CFileEdit::CREATE_NEW) : 1, 1);
        ASSERT_EQ(cue ? partial.OpenCueFile(CFileEdit::CREATE_NEW) : 1, 1);
        const uint8_t byte = 1;
        // The result is not checked, since one of the two files may be missing.
        partial.AppendFrame(&byte, 1, 1, kT, 1);
        partial.CloseFiles(0);

        EXPECT_EQ(CheckCacheReuse(writer, m_base, m_endTime), CacheReuse::kFresh) << c.what;
        EXPECT_FALSE(Exists(m_base + ".buf") || Exists(m_base + ".cue")) << c.what;
        // CREATE_NEW fails on a file that exists, so success shows that the check removed the
        // leftovers. CloseFiles(1) then deletes the new pair for the next case.
        EXPECT_EQ(writer.OpenBufFile(CFileEdit::CREATE_NEW), 1) << c.what << ": the pair can be made anew";
        EXPECT_EQ(writer.OpenCueFile(CFileEdit::CREATE_NEW), 1) << c.what;
        writer.CloseFiles(1);
    }
}

TEST_F(FileEditTest, CacheFolderAndBaseNames) {
    std::string folder = RecordCacheFolder(m_folder.Path());
    EXPECT_EQ(folder, m_folder.Path() + "/cache/");
    struct stat info {};
    EXPECT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));

    // In "../../etc/x" the six characters before "etc" become six underscores and the last slash a
    // seventh, so no path separator survives. Empty texts leave their places empty but keep the
    // dashes.
    struct Case {
        const char* begin;
        const char* channel;
        const char* name;
    } cases[] = {
        {"20150101000000", "3301IPC000000001-AV-0-07", "20150101000000-2-3301IPC000000001-AV-0-07-1-P"},
        {"20150101000000", "../../etc/x", "20150101000000-2-______etc_x-1-P"},
        {"2015/../01", "a\\b c", "2015____01-2-a_b_c-1-P"},
        {"", "", "-2--1-P"},
    };
    for (const Case& c : cases) EXPECT_EQ(RecordCacheBaseName(folder, c.begin, 2, c.channel, 1), folder + c.name);
}
