// The recordings of one adapter object over writers that keep their bytes in
// memory: limits, the order of events, swaps, failures and the main recording.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/SimulatedClock.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playctrl/record/CAdapterRecorder.h"
#include "stream/ZFrameHeader.h"

// What the fake writers saw, by file name.
struct WrittenFiles {
    // Grows only by the lengths given to WriteFrame: header bytes are not in it, and a file that
    // got no frame has no entry.
    std::map<std::string, size_t> bytes;
    // Set by Release(), the call that frees the writer; Close() alone leaves no trace here.
    std::map<std::string, bool> released;
    bool failWrites = false;
};

// Deletes itself in Release(), so it has to come from new. It keeps a reference to the test's
// WrittenFiles, which must outlive it.
class RecorderMemoryWriter : public IZRecordMKV {
public:
    RecorderMemoryWriter(WrittenFiles& files, std::string name) : m_files(files), m_name(std::move(name)) {}
    void SetParam(const RecordWriterParam*) override {}
    int Open(const char*, const char*) override { return 0; }
    int WriteHeader(const uint8_t*, int length) override { return length; }
    // The failure flag is shared, so setting it fails the open writers together; a failed write
    // counts no bytes.
    int WriteFrame(const uint8_t*, int length) override {
        if (m_files.failWrites) return -1;
        m_files.bytes[m_name] += size_t(length);
        return length;
    }
    int Close() override { return 0; }
    void Release() override {
        m_files.released[m_name] = true;
        delete this;
    }

private:
    WrittenFiles& m_files;
    std::string m_name;
};

// One call of the recorder's event callback. Whole lists are compared, so the expected values
// check the order of events as well as their fields. In these tests kind 3 comes with a start and
// kind 4 with an end.
struct RecorderEvent {
    int32_t kind;
    int32_t flag;
    HWND window;
    std::string fileName;
    bool operator==(const RecorderEvent& other) const {
        return kind == other.kind && flag == other.flag && window == other.window && fileName == other.fileName;
    }
};

// A made-up handle that serves only as a value to compare; no real window stands behind it.
inline HWND Window(uintptr_t n) { return reinterpret_cast<HWND>(n); }

// The header is zero except for the payload length at byte 28. A payload of 10 gives a frame of 42
// bytes, since the header takes 32.
inline std::vector<uint8_t> PayloadFrame(size_t payload) {
    std::vector<uint8_t> frame(sizeof(ZFrameHeader) + payload, 0);
    uint32_t length = uint32_t(payload);
    std::memcpy(frame.data() + 28, &length, 4);
    return frame;
}

class AdapterRecorderTest : public ::testing::Test {
protected:
    AdapterRecorderTest()
        : m_recorder(
              m_lock,
              [this](const RecordRequest& request, RecordingFile& file) {
                  if (m_refuse != 0) return m_refuse;
                  file.fileName = request.name + ".mkv";
                  file.headerBytes = m_headerBytes;
                  file.writer.reset(new RecorderMemoryWriter(m_files, file.fileName));
                  return 0;
              },
              [this](int32_t kind, int32_t flag, HWND window, const char* fileName) {
                  // A missing name is stored as "(null)": a string cannot be built from a null
                  // pointer, and the swap test has to see that no name was given.
                  m_events.push_back({kind, flag, window, fileName != nullptr ? fileName : "(null)"});
              },
              m_clock) {}

    void Write(size_t payload, int times = 1) {
        std::vector<uint8_t> frame = PayloadFrame(payload);
        for (int i = 0; i < times; ++i) m_recorder.Write(frame.data(), int32_t(frame.size()));
    }

    CWinMutex m_lock;
    SimulatedClock m_clock{1000};
    WrittenFiles m_files;
    std::vector<RecorderEvent> m_events;
    int32_t m_refuse = 0;
    uint32_t m_headerBytes = 0;
    // Declared last, so it is built after the lock, clock and records it uses and destroyed before
    // them; its callbacks never meet a dead member.
    CAdapterRecorder m_recorder;
};

TEST_F(AdapterRecorderTest, SizeLimitEndsAtTheFirstFrameBoundaryAtOrBeyondIt) {
    m_headerBytes = 100;  // counted like the frames
    ASSERT_EQ(m_recorder.StartWndRecord("a", kRecordLimitSize, 1, 0, nullptr, Window(1)), 0);
    // Each frame is 65,536 bytes with its header. Fifteen make 983,040, and the 100 header bytes
    // bring the count to 983,140.
    Write(65536 - 32, 15);  // 15 * 64 KiB + 100 bytes: still under 1 MiB
    EXPECT_EQ(m_recorder.IsWndRecording(Window(1)), 1);
    Write(65536 - 32);  // crosses 1,048,576
    EXPECT_EQ(m_recorder.IsWndRecording(Window(1)), 0);
    EXPECT_EQ(m_files.bytes["a.mkv"], 16u * 65536u) << "the crossing frame is in the file";
    EXPECT_TRUE(m_files.released["a.mkv"]);
    // A frame after the end must not reach the file, so the byte count below stays as it was.
    Write(100);
    EXPECT_EQ(m_files.bytes["a.mkv"], 16u * 65536u);
    // The start event carries a null window here, while the end event names the window the
    // recording belonged to.
    std::vector<RecorderEvent> expected{{3, 1, nullptr, "a.mkv"}, {4, 1, Window(1), "a.mkv"}};
    EXPECT_EQ(m_events, expected);
}

