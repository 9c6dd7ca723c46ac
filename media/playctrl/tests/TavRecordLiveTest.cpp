// The maker's adapter records a live stream from the GStreamer RTSP server for
// ten seconds into every format at once: the play window in Matroska, two
// render windows in AVI and raw, and the main recording; and what an HBMS
// stream, muted sound and foreign frames leave in a raw recording; and the
// camera's sound in the recordings with the cell's sound on and off.
#include "AdapterFixture.h"

#include <condition_variable>

#include "PulseTestServer.h"
#include "RecordingChecks.h"
#include "RtspTestServer.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "stream/KolStream.h"

namespace {

class TavRecordLive : public PlayCtrlConformance {
protected:
    struct LiveFeed {
        IZevoPlayCtrl* adapter = nullptr;
        std::mutex mutex;
        Bytes recorded;  // payloads the adapter accepted, in order
        uint32_t videoFrames = 0;
        bool keySeen = false;
        uint32_t soundAfterKey = 0;  // sound frames handed over from the first key frame on
    };
    static void OnFrame(ZStreamHandle, const void* data, uint32_t length, void* user) {
        auto* feed = static_cast<LiveFeed*>(user);
        const auto* frame = static_cast<const uint8_t*>(data);
        ZFrameHeader header;
        std::memcpy(&header, frame, sizeof header);
        int32_t result = feed->adapter->InputData(frame, int32_t(length), int32_t(frame[8]));
        std::lock_guard<std::mutex> lock(feed->mutex);
        if (header.frameType == kZFrameTypeVideoKey) feed->keySeen = true;
        if (header.frameType == kZFrameTypeAudio && feed->keySeen) ++feed->soundAfterKey;
        if (result != 0) return;
        feed->recorded.insert(feed->recorded.end(), frame + 32, frame + 32 + header.payloadLength);
        if (header.frameType != kZFrameTypeAudio) ++feed->videoFrames;
        if (feed->videoFrames % 25 == 0) WakeDispatchingWaiters();
    }
    // Plays the server's stream into the open adapter until `pictures` were accepted.
    static void Play(const RtspTestServer& server, LiveFeed& feed, uint32_t pictures) {
        ASSERT_EQ(KolStreamInit(1, 8), 0);
        struct Uninit {
            ~Uninit() { KolStreamUninit(); }
        } uninit;
        ZStreamHandle stream =
            ZStreamOpenEx(server.Url().c_str(), ZSTREAM_TRANSPORT_INTERLEAVED, &OnFrame, &feed, &OnEvent, nullptr);
        ASSERT_GT(stream, 0);
        ASSERT_EQ(ZStreamControl(stream, ZSTREAM_PLAY, nullptr), 0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        PumpUntil([&] {
            std::lock_guard<std::mutex> lock(feed.mutex);
            return feed.videoFrames >= pictures || std::chrono::steady_clock::now() > deadline;
        });
        ZStreamClose(stream);
        ASSERT_GE(feed.videoFrames, pictures);
    }
    static void OnEvent(ZStreamHandle, int32_t, const char*, void*) {}
};

TEST_P(TavRecordLive, TenSecondsIntoEveryFormat) {
    ASSERT_EQ(RecordingTools(), "");
    RtspTestServer server;
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    const int width = server.Options().width;
    const int height = server.Options().height;

    QWidget aviCell;
    QWidget rawCell;
    for (QWidget* cell : {&aviCell, &rawCell}) {
        cell->resize(width, height);
        cell->show();
    }
    Bytes header = StreamHeader(uint16_t(width), uint16_t(height));
    ASSERT_EQ(m_adapter->OpenStream(m_window, TRUE, header.data(), int32_t(header.size())), 0);
    ASSERT_EQ(m_adapter->SetPlayRender(WindowHandle(&aviCell), nullptr), 0);
    ASSERT_EQ(m_adapter->SetPlayRender(WindowHandle(&rawCell), nullptr), 0);

    TempFolder folder("tav-record");
    ASSERT_EQ(m_adapter->StartWndRecord(folder.File("cell").c_str(), kRecordLimitSize, 128, 0, nullptr), 0);
    ASSERT_EQ(m_adapter->StartWndRecord(folder.File("avi").c_str(), kRecordLimitSize, 128, 1, WindowHandle(&aviCell)),
              0);
    ASSERT_EQ(m_adapter->StartWndRecord(folder.File("raw").c_str(), kRecordLimitTime, 1, 2, WindowHandle(&rawCell)), 0);
    ASSERT_EQ(m_adapter->StartRecord(folder.File("main").c_str(), kRecordLimitSize, 128), 0);
    EXPECT_EQ(m_adapter->IsWndRecording(nullptr), 1);
    EXPECT_EQ(m_adapter->IsRecording(), 1);

    LiveFeed feed;
    feed.adapter = m_adapter.get();
    Play(server, feed, 250);  // ten seconds of 25 pictures a second
    if (HasFatalFailure()) return;

    m_adapter->StopWndRecord(nullptr);
    m_adapter->StopWndRecord(WindowHandle(&aviCell));
    m_adapter->StopWndRecord(WindowHandle(&rawCell));
    m_adapter->StopRecord();
    EXPECT_EQ(m_adapter->IsRecording(), 0);

    std::vector<std::string> started;
    std::vector<std::string> ended;
    for (const EventLog::Event& event : m_events.Take()) {
        if (event.kind == kPlayEventRecordStart) started.push_back(event.path);
        if (event.kind == kPlayEventRecordEnd) ended.push_back(event.path);
    }
    std::vector<std::string> names{folder.File("cell.mkv"), folder.File("avi.avi"), folder.File("raw.hbn")};
    EXPECT_EQ(started, names);
    EXPECT_EQ(ended, names);

    EXPECT_EQ(MatroskaProblems(folder.File("cell.mkv"), width, height, 240), "");
    EXPECT_EQ(MatroskaProblems(folder.File("main.mkv"), width, height, 240), "");
    EXPECT_EQ(VideoProblems(folder.File("avi.avi"), width, height, 240), "");
    // The camera's G.711 sound is recorded beside the pictures (muted or not):
    // as it came in AVI, as 16-bit PCM (A_PCM/INT/LIT) in Matroska.
    EXPECT_EQ(AudioCodec(folder.File("avi.avi")), "pcm_alaw");
    EXPECT_EQ(AudioCodec(folder.File("cell.mkv")), "pcm_s16le");
    EXPECT_EQ(AudioCodec(folder.File("main.mkv")), "pcm_s16le");
    std::lock_guard<std::mutex> lock(feed.mutex);
    EXPECT_TRUE(ReadFileBytes(folder.File("raw.hbn")) == feed.recorded) << "raw: every payload as it came";
}

// The sound of the camera (G.711 from the server) reaches the Matroska and AVI
// recordings whole whether the cell's sound is on or off: every sound frame
// from the first key frame on is one packet of the file's sound stream.
TEST_P(TavRecordLive, SoundIsRecordedWithTheCellsSoundOnAndOff) {
    ASSERT_EQ(RecordingTools(), "");
    PulseTestServer speaker;
    std::string error = speaker.Start();
    ASSERT_EQ(error, "");
    RtspTestServer server;
    ASSERT_TRUE(server.Start(error)) << error;
    const int width = server.Options().width;
    const int height = server.Options().height;

    for (bool soundOn : {false, true}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        QWidget aviCell;
        aviCell.resize(width, height);
        aviCell.show();
        Bytes header = StreamHeader(uint16_t(width), uint16_t(height));
        ASSERT_EQ(m_adapter->OpenStream(m_window, TRUE, header.data(), int32_t(header.size())), 0);
        ASSERT_EQ(m_adapter->SetPlayRender(WindowHandle(&aviCell), nullptr), 0);
        if (soundOn) {
            ASSERT_EQ(m_adapter->SetMute(FALSE), 0);
            ASSERT_EQ(m_adapter->OpenSound(), 0);
        }
        TempFolder folder("tav-record-sound");
        ASSERT_EQ(m_adapter->StartWndRecord(folder.File("cell").c_str(), kRecordLimitSize, 128, 0, nullptr), 0);
        ASSERT_EQ(
            m_adapter->StartWndRecord(folder.File("avi").c_str(), kRecordLimitSize, 128, 1, WindowHandle(&aviCell)), 0);

        LiveFeed feed;
        feed.adapter = m_adapter.get();
        Play(server, feed, 100);
        if (HasFatalFailure()) return;
        m_adapter->StopWndRecord(nullptr);
        m_adapter->StopWndRecord(WindowHandle(&aviCell));
        m_adapter->Close();
        m_events.Take();

        std::lock_guard<std::mutex> lock(feed.mutex);
        ASSERT_GT(feed.soundAfterKey, 100u) << "four seconds of the server's sound";
        const std::string count = std::to_string(feed.soundAfterKey);
        const std::string packets = "-count_packets -select_streams a -show_entries stream=codec_name,nb_read_packets";
        EXPECT_EQ(Ffprobe(packets, folder.File("avi.avi")), "pcm_alaw," + count);
        EXPECT_EQ(Ffprobe(packets, folder.File("cell.mkv")), "pcm_s16le," + count);
    }
}

TEST_P(TavRecordLive, HbmsStreamsRecordRawWithTheirHeadersAndForeignFramesNowhere) {
    ASSERT_EQ(Open(m_window), 0);
    std::vector<Bytes> frames = Frames(Wrapping::Hbms);
    Feed({frames[0]});  // the stream is known as HBMS from here on
    TempFolder folder("tav-record-hbms");
    // Matroska asked, raw written: only the raw format keeps the display items.
    ASSERT_EQ(m_adapter->StartWndRecord(folder.File("cell").c_str(), 5, 0, 0, nullptr), 0);
    Bytes expected;
    for (size_t i = 1; i < frames.size(); ++i) {
        Feed({frames[i]});
        expected.insert(expected.end(), frames[i].begin() + 32, frames[i].end());
    }
    // Muted (as opened): sound is not decoded but is recorded.
    Bytes soundPayload = ExtensionHeader(Wrapping::Hbms);
    soundPayload.resize(soundPayload.size() + 160, 0xD5);
    Bytes sound = WrapFrame(soundPayload, 99, kZFrameTypeAudio, kZFrameCodecPcma, 8000, 0);
    Feed({sound});
    expected.insert(expected.end(), sound.begin() + 32, sound.end());
    Bytes foreign = frames[1];
    foreign[0] ^= 0xFF;  // not the frame magic
    EXPECT_EQ(m_adapter->InputData(foreign.data(), int32_t(foreign.size()), 1), -1);
    m_adapter->StopWndRecord(nullptr);
    EXPECT_TRUE(ReadFileBytes(folder.File("cell.hbn")) == expected) << "payloads with their HBMS headers, in order";
}

INSTANTIATE_TEST_SUITE_P(Maker, TavRecordLive, ::testing::Values(std::string("ZevoPlayCtrlTav/ZevoPlayCtrlTav.so")));

}  // namespace
