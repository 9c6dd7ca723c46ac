// Network video streams through the library's exports, against the GStreamer
// RTSP server and a scripted RTSP peer that records what it is asked.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RtspTestServer.h"
#include "codec/H264Sps.h"
#include "device/DeviceErrors.h"
#include "device/IStreamCB.h"
#include "device/ZevoDevice.h"
#include "rtsp/tests/ScriptedRtspServer.h"
#include "stream/KolStream.h"
#include "stream/ZFrameHeader.h"

namespace {

// Records what a stream delivers and lets the test wait for it. The callbacks may run on another
// thread, so the mutex guards the recorded lists and nullHeader, and each arrival wakes the
// waiting test through `changed`. The sink lives on the test's stack: its reference count is only
// there to be checked and frees nothing.
class FrameSink : public IStreamCB {
public:
    int32_t AddRef() override { return ++references; }
    // Returns the count before the decrement, so giving up the last reference yields 1 and not 0.
    int32_t Release() override { return references--; }
    int32_t BegStreamCB(const void* header, int length) override {
        std::lock_guard<std::mutex> lock(mutex);
        // Copies the header, so the test does not depend on the buffer after the callback. A null
        // header becomes an empty string, and nullHeader tells it apart from a header of length 0.
        begins.push_back(header ? std::string(static_cast<const char*>(header), static_cast<size_t>(length)) : "");
        nullHeader = header == nullptr;
        changed.notify_all();
        return 0;
    }
    // A frame is a ZFrameHeader followed directly by its payload. Only H.264 key frames are
    // searched for a picture size, and that happens before the lock is taken so that a waiting
    // test is not held up by the parsing.
    int32_t StreamCB(const void* frame, int length, int flag) override {
        ZFrameHeader header;
        // Copied out because the frame is a plain byte buffer that need not be aligned for the
        // header's fields.
        std::memcpy(&header, frame, sizeof header);
        const auto* payload = static_cast<const uint8_t*>(frame) + sizeof header;
        int width = 0, height = 0;
        bool sized = header.codec == kZFrameCodecH264 && header.frameType == kZFrameTypeVideoKey &&
                     ParseH264SpsSize(payload, static_cast<int>(header.payloadLength), &width, &height) == 1;
        std::lock_guard<std::mutex> lock(mutex);
        if (sized) pictureSizes.push_back(std::to_string(width) + "x" + std::to_string(height));
        EXPECT_EQ(flag, 1);
        // The length covers the 32 bytes of the header too: a payload of 1000 bytes arrives as
        // 1032.
        EXPECT_EQ(static_cast<uint32_t>(length), header.payloadLength + 32);
        frames.push_back(header);
        changed.notify_all();
        return 0;
    }
    int32_t EndStreamCB() override { return 0; }
    int32_t Reserved1(int, int) override { return 0; }
    int32_t Reserved2(int, int) override { return 0; }

    bool WaitVideo(size_t count, int ms = 20000) {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is evaluated with the mutex held, so it may call Video() but nothing that
        // locks again.
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return Video().size() >= count; });
    }
    // A joined stream may begin between key frames: wait for the first that carries its size.
    bool WaitSizedKeyFrame(int ms = 20000) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !pictureSizes.empty(); });
    }
    bool WaitBegin(int ms = 20000) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !begins.empty(); });
    }
    // The caller must hold the mutex. Locking here would hang WaitVideo, which already holds it,
    // because std::mutex cannot be locked twice by one thread.
    std::vector<ZFrameHeader> Video() const {
        std::vector<ZFrameHeader> video;
        for (const auto& f : frames)
            if (f.codec == kZFrameCodecH264) video.push_back(f);
        return video;
    }

    // Atomic because the tests read it without taking the mutex.
    std::atomic<int> references{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> begins;
    bool nullHeader = false;
    std::vector<ZFrameHeader> frames;
    std::vector<std::string> pictureSizes;  // from the parameter sets of key frames
};

// A separate void function, as ASSERT needs one. A failure ends only this helper, and the calling
// test goes on.
void StartOrFail(RtspTestServer& server) {
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
}

void ExpectLivePictures(FrameSink& sink) {
    ASSERT_TRUE(sink.WaitVideo(10));
    ASSERT_TRUE(sink.WaitSizedKeyFrame());
    // Locked only after both waits, since they take the same mutex themselves.
    std::lock_guard<std::mutex> lock(sink.mutex);
    for (const ZFrameHeader& frame : sink.Video()) EXPECT_EQ(frame.magic, kZFrameMagic);
    // The picture size travels in the key frames' parameter sets (start codes, session option 1).
    ASSERT_FALSE(sink.pictureSizes.empty());
    for (const std::string& size : sink.pictureSizes) EXPECT_EQ(size, "320x240");
}

// Starts the library of the non-blocking streams once for the whole suite. A test that stops it
// has to start it again, as the last one does, because the other tests and the teardown count on
// it running.
class VideoStreamTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(ZSreamNonBlockInit(), 0); }
    static void TearDownTestSuite() { ZStreamNonBlockUninit(); }
};