TEST_F(AdapterRecorderTest, TimeLimitAndOtherLimitTypes) {
    struct Case {
        int32_t limitType;
        int32_t limit;
        uint32_t stepMs;
        int framesUntilEnd;  // -1: never ends
    } cases[] = {
        {kRecordLimitTime, 2, 40000, 3},  // 120,000 ms after the start
        {kRecordLimitTime, 0, 1, 1},      // nothing allowed: the first frame ends it
        {5, 1, 600000, -1},               // never ends by itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limitType * 100 + c.limit);
        ASSERT_EQ(m_recorder.StartWndRecord("t", c.limitType, c.limit, 0, Window(7), Window(7)), 0);
        int written = 0;
        // The cap of ten frames ends the loop for the case without a limit; by then its clock has
        // moved 6,000,000 ms.
        while (m_recorder.IsWndRecording(Window(7)) && written < 10) {
            // The clock moves before the frame is written, so the third frame of the first case
            // arrives at exactly 3 * 40,000 = 120,000 ms.
            m_clock.Advance(c.stepMs);
            Write(10);
            ++written;
        }
        EXPECT_EQ(written, c.framesUntilEnd < 0 ? 10 : c.framesUntilEnd);
        // Needed for the case that never ends by itself, or the next start would find its
        // recording still running.
        m_recorder.StopWndRecord(Window(7));
    }
}

TEST_F(AdapterRecorderTest, StartingTwiceEndsTheFirstRecordingBeforeTheSecondStarts) {
    ASSERT_EQ(m_recorder.StartWndRecord("one", 0, 128, 0, nullptr, Window(1)), 0);
    ASSERT_EQ(m_recorder.StartWndRecord("two", 0, 128, 0, nullptr, Window(1)), 0);
    std::vector<RecorderEvent> expected{
        {3, 1, nullptr, "one.mkv"}, {4, 1, Window(1), "one.mkv"}, {3, 1, nullptr, "two.mkv"}};
    EXPECT_EQ(m_events, expected);
    EXPECT_TRUE(m_files.released["one.mkv"]);
}

TEST_F(AdapterRecorderTest, FailuresEndRecordingsAndFailedStartsLeaveNothing) {
    m_refuse = kPlayCtrlRecordFailed;
    EXPECT_EQ(m_recorder.StartWndRecord("x", 0, 1, 0, nullptr, Window(1)), kPlayCtrlRecordFailed);
    EXPECT_EQ(m_recorder.StartRecord("x", 0, 1, Window(1)), kPlayCtrlRecordFailed);
    // The opener would still refuse here, so the different error shows that a null name is turned
    // down before the opener is asked.
    EXPECT_EQ(m_recorder.StartRecord(nullptr, 0, 0, Window(1)), kPlayCtrlBadArgument);
    EXPECT_EQ(m_recorder.IsWndRecording(Window(1)), 0);
    EXPECT_EQ(m_recorder.IsRecording(), 0);
    EXPECT_TRUE(m_events.empty());

    m_refuse = 0;
    ASSERT_EQ(m_recorder.StartWndRecord("w", 0, 128, 0, nullptr, Window(1)), 0);
    ASSERT_EQ(m_recorder.StartRecord("m", 0, 128, Window(1)), 0);
    // Both open writers fail on the next frame, but only the window recording reports its end.
    m_files.failWrites = true;
    Write(10);
    EXPECT_EQ(m_recorder.IsWndRecording(Window(1)), 0);
    EXPECT_EQ(m_recorder.IsRecording(), 0) << "the main recording ends quietly";
    EXPECT_TRUE(m_files.released["m.mkv"]);
    std::vector<RecorderEvent> expected{{3, 1, nullptr, "w.mkv"}, {4, 1, Window(1), "w.mkv"}};
    EXPECT_EQ(m_events, expected);
}

TEST_F(AdapterRecorderTest, SwapMovesTheRecordingAndCloseEndsAll) {
    ASSERT_EQ(m_recorder.StartWndRecord("a", 0, 128, 0, Window(1), Window(1)), 0);
    ASSERT_EQ(m_recorder.StartWndRecord("b", 0, 128, 0, Window(2), Window(2)), 0);
    ASSERT_EQ(m_recorder.StartRecord("m", 5, 0, Window(1)), 0);
    m_events.clear();
    m_recorder.SwapWindows(Window(1), Window(2));
    // The recording of window 1 ends under its name. That of window 2 moves to window 1, told as
    // an end and a start with flag 0 and no file name.
    std::vector<RecorderEvent> expected{
        {4, 1, Window(1), "a.mkv"}, {4, 0, Window(2), "(null)"}, {3, 0, Window(1), "(null)"}};
    EXPECT_EQ(m_events, expected);
    Write(10);
    EXPECT_EQ(m_files.bytes["b.mkv"], 42u) << "the moved recording goes on in its file";
    EXPECT_EQ(m_files.bytes.count("a.mkv"), 0u);

    m_events.clear();
    m_recorder.StopAll();
    // The moved recording now ends under window 1; the main recording closes without an event.
    expected = {{4, 1, Window(1), "b.mkv"}};
    EXPECT_EQ(m_events, expected);
    EXPECT_EQ(m_recorder.IsRecording(), 0);
    EXPECT_TRUE(m_files.released["m.mkv"]);

    // HBPlaySDK's adapter: the recording ended by a swap is reported without its name.
    ASSERT_EQ(m_recorder.StartWndRecord("c", 0, 128, 0, Window(1), Window(1)), 0);
    m_events.clear();
    // Window 2 has no recording at this point, so nothing moves and the end of "c" is the only
    // event.
    m_recorder.SwapWindows(Window(1), Window(2), CAdapterRecorder::EndName::Withheld);
    expected = {{4, 1, Window(1), "(null)"}};
    EXPECT_EQ(m_events, expected);
    EXPECT_TRUE(m_files.released["c.mkv"]);
}
