#pragma once
// Drives an event loop in the test's own thread until a condition holds.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtsp/MediaSession.h"
#include "rtsp/MediaSink.h"
#include "rtsp/RtspClient.h"
#include "rtsp/SimpleRtpSource.h"
#include "rtsp/TaskScheduler.h"
#include "rtsp/UsageEnvironment.h"

namespace rtsp {

struct LoopHarness {
    // Delayed tasks follow `clock`; a simulated clock lets a test step through time-outs.
    explicit LoopHarness(IClock& clock = SystemClock()) : scheduler(clock) {}
    TaskScheduler scheduler;
    UsageEnvironment env{scheduler};

    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            scheduler.SingleStep(10000);
        }
        return true;
    }
};

// Replies for a ScriptedRtspServer: a bare 200 OK, and one that carries `sdp`.
inline const std::string kOk = "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\n\r\n";

inline std::string SdpAnswer(const std::string& sdp) {
    return "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\nContent-Type: application/sdp\r\nContent-Length: " +
           std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
}

// An RTP packet of payload type `type` in a "$" frame of `channel`.
inline std::string RtpFrame(uint8_t channel, uint8_t type, uint16_t sequence, const std::string& payload) {
    std::string packet = {char(0x80), char(type), char(sequence >> 8), char(sequence & 0xFF), 0, 0, 0, 1, 0, 0, 0, 2};
    packet += payload;
    std::string frame = {'$', char(channel), char(packet.size() >> 8), char(packet.size() & 0xFF)};
    return frame + packet;
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The answer a request got.
struct Answer {
    bool done = false;
    int code = -9999;
    std::string text;
};

inline RtspClient::ResponseHandler Into(Answer& answer) {
    return [&answer](RtspClient&, int code, const std::string& text) {
        answer.done = true;
        answer.code = code;
        answer.text = text;
    };
}

// DESCRIBE, the media session from its SDP, and SETUP of its first subsession. Answers
// the SETUP's answer, or the failure before it (code -9998 when no session could be made).
inline Answer DescribeAndSetUpFirst(LoopHarness& loop, RtspClient& client, RtspTransport transport,
                                    std::unique_ptr<MediaSession>& session) {
    Answer describe;
    client.SendDescribeCommand(Into(describe));
    if (!loop.RunUntil([&] { return describe.done; }) || describe.code != 0) return describe;
    session = MediaSession::CreateNew(loop.env, describe.text);
    if (!session || session->Subsessions().empty() || !session->Subsessions()[0]->Initiate()) {
        return Answer{true, -9998, loop.env.GetResultMsg()};
    }
    Answer setup;
    client.SendSetupCommand(*session->Subsessions()[0], Into(setup), transport);
    loop.RunUntil([&] { return setup.done; });
    return setup;
}

// A client of `url` whose first subsession DescribeAndSetUpFirst set up:
// `setup` is the SETUP's answer, or the failure before it.
struct SetUpClient {
    SetUpClient(LoopHarness& loop, const std::string& url, RtspTransport transport)
        : client(RtspClient::CreateNew(loop.env, url)),
          setup(DescribeAndSetUpFirst(loop, *client, transport, session)) {}
    MediaSubsession& Video() const { return *session->Subsessions()[0]; }
    std::unique_ptr<RtspClient> client;
    std::unique_ptr<MediaSession> session;
    Answer setup;
};

// A sink that counts the frames it pulls.
class CountingSink : public MediaSink {
public:
    explicit CountingSink(UsageEnvironment& env, size_t bufferSize = 200000) : MediaSink(env), m_buffer(bufferSize) {}
    ~CountingSink() override { StopPlaying(); }

    int frames = 0;
    size_t bytes = 0;
    unsigned truncated = 0;
    bool closed = false;
    std::vector<uint8_t> lastFrame;

protected:
    bool ContinuePlaying() override {
        if (!m_source) return false;
        return m_source->GetNextFrame(
            m_buffer.data(), static_cast<unsigned>(m_buffer.size()),
            [this](unsigned size, unsigned truncatedBytes, timeval, unsigned) {
                ++frames;
                bytes += size;
                truncated += truncatedBytes;
                lastFrame.assign(m_buffer.begin(), m_buffer.begin() + size);
                ContinuePlaying();
            },
            [this] {
                closed = true;
                OnSourceClosure();
            });
    }

private:
    std::vector<uint8_t> m_buffer;
};

}  // namespace rtsp