TEST_F(VideoStreamTest, NonBlockingStreamsDeliverLiveFramesWithTheirHeader) {
    EXPECT_EQ(ZSreamNonBlockInit(), 0);  // a second start changes nothing
    RtspTestServer server;
    StartOrFail(server);
    // Kind 1 must call BegStreamCB with a null header, kind 2 with one that names the codec.
    struct Case {
        int kind;
        bool asksHeader;
    } cases[] = {{1, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FrameSink sink;
        IVideoStream* stream = ZCreateStreamNonBlock();
        ASSERT_NE(stream, nullptr);
        stream->SetStreamKind(c.kind);
        ASSERT_EQ(stream->Open(server.Url().c_str(), &sink, ZSTREAM_TRANSPORT_INTERLEAVED, 1), 0);
        EXPECT_EQ(sink.references, 1);
        // A non-blocking Open returns before the stream has begun, so the begin callback has to be
        // waited for; the blocking test below may check it at once.
        ASSERT_TRUE(sink.WaitBegin());
        ExpectLivePictures(sink);
        {
            std::lock_guard<std::mutex> lock(sink.mutex);
            ASSERT_EQ(sink.begins.size(), 1u);
            EXPECT_EQ(sink.nullHeader, !c.asksHeader);
            if (c.asksHeader) {
                EXPECT_NE(sink.begins[0].find("H264"), std::string::npos);
            }
            bool audio = false;
            for (const auto& f : sink.frames) audio = audio || f.codec == kZFrameCodecPcma;
            EXPECT_TRUE(audio);
        }
        EXPECT_EQ(stream->Control(ZSTREAM_KEY_FRAME, nullptr), 0);
        EXPECT_EQ(stream->Close(), 0);
        EXPECT_EQ(sink.references, 0);
        // Read without the mutex, which is right only because Close has returned and no callback
        // may run any more. The pause gives a late one the time to show itself.
        size_t after = sink.frames.size();  // no callback runs after Close
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(sink.frames.size(), after);
        EXPECT_EQ(stream->Control(ZSTREAM_KEY_FRAME, nullptr), 0);  // closed: no effect
        EXPECT_EQ(stream->Release(), 1);
    }
}

// Here Open returns only after the exchange with the server, so begin header and media information
// can be read without waiting.
TEST_F(VideoStreamTest, BlockingStreamsPassFramesThrough) {
    RtspTestServer server;
    StartOrFail(server);
    FrameSink sink;
    IVideoStream* stream = CreateRTPStream();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->Open(server.Url().c_str(), &sink, ZSTREAM_TRANSPORT_UDP, 1), 0);
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        ASSERT_EQ(sink.begins.size(), 1u);  // before Open returned
        EXPECT_NE(sink.begins[0].find("H264"), std::string::npos);
    }
    ExpectLivePictures(sink);
    ZStreamMediaInfo info{};
    EXPECT_EQ(stream->Control(ZSTREAM_MEDIA_INFO, &info), 0);
    EXPECT_EQ(info.codec, kZFrameCodecH264);
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    // An unknown control code is reported as an error.
    EXPECT_EQ(stream->Control(99, nullptr), ZDEV_ERR_STREAM_CONTROL);
    EXPECT_EQ(stream->Close(), 0);
    EXPECT_EQ(sink.references, 0);
    // Closing the last blocking stream leaves the non-blocking streams' library running.
    FrameSink other;
    IVideoStream* nonBlocking = ZCreateStreamNonBlock();
    ASSERT_EQ(nonBlocking->Open(server.Url().c_str(), &other, ZSTREAM_TRANSPORT_INTERLEAVED, 1), 0);
    ExpectLivePictures(other);
    // Released without a Close before it. The sink's count is 0 right afterwards, so Release has
    // to end an open stream and let go of the sink itself.
    nonBlocking->Release();
    EXPECT_EQ(other.references, 0);
    stream->Release();
}

