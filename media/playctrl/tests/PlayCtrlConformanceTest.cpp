// What every decoder adapter module must do, checked through its one export
// on the module built in this tree: open a stream, take frames (plain and with
// the devices' extension headers), pause, speed, snapshot, close, and answer
// every operation quietly once closed. Real x264 streams, offscreen windows.
#include "AdapterFixture.h"
#include "RecordingChecks.h"

#include <cctype>

#include "platform/ui/testing/QtTestEnvironment.h"

namespace {

// Runs one set of tests against each of the five adapter modules listed at the end, through the
// interface the fixture holds in m_adapter. A typical test opens a stream on m_window, feeds
// encoded frames, then looks at return codes, painted pixels and the events collected in m_events.
// Take() empties that log, so a test calls it to separate one phase from the next.
// IsMakerAdapter() picks the checks that hold for just one kind of adapter, such as wrapped
// frames.
TEST_P(PlayCtrlConformance, CloseOnAFreshObjectIsQuiet) {
    m_adapter->Close();
    m_adapter->Close();
    EXPECT_TRUE(m_events.Take().empty());
}

TEST_P(PlayCtrlConformance, CountsReferencesAndRefusesAFailedOpen) {
    // AddRef answers the new count, but Release answers the count before its drop, so both give 2
    // and one reference is left.
    EXPECT_EQ(m_adapter->AddRef(), 2);
    EXPECT_EQ(m_adapter->Release(), 2) << "the count before the drop";
    Bytes header = StreamHeader(kWidth, kHeight);
    // The null window makes the open fail; adapters may name the reason with either of two codes.
    int32_t result = m_adapter->OpenStream(nullptr, TRUE, header.data(), int32_t(header.size()));
    EXPECT_TRUE(result == kPlayCtrlOpenFailed || result == kPlayCtrlBadArgument) << result;
    std::vector<Bytes> frames = Frames(Wrapping::Plain);
    EXPECT_LT(m_adapter->InputData(frames[0].data(), int32_t(frames[0].size()), 1), 0) << "nothing is open";
    ASSERT_EQ(Open(m_window), 0) << "a failed open leaves the object usable";
    Feed(frames);
}

TEST_P(PlayCtrlConformance, EveryOperationOnAClosedObjectDoesNothing) {
    // The first round uses an object that was never opened, the second one that was opened and
    // closed; both must behave alike.
    for (bool afterOpen : {false, true}) {
        SCOPED_TRACE(afterOpen ? "closed after a stream" : "never opened");
        if (afterOpen) {
            ASSERT_EQ(Open(m_window), 0);
            m_adapter->Close();
            // Drops the events of the open and close, which would otherwise break the check for
            // silence at the end of the round.
            m_events.Take();
        }
        std::vector<Bytes> frames = Frames(Wrapping::Plain);
        uint8_t audio[160] = {};
        // rateMode starts at 0, so the -1 expected below proves that GetVideoInfo wrote it even
        // with no stream open.
        ZVideoInfo info{0, 0, 0};
        ZFrameTime first{}, current{};
        RECT rect{0, 0, 16, 16};
        // The operations run while this table is being filled, from top to bottom, and the loop
        // after it just compares results. Each row lists all the answers accepted, because the
        // adapters do not agree on one code.
        struct Case {
            const char* operation;
            int32_t result;
            std::set<int32_t> allowed;
        } cases[] = {
            {"InputData", m_adapter->InputData(frames[0].data(), int32_t(frames[0].size()), 1), {-1, -3005}},
            {"InputAudio", m_adapter->InputAudio(audio, sizeof(audio), 21, 8000), {0, -3005}},
            {"GetImage", m_adapter->GetImage(m_window, "/nonexistent/x.jpg"), {0, -3003, -3005}},
            {"SetDigitalZoom", m_adapter->SetDigitalZoom(m_window, &rect), {0, -1, -3005}},
            {"StartRecord", m_adapter->StartRecord(nullptr, 0, 0), {-3005, -3008}},
            {"StartWndRecord", m_adapter->StartWndRecord("x", 0, 1, 0, nullptr), {-3005, -3008}},
            {"IsRecording", m_adapter->IsRecording(), {0}},
            {"IsWndRecording", m_adapter->IsWndRecording(nullptr), {0}},
            {"SetPlayRender", m_adapter->SetPlayRender(m_window, nullptr), {0, -1, -3005, -3006}},
            {"GetBufferedFrames", m_adapter->GetBufferedFrames(), {-1}},
            {"GetFrameTime", m_adapter->GetFrameTime(&first, &current), {0}},
            {"ResetSourceBuffer", m_adapter->ResetSourceBuffer(), {0}},
            {"InterceptShow", m_adapter->InterceptShow(m_window, TRUE), {0, -1}},
            {"StartSmooth", m_adapter->StartSmooth(), {0, -1}},
            {"StopSmooth", m_adapter->StopSmooth(), {0, -1}},
            {"SetSpeed", m_adapter->SetSpeed(2), {0}},
            {"SetSpeedEx", m_adapter->SetSpeedEx(3, FALSE), {0}},
            {"Pause", m_adapter->Pause(), {0}},
            {"GetMute", m_adapter->GetMute(), {1}},
        };
        for (const Case& c : cases) EXPECT_TRUE(c.allowed.count(c.result)) << c.operation << " answered " << c.result;
        m_adapter->GetVideoInfo(&info, m_window);
        EXPECT_EQ(info.rateMode, -1) << "no rate mode is known";
        m_adapter->StopRecord();
        m_adapter->StopWndRecord(nullptr);
        m_adapter->ClosePlayRender(m_window);
        m_adapter->SwapRender(m_window, m_window, nullptr, nullptr);
        m_adapter->RefreshHwnd(m_window);
        m_adapter->EnableFrameTime(TRUE);
        m_adapter->SetCurPlayTime(1000, 0);
        // Delivers what the calls may have posted; without this a late event would escape the
        // check below.
        DispatchPending();
        EXPECT_TRUE(m_events.Take().empty()) << "a closed object sends no events";
    }
}


TEST_P(PlayCtrlConformance, PlaysPlainAndWrappedFramesIntoTheWindow) {
    std::vector<Wrapping> wrappings = {Wrapping::Plain};
    // The other adapters are given plain frames only.
    if (IsMakerAdapter()) wrappings = {Wrapping::Plain, Wrapping::Hbms, Wrapping::Msv2};
    for (Wrapping wrapping : wrappings) {
        SCOPED_TRACE(wrapping == Wrapping::Plain ? "plain" : wrapping == Wrapping::Hbms ? "HBMS" : "MSV2");
        ASSERT_EQ(Open(m_window), 0);
        EXPECT_EQ(m_adapter->GetOpenMode(), kOpenModeLive);
        EXPECT_EQ(m_adapter->GetMute(), 1) << "every adapter starts muted";
        Feed(Frames(wrapping));
        ZVideoInfo info{0, 0, 0};
        m_adapter->GetVideoInfo(&info, m_window);
        EXPECT_EQ(info.width, kWidth);
        EXPECT_EQ(info.height, kHeight);
        EXPECT_GT(PaintedShare(), 0.5) << "the decoded picture fills the window";
        m_adapter->Close();
        std::vector<EventLog::Event> closed = m_events.Take();
        // Closing must be reported by exactly one event, which names the window that lost its
        // stream.
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0].kind, kPlayEventRenderChange);
        EXPECT_EQ(closed[0].change.window, m_window);
        EXPECT_EQ(closed[0].change.action, kRenderStreamClosed);
    }
}

