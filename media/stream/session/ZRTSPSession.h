#pragma once
// One stream: its RTSP connection and media session. Drives OPTIONS,
// DESCRIBE, one SETUP per subsession and PLAY, later PAUSE, resume and the
// key-frame request; supervises each request with an 8 s time-out (blocking and
// non-blocking sessions alike), keeps the server's session alive, and reports
// every outcome, and a connection lost while playing, to the event callback and
// to its owner.
// Everything runs on the owning thread's event loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "rtsp/MediaSession.h"
#include "rtsp/MediaSubsessionIterator.h"
#include "rtsp/RtspClient.h"
#include "rtsp/UsageEnvironment.h"
#include "stream/KolStream.h"

class ZMediaSession;

// The core's transport for a library transport code; false for an unknown code.
bool ToRtspTransport(int32_t code, rtsp::RtspTransport& transport);

class ZRTSPSession {
public:
    // Returned while the answer of a command is awaited; the completion function answers it.
    static constexpr int32_t kPending = static_cast<int32_t>(0xF0000000u);
    // Phases given to the completion function.
    enum Phase : int32_t { kPhaseSetup = 2, kPhasePlay = 3, kPhasePause = 4, kPhaseKeyFrame = 6 };
    enum State : int32_t { kClosed = 0, kSettingUp = 1, kSetUp = 2, kPlaying = 4, kPaused = 5 };
    using CompletionFunc = std::function<void(int32_t result, int32_t phase)>;

    explicit ZRTSPSession(rtsp::UsageEnvironment& env);
    ~ZRTSPSession();
    ZRTSPSession(const ZRTSPSession&) = delete;
    ZRTSPSession& operator=(const ZRTSPSession&) = delete;

    int32_t Setup(const std::string& url, rtsp::RtspTransport transport, CompletionFunc completion, bool nonBlocking);
    int32_t Play(double begin, double end, CompletionFunc completion);
    int32_t Pause(CompletionFunc completion);
    int32_t SetKeyFrame(CompletionFunc completion);
    // Closes the session when it is not closed already; always 1.
    int32_t Close();

    // Copies the stream header: the SDP of an "H264" stream, the decoded
    // "decode-header" of a "ZPF-GENERIC" stream. 0, -1, or -3 (too small).
    int32_t GetStreamHeader(ZStreamHeaderBuffer& buffer) const;
    // Codec and, for H.264, picture size from the SDP. 0 when the size was found.
    int32_t GetMediaInfo(ZStreamMediaInfo& info) const;

    // Each callback is taken only when none is set yet.
    void SetCallbacks(ZStreamHandle id, ZStreamFrameCallback frameCallback, void* frameUser,
                      ZStreamEventCallback eventCallback, void* eventUser);
    // Runs once the set-up of a non-blocking session has ended (true: every SETUP
    // succeeded; runs before a remembered play).
    void SetSetupDoneHook(std::function<void(bool ok)> hook) { m_setupDoneHook = std::move(hook); }
    void SetFramingOption(int32_t value) { m_framingOption = value; }
    int32_t State() const { return m_state; }
    ZStreamHandle Id() const { return m_id; }
    // The interval for a server's session time-out in seconds (0: none given, RTSP's 60 s).
    static unsigned KeepAliveIntervalMs(unsigned sessionTimeoutSeconds);
    // RTP packets received by all subsessions.
    uint64_t PacketCount() const;

private:
    void CloseRTSPSession();
    void Report(int32_t result, uint32_t event, const char* text, int32_t phase);
    bool TakeAnswer(const char* entryLine, const char* lateLine);
    void SuperviseRequest(void (ZRTSPSession::*onTimeout)());
    // Starts a request of `phase`, watched by `onTimeout`; `completion` hears its end.
    void BeginRequest(int32_t phase, CompletionFunc completion, void (ZRTSPSession::*onTimeout)());
    // The request just begun could not be sent: nothing is watched, pending or to be told.
    void AbandonRequest();
    // A request on the set-up session (pause, key frame) answered through `after`: 0
    // once closed, `failure` while setting up or when it cannot be sent.
    using SessionSend = unsigned (rtsp::RtspClient::*)(rtsp::MediaSession&, rtsp::RtspClient::ResponseHandler);
    int32_t RequestOnSession(int32_t phase, int32_t failure, CompletionFunc completion, SessionSend send,
                             void (ZRTSPSession::*after)(int, const std::string&));
    void StopSupervision();

    void AfterOptions(int code, const std::string& text);
    void AfterDescribe(int code, const std::string& text);
    bool SetupMediaSession(const std::string& sdp);
    void SetupStream();
    void AfterSetup(int code, const std::string& text);
    void AfterPlay(int code, const std::string& text);
    void AfterResume(int code, const std::string& text);
    void AfterPause(int code, const std::string& text);
    void AfterSetParameter(int code, const std::string& text);
    void OptionsTimeout();
    void DescribeTimeout();
    void SetupTimeout();
    void PlayTimeout();
    void PauseTimeout();
    void SetupFailed(uint32_t event, const char* text);
    void OnConnectionLost(const std::string& reason);

    void InjectMediaSink();
    void OnSessionStartPlaying();
    void HeartbeatTask();
    void SubsessionAfterPlaying(rtsp::MediaSubsession* subsession);

    rtsp::UsageEnvironment& m_env;
    std::unique_ptr<rtsp::RtspClient> m_client;
    std::unique_ptr<ZMediaSession> m_mediaSession;
    std::unique_ptr<rtsp::MediaSubsessionIterator> m_setupIterator;
    rtsp::RtspTransport m_transport = rtsp::RtspTransport::Udp;
    int32_t m_framingOption = 1;
    unsigned m_watchingCSeq = 0;
    rtsp::TaskToken m_timeoutTask = 0;
    rtsp::TaskToken m_durationTask = 0;
    rtsp::TaskToken m_keepAliveTask = 0;
    unsigned m_keepAliveMs = 55000;
    double m_duration = 0;
    int32_t m_state = kClosed;

    ZStreamHandle m_id = 0;
    ZStreamFrameCallback m_frameCallback = nullptr;
    void* m_frameUser = nullptr;
    ZStreamEventCallback m_eventCallback = nullptr;
    void* m_eventUser = nullptr;

    CompletionFunc m_completion;
    int32_t m_pendingMarker = 0;
    int32_t m_result = 0;
    int32_t m_phase = -1;
    bool m_playWanted = false;
    std::function<void(bool ok)> m_setupDoneHook;
    bool m_nonBlocking = false;
    std::string m_sdp;
    // Tasks that outlive a request look here before touching the session.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