// Covers both kinds of stream: arguments refused before anything is opened, then a server that
// says no. In each case the sink's count must be back at 0, or the stream would keep a pointer to
// a sink that is about to go away.
TEST_F(VideoStreamTest, OpenFailuresReleaseTheSink) {
    FrameSink sink;
    IVideoStream* blocking = CreateRTPStream();
    IVideoStream* nonBlocking = ZCreateStreamNonBlock();
    for (IVideoStream* stream : {blocking, nonBlocking}) {
        EXPECT_EQ(stream->Open(nullptr, &sink, 0, 1), ZDEV_ERR_ARGUMENT);
        EXPECT_EQ(stream->Open("rtsp://127.0.0.1:1/x", nullptr, 0, 1), ZDEV_ERR_ARGUMENT);
        EXPECT_EQ(stream->OpenRecord("rtsp://127.0.0.1:1/x", 1, nullptr, "B", &sink, ""), ZDEV_ERR_ARGUMENT);
        // The times become part of a query, so a start time with an & in it would add a parameter
        // of its own and is refused.
        EXPECT_EQ(stream->OpenRecord("rtsp://127.0.0.1:1/x", 1, "A&x=1", "B", &sink, ""), ZDEV_ERR_ARGUMENT);
        EXPECT_EQ(sink.references, 0);
    }
    rtsp::ScriptedRtspServer refusing({"RTSP/1.0 404 Not Found\r\nCSeq: {cseq}\r\n\r\n", "CLOSE"});
    // Only the blocking stream can report the refusal here; a non-blocking Open returns before the
    // server has answered.
    EXPECT_EQ(blocking->Open(refusing.Url().c_str(), &sink, 0, 1), ZDEV_ERR_STREAM_OPEN);
    EXPECT_EQ(sink.references, 0);
    EXPECT_TRUE(sink.begins.empty());
    blocking->Release();
    nonBlocking->Release();
}

// The server answers 404, which is enough because only the URL of the first request matters. An
// empty property must leave out the parameter altogether and not send it without a value.
TEST_F(VideoStreamTest, OpenRecordAsksForThePlaybackUrl) {
    struct Case {
        const char* property;
        std::string query;
    } cases[] = {
        {"", "/recordType=1&startTime=20260101000000&endTime=20260101000100"},
        {"P-9", "/recordType=1&startTime=20260101000000&endTime=20260101000100&property=P-9"},
    };
    for (bool nonBlocking : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nonBlocking ? "non-blocking " : "blocking ") + c.property);
            rtsp::ScriptedRtspServer server({"RTSP/1.0 404 Not Found\r\nCSeq: {cseq}\r\n\r\n", "CLOSE"});
            FrameSink sink;
            IVideoStream* stream = nonBlocking ? ZCreateStreamNonBlock() : CreateRTPStream();
            int result =
                stream->OpenRecord(server.Url().c_str(), 1, "20260101000000", "20260101000100", &sink, c.property);
            if (nonBlocking) {
                EXPECT_EQ(result, 0);  // the exchange runs in the background
                // Polls for the first request for up to 2000 * 5 ms, about 10 seconds, since the
                // background exchange may not have started when OpenRecord returns.
                for (int i = 0; i < 2000 && server.Requests().empty(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            } else {
                EXPECT_EQ(result, ZDEV_ERR_RECORD_OPEN);
            }
            auto requests = server.Requests();
            ASSERT_FALSE(requests.empty());
            std::string line = requests[0].substr(0, requests[0].find("\r\n"));
            std::string url = server.Url() + c.query;
            // The spaces around the URL make this a match of the whole address: a parameter too
            // many at its end would fail.
            EXPECT_NE(line.find(" " + url + " RTSP/1.0"), std::string::npos) << line;
            stream->Release();
        }
    }
}

TEST_F(VideoStreamTest, BlockingStreamsKeepTheStreamLibraryOnlyWhileOpen) {
    // Each client its own pipeline: gst-rtsp-server 1.22 can hang for good when the PLAY
    // of a second client (with its Range, as RFC 2326 allows) seeks a shared live media
    // that a first client plays; under load the second open then timed out.
    RtspTestServer server(RtspTestServerOptions::Unshared());
    StartOrFail(server);
    ZStreamNonBlockUninit();  // only the blocking streams hold the library now
    // Probes the library by opening a stream. A handle of 0 or more means it is running, and the
    // probe is closed at once so that it does not disturb the count of open streams.
    auto libraryRuns = [&] {
        ZStreamHandle probe = ZStreamOpen(server.Url().c_str(), ZSTREAM_TRANSPORT_INTERLEAVED, nullptr, nullptr);
        if (probe >= 0) ZStreamClose(probe);
        return probe >= 0;
    };
    EXPECT_FALSE(libraryRuns());
    FrameSink first, second;
    IVideoStream* one = CreateRTPStream();
    IVideoStream* two = CreateRTPStream();
    ASSERT_EQ(one->Open(server.Url().c_str(), &first, ZSTREAM_TRANSPORT_INTERLEAVED, 1), 0);
    ASSERT_EQ(two->Open(server.Url().c_str(), &second, ZSTREAM_TRANSPORT_INTERLEAVED, 1), 0);
    one->Close();
    size_t before;
    {
        std::lock_guard<std::mutex> lock(second.mutex);
        // Counted after the first stream was closed, so the five further frames waited for below
        // prove that the second one is still being served.
        before = second.Video().size();
    }
    EXPECT_TRUE(second.WaitVideo(before + 5));
    EXPECT_TRUE(libraryRuns());
    two->Close();
    // The library stops with the last Close; both stream objects still exist at this point and are
    // released only afterwards.
    EXPECT_FALSE(libraryRuns());
    one->Release();
    two->Release();
    EXPECT_EQ(ZSreamNonBlockInit(), 0);
}

}  // namespace