TEST_P(PlayCtrlConformance, RefusesForeignAndTruncatedFrames) {
    ASSERT_EQ(Open(m_window), 0);
    std::vector<Bytes> frames = Frames(Wrapping::Plain);
    // Three ways to hand over too little: nothing, 20 bytes of a 32-byte header, and a whole frame
    // less its last byte.
    EXPECT_LT(m_adapter->InputData(frames[0].data(), 0, 1), 0);
    EXPECT_LT(m_adapter->InputData(frames[0].data(), 20, 1), 0) << "shorter than its header";
    EXPECT_LT(m_adapter->InputData(frames[0].data(), int32_t(frames[0].size()) - 1, 1), 0)
        << "payload length beyond what was handed over";
    // The checks further down, for a changed first byte and a broken extension, apply to the
    // maker's adapter alone; the others show here that the stream survived.
    if (!IsMakerAdapter()) {
        Feed(frames);
        EXPECT_GT(PaintedShare(), 0.5) << "the stream goes on after the refused frames";
        return;
    }
    Bytes foreign = frames[0];
    // Flipping all bits of the first byte makes sure it differs from the original, whatever its
    // value.
    foreign[0] ^= 0xFF;
    EXPECT_LT(m_adapter->InputData(foreign.data(), int32_t(foreign.size()), 1), 0);

    std::vector<Bytes> hbms = Frames(Wrapping::Hbms);
    Bytes broken = hbms[0];
    broken[32 + 4] = 0xFF;  // extension length 255 + bit 8 set: 511 bytes, beyond a tiny payload
    broken[32 + 5] = 0x01;
    broken.resize(32 + 40);
    // The frame's own payload length is set to 40 to agree with the 72 bytes handed over.
    // Otherwise the frame would be refused for that mismatch and the extension check would not be
    // reached.
    uint32_t shortLength = 40;
    std::memcpy(broken.data() + 28, &shortLength, 4);
    EXPECT_LT(m_adapter->InputData(broken.data(), int32_t(broken.size()), 1), 0);
    // The stream goes on after the refused frames.
    Feed(hbms);
    EXPECT_GT(PaintedShare(), 0.5);
}

