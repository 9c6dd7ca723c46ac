// The adapters' recordings into real files: each format read back by ffprobe,
// mkvinfo and byte for byte, the refusals, and recordings started and stopped
// many times while another thread writes frames.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>

#include "RecordingChecks.h"
#include "TestMedia.h"
#include "common/ZThreadOwner.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playctrl/record/CAdapterRecorder.h"
#include "playctrl/record/RecordingWriters.h"
#include "record/CMatroskaRec.h"
#include "stream/ZFrameHeader.h"

// The clip, the frame headers, the writers and the ffprobe checks all use this one size, so they
// have to change together.
constexpr uint16_t kRecWidth = 320;
constexpr uint16_t kRecHeight = 240;

class RecordingWritersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // 50 pictures, a key frame every 10.
        s_media = std::make_unique<SuiteClip>("adapter-recording", RecordingTools(), kRecWidth, kRecHeight, 50, 10);
        // Must be set before the first Matroska recording is opened, as the writer's module is
        // looked up there.
        CMatroskaRec::Instance().SetModuleDir(ZEVO_BIN_DIR);
    }
    static void TearDownTestSuite() { s_media.reset(); }
    void SetUp() override {
        // A missing tool or a clip that could not be made fails the test here, before its body
        // runs.
        ASSERT_TRUE(s_media->error.empty()) << s_media->error;
        ASSERT_EQ(s_media->units.size(), 50u);
    }
    // Frame `n` of an endless stream made of the clip.
    static Bytes StreamFrame(uint32_t n) {
        // Frame 50 is picture 0 of the clip again, although the number given to WrapFrame goes on
        // to 50. Key frames therefore still come every 10 frames.
        const Bytes& unit = s_media->units[n % s_media->units.size()];
        uint32_t type = IsKeyUnit(unit) ? kZFrameTypeVideoKey : kZFrameTypeVideo;
        return WrapFrame(unit, n, type, kZFrameCodecH264, kRecWidth, kRecHeight);
    }
    // Fits the recorder's opener signature by fixing the picture size and giving no vendor header.
    static int32_t OpenMaker(const RecordRequest& request, RecordingFile& file) {
        return OpenMakerRecording(request, kRecWidth, kRecHeight, {}, file);
    }

    // Made once for the suite and shared by its tests, which only read it.
    static inline std::unique_ptr<SuiteClip> s_media;
    TempFolder m_folder{"recordings"};
};

TEST_F(RecordingWritersTest, EachFormatReadsBack) {
    const Bytes header{'V', 'N', 'D', 'R', 1, 2, 3};
    struct Case {
        int32_t format;
        bool main;
        const char* extension;
    } cases[] = {{kRecordFormatMatroska, false, ".mkv"},
                 {kRecordFormatAvi, false, ".avi"},
                 {kRecordFormatRaw, false, ".hbn"},
                 {kRecordFormatRaw, true, ".mkv"}};  // the main recording is always Matroska
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // The suffix keeps the main recording's name apart from that of the raw case, which has
        // the same format number.
        std::string name = m_folder.File("rec" + std::to_string(c.format) + (c.main ? "main" : ""));
        RecordingFile file;
        ASSERT_EQ(OpenMakerRecording({name, c.format, c.main, nullptr}, kRecWidth, kRecHeight, header, file), 0);
        EXPECT_EQ(file.fileName, name + c.extension);
        Bytes expected = header;
        for (uint32_t n = 0; n < 50; ++n) {
            Bytes frame = StreamFrame(n);
            ASSERT_GE(file.writer->WriteFrame(frame.data(), int(frame.size())), 0);
            // The raw format holds payloads only, so the 32 bytes of frame header are left out of
            // the expected content.
            expected.insert(expected.end(), frame.begin() + 32, frame.end());
        }
        // Letting the writer go closes the file. Before that the Matroska cue points are not
        // written and the content may be incomplete.
        file.writer.reset();
        if (std::string(c.extension) == ".mkv") {
            EXPECT_EQ(MatroskaProblems(file.fileName, kRecWidth, kRecHeight, 50), "");
        } else if (std::string(c.extension) == ".avi") {
            EXPECT_EQ(VideoProblems(file.fileName, kRecWidth, kRecHeight, 50), "");
        } else {
            EXPECT_EQ(file.headerBytes, header.size());
            EXPECT_TRUE(ReadFileBytes(file.fileName) == expected) << "raw: vendor header, then the payloads";
        }
    }
}

TEST_F(RecordingWritersTest, RefusalsLeaveNoFileBehind) {
    std::string name = m_folder.File("old");
    // The temporary stream closes at the end of this statement, so the old file is complete before
    // the writer meets it.
    std::ofstream(name + ".hbn") << "kept";
    RecordingFile file;
    EXPECT_EQ(OpenMakerRecording({name, kRecordFormatRaw, false, nullptr}, 0, 0, {}, file), kPlayCtrlRecordFailed)
        << "the raw writer never overwrites";
    EXPECT_EQ(ReadFileBytes(name + ".hbn"), (Bytes{'k', 'e', 'p', 't'}));
    EXPECT_EQ(OpenMakerRecording({name, 3, false, nullptr}, 0, 0, {}, file), kPlayCtrlRecordFailed);
    // Fills the path up to about 330 characters, whatever the length of the temporary folder's own
    // path.
    std::string tooLong = m_folder.File(std::string(330 - m_folder.Path().size(), 'n'));
    EXPECT_EQ(OpenMakerRecording({tooLong, kRecordFormatAvi, false, nullptr}, 0, 0, {}, file), kPlayCtrlRecordFailed);
    struct stat info {};
    // Looks for the name a silent cut would leave: 318 characters and the extension.
    EXPECT_NE(stat((tooLong.substr(0, 318) + ".avi").c_str(), &info), 0) << "a too long name is not cut";
    EXPECT_EQ(OpenMakerRecording({m_folder.File("none/x"), kRecordFormatAvi, false, nullptr}, 0, 0, {}, file),
              kPlayCtrlRecordFailed);
    // One RecordingFile went through all the refusals above, and none of them left a writer in it.
    EXPECT_FALSE(file.writer);

    // Vendor files replace an old file and report the system's error.
    Bytes header{1, 2, 3};
    // Here the old "kept" file is replaced, unlike with the maker's raw writer above.
    ASSERT_EQ(OpenVendorRecording({name, 0, false, nullptr}, "ZevoPlayCtrlHBN", &header, file), 0);
    file.writer.reset();
    EXPECT_EQ(ReadFileBytes(name + ".hbn"), header);
    EXPECT_EQ(OpenVendorRecording({m_folder.File("none/x"), 0, true, nullptr}, "ZevoPlayCtrlHIK", nullptr, file),
              ENOENT);
}