TEST_P(PlayCtrlConformance, PauseAndSpeedLeaveTheStreamPlaying) {
    ASSERT_EQ(Open(m_window), 0);
    std::vector<Bytes> frames = Frames(Wrapping::Plain);
    // Five frames go in first, so that the speed and pause calls meet a running stream; the rest
    // follow afterwards.
    Feed({frames.begin(), frames.begin() + 5});
    EXPECT_EQ(m_adapter->SetSpeed(2), 0);
    EXPECT_EQ(m_adapter->SetSpeedEx(-3, TRUE), 0);
    EXPECT_EQ(m_adapter->Pause(), 0);
    EXPECT_EQ(m_adapter->Pause(), 0);
    // Adapters may differ in the speed they report after these calls, so just the range from -8 to
    // 8 is checked.
    int32_t speed = m_adapter->GetSpeed();
    EXPECT_TRUE(speed == 0 || (speed >= -8 && speed <= 8)) << speed;
    Feed({frames.begin() + 5, frames.end()});
    EXPECT_GT(PaintedShare(), 0.5);
}

TEST_P(PlayCtrlConformance, SnapshotIsAJpegOfThePictureSize) {
    // MissingProgram answers an empty string when the tool is there, and otherwise a text that
    // serves as the failure message.
    std::string identify = MissingProgram("/usr/bin/identify", "imagemagick");
    ASSERT_TRUE(identify.empty()) << identify;
    ASSERT_EQ(Open(m_window), 0);
    Feed(Frames(Wrapping::Plain));
    PaintedShare();
    TempFolder folder("snapshot");
    std::string path = folder.File("picture.jpg");
    // The 0 means that the request was accepted; the outcome comes later as an event, so the file
    // may be read only after the wait below.
    EXPECT_EQ(m_adapter->GetImage(m_window, path.c_str()), 0);
    ASSERT_TRUE(PlayUntilEvent(kPlayEventSnapshot, 10));
    std::vector<EventLog::Event> events = m_events.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].flag, 1);
    EXPECT_EQ(events[0].path, path);
    int status = -1;
    // The quotes keep the format with its spaces, and the path, as single arguments for the shell.
    std::string answer = RunCommand("/usr/bin/identify -format '%m %w %h' '" + path + "'", &status);
    EXPECT_EQ(status, 0);
    // The size is spelled out, so it must change together with kWidth and kHeight.
    EXPECT_EQ(answer, "JPEG 352 288");
    // A file that does not exist reads as empty, so this shows that no picture.bmp is left beside
    // the JPEG.
    EXPECT_TRUE(ReadFileBytes(folder.File("picture.bmp")).empty()) << "the engine's BMP is gone";
}