// Writes the endless stream from its own thread, counting the frames.
class FrameFeeder : public CZThreadOwner {
public:
    FrameFeeder(CAdapterRecorder& recorder, std::function<Bytes(uint32_t)> frame)
        : m_recorder(recorder), m_frame(std::move(frame)) {}
    // The thread must end here: it uses this class's members, which are already gone when the base
    // class destructor runs.
    ~FrameFeeder() override {
        RequestStop();
        JoinThreads();
    }
    void Start() {
        StartNamedThread("feeder", [this] {
            // WaitForStop(0) only looks at the stop request, so frames follow each other as fast
            // as the recorder takes them.
            for (uint32_t n = 0; !WaitForStop(0); ++n) {
                Bytes frame = m_frame(n);
                m_recorder.Write(frame.data(), int32_t(frame.size()));
                // Counted after the write, so a waiter knows that the counted frames have passed
                // through the recorder.
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_written;
                m_changed.notify_all();
            }
        });
    }
    void WaitMore(uint32_t frames) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The target is relative to the count at the call. A frame being written at that moment
        // counts towards it.
        uint32_t target = m_written + frames;
        m_changed.wait(lock, [&] { return m_written >= target; });
    }

private:
    CAdapterRecorder& m_recorder;
    std::function<Bytes(uint32_t)> m_frame;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint32_t m_written = 0;
};

TEST_F(RecordingWritersTest, StartAndStopManyTimesWhileFramesArrive) {
    CWinMutex lock;
    std::mutex eventsMutex;
    std::vector<std::string> ended;
    CAdapterRecorder recorder(lock, &RecordingWritersTest::OpenMaker,
                              [&](int32_t kind, int32_t flag, HWND, const char* fileName) {
                                  std::lock_guard<std::mutex> guard(eventsMutex);
                                  // The flag is tested first because a recording moved by a swap
                                  // reports its end with flag 0 and a null name, which must not
                                  // become a string.
                                  if (kind == kPlayEventRecordEnd && flag == 1) ended.push_back(fileName);
                              });
    // Declared after the recorder and therefore destroyed first, so the feeder has stopped before
    // the recorder goes, also when an ASSERT leaves the test early.
    FrameFeeder feeder(recorder, &RecordingWritersTest::StreamFrame);
    feeder.Start();
    HWND cells[] = {reinterpret_cast<HWND>(1), reinterpret_cast<HWND>(2)};
    std::vector<std::string> files;
    for (int round = 0; round < 12; ++round) {
        std::string base = m_folder.File("r" + std::to_string(round));
        // The two windows record in neighbouring formats: round 2 has raw for the first and
        // Matroska for the second, and over three rounds each window sees all three.
        int32_t format = round % 3;
        ASSERT_EQ(recorder.StartWndRecord((base + "a").c_str(), 5, 0, format, nullptr, cells[0]), 0);
        ASSERT_EQ(recorder.StartWndRecord((base + "b").c_str(), 5, 0, (format + 1) % 3, cells[1], cells[1]), 0);
        ASSERT_EQ(recorder.StartRecord((base + "m").c_str(), 5, 0, cells[0]), 0);
        feeder.WaitMore(25);  // at least two key frames in every file
        // In even rounds the first recording ends here and the second moves to cells[0], so the
        // stop of cells[1] below finds nothing.
        if (round % 2 == 0) recorder.SwapWindows(cells[0], cells[1]);
        recorder.StopWndRecord(cells[0]);
        recorder.StopWndRecord(cells[1]);
        recorder.StopRecord();
        // The main recording ends without an event, so its name is noted by hand.
        files.push_back(base + "m.mkv");
    }
    recorder.StopAll();
    {
        std::lock_guard<std::mutex> guard(eventsMutex);
        files.insert(files.end(), ended.begin(), ended.end());
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".mkv") == 0) {
            // A recording may start up to nine frames before a key frame. Of the 25 frames waited
            // for, that still leaves more than the ten asked for.
            EXPECT_EQ(MatroskaProblems(file, kRecWidth, kRecHeight, 10), "");
        } else if (file.compare(file.size() - 4, 4, ".avi") == 0) {
            EXPECT_EQ(VideoProblems(file, kRecWidth, kRecHeight, 10), "");
        } else {
            EXPECT_GT(ReadFileBytes(file).size(), 1000u);
        }
    }
    // Every round ends both window recordings (a swap ends one and moves the other) and the main one.
    EXPECT_EQ(files.size(), 12u * 3u);
}