TEST_P(PlayCtrlConformance, RecordsTheStreamItPlays) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffprobe", "ffmpeg"), "");
    // The maker's adapter writes Matroska; each vendor adapter its raw file,
    // which for a stream without vendor header is the H.264 elementary stream.
    std::string module = GetParam().substr(0, GetParam().find('/'));
    // The extension comes from the last three letters of the module name, put in lower case below:
    // ZevoPlayCtrlHIK gives ".hik".
    std::string extension = IsMakerAdapter() ? ".mkv" : "." + module.substr(module.size() - 3);
    for (char& c : extension) c = char(std::tolower(c));
    TempFolder folder("conformance-record");
    ASSERT_EQ(Open(m_window), 0);
    // The names are passed without an extension and the adapter adds its own, as the paths
    // expected further down show.
    ASSERT_EQ(m_adapter->StartRecord(folder.File("main").c_str(), kRecordLimitSize, 64), 0);
    // The second recording runs at the same time on the same stream. Its window is left null on
    // purpose, to check which window the adapter then uses.
    ASSERT_EQ(m_adapter->StartWndRecord(folder.File("cell").c_str(), kRecordLimitSize, 64, 0, nullptr), 0);
    EXPECT_EQ(m_adapter->IsRecording(), 1);
    EXPECT_EQ(m_adapter->IsWndRecording(nullptr), 1);
    EXPECT_EQ(m_adapter->IsWndRecording(m_window), 1) << "no window means the play window";
    Feed(Frames(Wrapping::Plain));
    m_adapter->StopWndRecord(nullptr);
    m_adapter->StopRecord();
    EXPECT_EQ(m_adapter->IsRecording(), 0);
    EXPECT_EQ(m_adapter->IsWndRecording(nullptr), 0);

    std::string cell = folder.File("cell") + extension;
    std::vector<EventLog::Event> events = m_events.TakeRecordingEvents();
    // Two recordings ran, yet both events belong to the window recording: a start and an end with
    // the path of "cell". The main recording reports nothing here.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, kPlayEventRecordStart);
    EXPECT_EQ(events[0].flag, 1);
    EXPECT_EQ(events[0].data, nullptr) << "the window as the caller gave it";
    EXPECT_EQ(events[0].path, cell);
    EXPECT_EQ(events[1].kind, kPlayEventRecordEnd);
    EXPECT_EQ(events[1].flag, 1);
    // The start event carries the null the caller passed, while the end event carries the play
    // window it stood for.
    EXPECT_EQ(events[1].data, m_window);
    EXPECT_EQ(events[1].path, cell);
    // VideoProblems answers a description of what is wrong, so an empty string is the pass. Both
    // recordings must hold a playable video, not just the one that sent events.
    for (const std::string& file : {folder.File("main") + extension, cell})
        EXPECT_EQ(VideoProblems(file, kWidth, kHeight, 15), "");
}

INSTANTIATE_TEST_SUITE_P(Adapters, PlayCtrlConformance,
                         ::testing::Values(std::string("ZevoPlayCtrlTav/ZevoPlayCtrlTav.so"),
                                           std::string("ZevoPlayCtrlHIK/ZevoPlayCtrlHIK.so"),
                                           std::string("ZevoPlayCtrlXMT/ZevoPlayCtrlXMT.so"),
                                           std::string("ZevoPlayCtrlDAH/ZevoPlayCtrlDAH.so"),
                                           std::string("ZevoPlayCtrlHBN/ZevoPlayCtrlHBN.so")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the part before the slash is used; the full path has a
                             // slash and a dot.
                             return info.param.substr(0, info.param.find('/'));
                         });

}  // namespace
