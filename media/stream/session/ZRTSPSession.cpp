/*
 * Runs an RTSP stream as a chain of asynchronous commands on one event loop. Setup sends OPTIONS,
 * and from there each answer handler sends the next command, through DESCRIBE and the SETUPs,
 * until m_state reaches kSetUp and Play can attach sinks and start the data. A single set of
 * fields (m_watchingCSeq, m_timeoutTask, m_completion) tracks the request in flight, so there is
 * room for one watched request at a time. Outcomes leave through Report, to the event callback
 * first and then to the completion function. SetCallbacks has to come before the first Play,
 * because the sinks receive the frame callback when they are created.
 */
#include "stream/session/ZRTSPSession.h"

#include <algorithm>
#include <cstring>

#include "rtsp/MediaSubsessionIterator.h"
#include "rtsp/NetUtil.h"
#include "stream/log/KsLog.h"
#include "stream/rtp/ZFramedRTPSource.h"
#include "stream/session/StreamHeader.h"
#include "stream/session/ZMediaSession.h"
#include "stream/session/ZMediaSubsession.h"
#include "stream/sinks/ZDummyFrameSink.h"
#include "stream/sinks/ZG711AudioSink.h"
#include "stream/sinks/ZGenericFrameSink.h"
#include "stream/sinks/ZH264FrameVideoSink.h"

// The output is written only for a known code; on false it keeps whatever the caller had in it.
bool ToRtspTransport(int32_t code, rtsp::RtspTransport& transport) {
    switch (code) {
    case ZSTREAM_TRANSPORT_INTERLEAVED:
        transport = rtsp::RtspTransport::Interleaved;
        return true;
    case ZSTREAM_TRANSPORT_UDP:
        transport = rtsp::RtspTransport::Udp;
        return true;
    case ZSTREAM_TRANSPORT_BACK_CONNECT:
        transport = rtsp::RtspTransport::BackConnect;
        return true;
    default:
        return false;
    }
}

namespace {
// In microseconds, the unit ScheduleDelayedTask takes. The clock restarts for each request, so a
// set-up with two subsessions (OPTIONS, DESCRIBE, two SETUPs) may take up to 4 x 8 = 32 s before
// it fails.
constexpr int64_t kCommandTimeoutUs = 8000000;
constexpr int kMinReceiveBuffer = 131072;
const char kUserAgent[] = "ZRTSPSession (LIVE555 Streaming Media v0.0.0.19(2012.12.19))";

// Events: 0xFFFF0000 + kind + RTSP command number.
constexpr uint32_t kFailure = 0xFFFF0000;
// For example, a DESCRIBE that times out gives 0xFFFF1000 + 2 = 0xFFFF1002, which the event
// callback receives as the int32_t -61438.
constexpr uint32_t kTimeout = 0xFFFF1000;
constexpr uint32_t kSuccess = 0xFFFF2000;
// Resume has a number of its own although it is a form of PLAY, so a listener can tell the two
// answers apart.
constexpr uint32_t kOptions = 1, kDescribe = 2, kSetup = 3, kPlay = 4, kPause = 6, kSetParameter = 7, kResume = 8;
}  // namespace

ZRTSPSession::ZRTSPSession(rtsp::UsageEnvironment& env) : m_env(env) {}

// Calls CloseRTSPSession directly rather than Close, so the clean-up also runs when the state is
// already kClosed. The timers capture this and must be cancelled before the object goes.
ZRTSPSession::~ZRTSPSession() {
    KsTrace("ZRTSPSession is destroying...%p\n", static_cast<void*>(this));
    CloseRTSPSession();
}

void ZRTSPSession::SetCallbacks(ZStreamHandle id, ZStreamFrameCallback frameCallback, void* frameUser,
                                ZStreamEventCallback eventCallback, void* eventUser) {
    // The user pointer is taken together with its callback, so a later call can't pair an old
    // callback with a new pointer. The id has no such guard and follows the latest call.
    if (!m_frameCallback) {
        m_frameCallback = frameCallback;
        m_frameUser = frameUser;
    }
    if (!m_eventCallback) {
        m_eventCallback = eventCallback;
        m_eventUser = eventUser;
    }
    m_id = id;
}

// Sums only subsessions whose source is a ZFramedRTPSource; others add nothing. The counts live in
// the sources, so the total falls back to 0 once the session is closed.
uint64_t ZRTSPSession::PacketCount() const {
    uint64_t total = 0;
    if (!m_mediaSession) return 0;
    for (const auto& subsession : m_mediaSession->Subsessions())
        if (const ZFramedRTPSource* source = static_cast<ZMediaSubsession*>(subsession.get())->FrameSource())
            total += source->PacketCount();
    return total;
}

// Ends the current request. Marker, result and phase are stored before anyone is called, so a
// callback that queries the session sees the finished state.
void ZRTSPSession::Report(int32_t result, uint32_t event, const char* text, int32_t phase) {
    m_pendingMarker = 0;
    m_result = result;
    m_phase = phase;
    if (m_eventCallback) m_eventCallback(m_id, static_cast<int32_t>(event), text, m_eventUser);
    // The completion is moved to a local and the member cleared before the call, so it runs once
    // and may itself begin a new request, whose own completion is then not wiped. The explicit
    // null is needed because a moved-from std::function has an unspecified value.
    CompletionFunc completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion) completion(result, phase);
}

// Replaces any running time-out, so at most one is armed. The set-up chain calls this again for
// each command to give it a fresh window while keeping the completion stored by BeginRequest.
void ZRTSPSession::SuperviseRequest(void (ZRTSPSession::*onTimeout)()) {
    StopSupervision();
    m_timeoutTask = m_env.Scheduler().ScheduleDelayedTask(kCommandTimeoutUs, [this, onTimeout] {
        // The task has fired, so its token is dropped before the handler runs and can arm another.
        m_timeoutTask = 0;
        (this->*onTimeout)();
    });
    KsTrace("addTimeoutSupervision fTimeoutTask = %llu ZRTSPSession = %p.\n",
            static_cast<unsigned long long>(m_timeoutTask), static_cast<void*>(this));
}

void ZRTSPSession::StopSupervision() { m_env.Scheduler().UnscheduleDelayedTask(m_timeoutTask); }

// Arms the time-out before the command is sent. A caller whose send returns 0 must therefore undo
// this, or the timer would later report a request that never left.
void ZRTSPSession::BeginRequest(int32_t phase, CompletionFunc completion, void (ZRTSPSession::*onTimeout)()) {
    m_pendingMarker = kPending;
    m_phase = phase;
    m_completion = std::move(completion);
    SuperviseRequest(onTimeout);
}

// Tells nobody: the caller passes the failure on as its return value, so running the completion as
// well would report it twice.
void ZRTSPSession::AbandonRequest() {
    StopSupervision();
    m_completion = nullptr;
    m_pendingMarker = 0;
}

// Every answer handler calls this first. A nonzero m_watchingCSeq means an answer is still
// awaited; the time-out handlers set it to 0, so an answer that comes after its time-out is
// recognised here and yields false. Both arguments are format strings: entryLine must take one
// pointer and lateLine one unsigned.
bool ZRTSPSession::TakeAnswer(const char* entryLine, const char* lateLine) {
    KsTrace(entryLine, static_cast<void*>(this));
    KsTrace("removeTimeoutSupervision fTimeoutTask = %llu, fWatchingCSeq = %u ZRTSPSession = %p.\n",
            static_cast<unsigned long long>(m_timeoutTask), m_watchingCSeq, static_cast<void*>(this));
    StopSupervision();
    if (m_watchingCSeq == 0) {
        KsWarning(lateLine, m_watchingCSeq);
        return false;
    }
    m_watchingCSeq = 0;
    return true;
}

// ---- set-up ----

int32_t ZRTSPSession::Setup(const std::string& url, rtsp::RtspTransport transport, CompletionFunc completion,
                            bool nonBlocking) {
    // With nonBlocking the outcome goes to the event callback and the set-up hook, and the
    // completion is dropped below. The return value then says only whether OPTIONS could be sent,
    // not whether the stream exists.
    m_nonBlocking = nonBlocking;
    m_transport = transport;
    m_client = rtsp::RtspClient::CreateNew(m_env, url);
    if (!m_client) {
        KsError("Failed to create fRTSPClient = %p.\n", static_cast<void*>(m_client.get()));
        return ZSTREAM_ERR_SETUP;
    }
    m_client->SetUserAgent(kUserAgent);
    m_client->SetConnectionLostHandler([this](int, const std::string& reason) { OnConnectionLost(reason); });
    KsTrace("ZRTSPClient::createNew this = %p.\n", static_cast<void*>(m_client.get()));
    // Set before anything is sent, so that a Play arriving during the set-up is remembered instead
    // of refused.
    m_state = kSettingUp;
    BeginRequest(kPhaseSetup, std::move(completion), &ZRTSPSession::OptionsTimeout);
    m_watchingCSeq = m_client->SendOptionsCommand(
        [this](rtsp::RtspClient&, int code, const std::string& text) { AfterOptions(code, text); });
    if (m_nonBlocking) {
        KsTrace("NOBLOCK: SETUP IS COMPLETED, fWatchingCSeq(0x%x).\n", m_watchingCSeq);
        m_completion = nullptr;
        if (!m_watchingCSeq) StopSupervision();
        return m_watchingCSeq ? 0 : ZSTREAM_ERR_SETUP;
    }
    KsTrace("BLOCK: SETUP IS COMPLETED, fWatchingCSeq(0x%x).\n", m_watchingCSeq);
    // A sequence number of 0 means the command was not sent. No answer will come, so the time-out
    // is stopped and the error returned directly.
    if (!m_watchingCSeq) {
        m_completion = nullptr;
        StopSupervision();
        return ZSTREAM_ERR_SETUP;
    }
    return kPending;
}

// Closes first, so the hook, the event callback and the completion find the session in kClosed.
// The completion still gets its call because closing leaves m_completion alone.
void ZRTSPSession::SetupFailed(uint32_t event, const char* text) {
    Close();
    if (m_nonBlocking && m_setupDoneHook) m_setupDoneHook(false);
    Report(ZSTREAM_ERR_SETUP, event, text, kPhaseSetup);
}

void ZRTSPSession::AfterOptions(int code, const std::string& text) {
    if (!TakeAnswer("continueAfterOPTIONS pThis = %p.\n",
                    "Failed to send OPTIONS pThis->fWatchingCSeq = %u (late answer).\n")) {
        Close();
        return;
    }
    if (code != 0) {
        KsError("Failed to send OPTIONS pThis->fWatchingCSeq = %d resultCode = %d.\n", 0, code);
        SetupFailed(kFailure + kOptions, text.c_str());
        return;
    }
    KsTrace(" \"OPTIONS\" request returned: \r\n %s \r\n", text.c_str());
    // Only the timer is renewed here, not the whole request: the set-up counts as one request of
    // phase kPhaseSetup until its last SETUP is answered.
    SuperviseRequest(&ZRTSPSession::DescribeTimeout);
    m_watchingCSeq =
        m_client->SendDescribeCommand([this](rtsp::RtspClient&, int c, const std::string& t) { AfterDescribe(c, t); });
    if (!m_watchingCSeq) SetupFailed(kFailure + kDescribe, m_env.GetResultMsg());
}

// On success the text is the SDP description, from which the subsessions are built before the
// first SETUP goes out.
void ZRTSPSession::AfterDescribe(int code, const std::string& text) {
    if (!TakeAnswer("continueAfterDESCRIBE pThis = %p.\n", "Failed to send DESCRIBE pThis->fWatchingCSeq = %u.\n")) {
        Close();
        return;
    }
    if (code != 0) {
        KsError("Failed to get a SDP description, result Code: %d, error info : %s\r\n", code, text.c_str());
        SetupFailed(kFailure + kDescribe, text.c_str());
        return;
    }
    KsTrace(" \"DESCRIBE\" request returned: \r\n %s \r\n", text.c_str());
    if (!SetupMediaSession(text)) {
        SetupFailed(kFailure + kDescribe, text.c_str());
        return;
    }
    SetupStream();
}

bool ZRTSPSession::SetupMediaSession(const std::string& sdp) {
    std::string server = rtsp::PeerAddressOf(m_client->SocketNum());
    // Cuts the port off at the last colon, so colons inside an IPv6 address survive. Without a
    // colon rfind returns npos and the string stays whole.
    server = server.substr(0, server.rfind(':'));
    m_mediaSession = ZMediaSession::CreateNew(m_env, sdp, m_transport, &m_framingOption, server);
    if (!m_mediaSession) {
        KsError("Failed to create a MediaSession object from the SDP description: %s\r\n", m_env.GetResultMsg());
        return false;
    }
    for (const std::string& reason : m_mediaSession->Description().skippedMedia)
        KsWarning("A medium of the SDP description was left out: %s\r\n", reason.c_str());
    if (!m_mediaSession->HasSubsessions()) {
        KsError("This session has no media subsessions (i.e., \"m=\" lines)\r\n");
        return false;
    }
    KsTrace("Create to createNew fMediaSession = %p, this = %p.\n", static_cast<void*>(m_mediaSession.get()),
            static_cast<void*>(this));
    // A failing subsession doesn't end the loop: the rest are still tried, so one run logs each
    // receiver that can't be created. A single failure is enough to fail the set-up afterwards.
    bool failed = false;
    for (const auto& sub : m_mediaSession->Subsessions()) {
        auto* subsession = static_cast<ZMediaSubsession*>(sub.get());
        if (!subsession->InitiateWithTransport(m_transport)) {
            KsError("Unable to create receiver for \"%s/%s\" subsession: %s\n", subsession->MediumName().c_str(),
                    subsession->CodecName().c_str(), m_env.GetResultMsg());
            failed = true;
            continue;
        }
        KsTrace("Created receiver for \"%s/%s\" subsession (client ports %u-%u)\n", subsession->MediumName().c_str(),
                subsession->CodecName().c_str(), subsession->ClientPortNum(), subsession->ClientPortNum() + 1u);
        rtsp::RtpSource* source = subsession->RtpSourceOf();
        if (!source) continue;
        source->SetPacketReorderingThresholdTime(1000000);
        if (rtsp::UdpSocket* socket = subsession->RtpSocket()) {
            int before = rtsp::GetReceiveBufferSize(socket->Fd());
            // An unreadable size counts as 0, which falls below the minimum and so still leads to
            // the attempt to enlarge the buffer. A buffer that is already 131072 bytes or more is
            // left as it is.
            if (before < 0) {
                KsWarning("getBufferSize() error: \n");
                before = 0;
            }
            if (before < kMinReceiveBuffer) {
                int now = rtsp::IncreaseReceiveBufferTo(socket->Fd(), kMinReceiveBuffer);
                KsTrace("Changed socket receive buffer size for the \"%s/%s\" subsession from %d to %d bytes\n",
                        subsession->MediumName().c_str(), subsession->CodecName().c_str(), before, now);
            }
        }
    }
    if (failed) return false;
    m_sdp = sdp;
    // The iterator keeps its place between answers, which is how SetupStream knows the subsession
    // that is next. It walks m_mediaSession and must be released before it.
    m_setupIterator = std::make_unique<rtsp::MediaSubsessionIterator>(*m_mediaSession);
    return true;
}

// Handles one subsession per call; AfterSetup calls it again for the next. With two subsessions it
// sends two SETUPs, and the third call gets null from Next and moves the state to kSetUp.
void ZRTSPSession::SetupStream() {
    rtsp::MediaSubsession* next = m_setupIterator->Next();
    if (next) {
        SuperviseRequest(&ZRTSPSession::SetupTimeout);
        m_watchingCSeq = m_client->SendSetupCommand(
            *next, [this](rtsp::RtspClient&, int c, const std::string& t) { AfterSetup(c, t); }, m_transport);
        if (!m_watchingCSeq) SetupFailed(kFailure + kSetup, m_env.GetResultMsg());
        return;
    }
    // The length comes from the description's end time, counted from 0 and never negative. It
    // stays 0 when no end is given, and then no closing timer is started.
    if (m_duration == 0) m_duration = std::max(0.0, m_mediaSession->PlayEndTime() - 0.0);
    m_state = kSetUp;
}

void ZRTSPSession::AfterSetup(int code, const std::string& text) {
    if (!TakeAnswer("continueAfterSETUP pThis = %p.\n", "Failed to send SETUP pThis->fWatchingCSeq = %u.\n")) {
        Close();
        return;
    }
    if (code != 0) {
        SetupFailed(kFailure + kSetup, text.c_str());
        return;
    }
    SetupStream();
    // Three outcomes are possible here: kSettingUp when another SETUP is in flight, kClosed when
    // it could not be sent, and kSetUp when none was left. Only the last goes on, so success is
    // reported once, with the text of the final answer.
    if (m_state != kSetUp) return;
    Report(0, kSuccess + kSetup, text.c_str(), kPhaseSetup);
    if (!m_nonBlocking) return;
    if (m_setupDoneHook) m_setupDoneHook(true);
    // The state is checked again because the event callback or the hook may have closed the
    // session in the meantime.
    if (m_playWanted && m_state == kSetUp) {
        KsTrace("NOBLOCK: User have play the session.\n");
        m_playWanted = false;
        Play(0, 0, nullptr);
    }
}

// ---- play, pause, key frame ----

int32_t ZRTSPSession::Play(double begin, double end, CompletionFunc completion) {
    // A closed session answers 0 without sending anything, and the completion is not called.
    if (m_state == kClosed) {
        KsTrace("Session = %p play fRTSPClientState = %d.\n", static_cast<void*>(this), m_state);
        return 0;
    }
    if (m_state == kSettingUp) {
        KsTrace("Setup is not compele fRTSPClientState = %d.\n", m_state);
        // Only the wish is kept. AfterSetup of a non-blocking session later starts playing with
        // the range 0, 0 and without a completion.
        m_playWanted = true;
        return 0;
    }
    KsTrace("Setup is compeled fRTSPClientState = %d.\n", m_state);
    KsTrace("Session = %p start to play fRTSPClientState = %d.\n", static_cast<void*>(this), m_state);
    if (m_state != kSetUp && m_state != kPaused) {
        KsWarning("This operation is not allowed to happen fRTSPClientState = %d.\n", m_state);
        return ZSTREAM_ERR_PLAY;
    }
    BeginRequest(kPhasePlay, m_nonBlocking ? nullptr : std::move(completion), &ZRTSPSession::PlayTimeout);
    // A paused session still has its sinks and timers, so its answer goes to AfterResume, which
    // changes the state but does not start the timers again as AfterPlay would.
    if (m_state == kPaused) {
        auto handler = [this](rtsp::RtspClient&, int c, const std::string& t) { AfterResume(c, t); };
        // A plain resume sends no Range, so the server goes on where it paused.
        m_watchingCSeq = begin == 0 && end == 0 ? m_client->SendResumeCommand(*m_mediaSession, handler)
                                                : m_client->SendPlayCommand(*m_mediaSession, handler, begin, end);
    } else {
        // Sinks are attached before PLAY is sent, so there is a reader for packets that arrive
        // together with the answer or ahead of it.
        InjectMediaSink();
        m_watchingCSeq = m_client->SendPlayCommand(
            *m_mediaSession, [this](rtsp::RtspClient&, int c, const std::string& t) { AfterPlay(c, t); }, begin, end);
    }
    KsTrace(m_nonBlocking ? "NOBLOCK: PLAY IS COMPLETED, fWatchingCSeq(0x%x).\n"
                          : "BLOCK: PLAY IS COMPLETED, fWatchingCSeq(0x%x).\n",
            m_watchingCSeq);
    if (!m_watchingCSeq) {
        AbandonRequest();
        return ZSTREAM_ERR_PLAY;
    }
    return m_nonBlocking ? 0 : kPending;
}

// A late answer is dropped silently, since PlayTimeout has already reported the end of the
// request. A refused PLAY leaves the state at kSetUp, so the caller may try again.
void ZRTSPSession::AfterPlay(int code, const std::string& text) {
    if (!TakeAnswer("continueAfterPLAY pThis = %p.\n", "Failed to send PLAY pThis->fWatchingCSeq = %u.\n")) return;
    if (code != 0) {
        Report(ZSTREAM_ERR_PLAY, kFailure + kPlay, text.c_str(), kPhasePlay);
        return;
    }
    KsTrace("Session  0x%p succeed to play.\n", static_cast<void*>(this));
    Report(0, kSuccess + kPlay, text.c_str(), kPhasePlay);
    OnSessionStartPlaying();
}

void ZRTSPSession::AfterResume(int code, const std::string& text) {
    if (!TakeAnswer("continueAfterRESUME pThis = %p.\n", "Failed to send RESUME pThis->fWatchingCSeq = %u.\n")) {
        // Calls the event callback directly instead of Report, because the completion was already
        // used up by the time-out.
        if (m_eventCallback) m_eventCallback(m_id, static_cast<int32_t>(kFailure + kResume), text.c_str(), m_eventUser);
        return;
    }
    if (code != 0) {
        Report(ZSTREAM_ERR_PLAY, kFailure + kResume, text.c_str(), kPhasePlay);
        return;
    }
    m_state = kPlaying;
    Report(0, kSuccess + kResume, text.c_str(), kPhasePlay);
}

int32_t ZRTSPSession::Pause(CompletionFunc completion) {
    return RequestOnSession(kPhasePause, ZSTREAM_ERR_PAUSE, std::move(completion), &rtsp::RtspClient::SendPauseCommand,
                            &ZRTSPSession::AfterPause);
}

void ZRTSPSession::AfterPause(int code, const std::string& text) {
    if (!TakeAnswer("continueAfterPause pThis = %p.\n", "Failed to send PAUSE pThis->fWatchingCSeq = %u.\n")) return;
    if (code != 0) {
        Report(ZSTREAM_ERR_PAUSE, kFailure + kPause, text.c_str(), kPhasePause);
        return;
    }
    // Changed only on success, and before the report, so a listener can resume at once. A refused
    // PAUSE leaves the state as it was. The keep-alive task goes on while paused, so the server
    // does not drop the session.
    m_state = kPaused;
    Report(0, kSuccess + kPause, text.c_str(), kPhasePause);
}

int32_t ZRTSPSession::SetKeyFrame(CompletionFunc completion) {
    // The -15 is returned only when the request can't be made; a refusal by the server arrives as
    // ZSTREAM_ERR_GENERAL through the completion.
    return RequestOnSession(kPhaseKeyFrame, -15, std::move(completion), &rtsp::RtspClient::SendSetParameterCommand,
                            &ZRTSPSession::AfterSetParameter);
}

int32_t ZRTSPSession::RequestOnSession(int32_t phase, int32_t failure, CompletionFunc completion, SessionSend send,
                                       void (ZRTSPSession::*after)(int, const std::string&)) {
    // Closed is tested before the rest and counts as nothing to do: 0 is returned and the
    // completion is not called.
    if (m_state == kClosed) return 0;
    // While setting up, the requests of the set-up are in flight and the session takes no other.
    if (m_state == kSettingUp || !m_mediaSession) return failure;
    // Non-blocking sessions wait at most as long as blocking ones.
    BeginRequest(phase, std::move(completion), &ZRTSPSession::PauseTimeout);
    // The get() is needed because unique_ptr has no ->* operator. The two member pointers let
    // pause and key frame share this path, one choosing the command and the other the answer
    // handler.
    m_watchingCSeq = (m_client.get()->*send)(
        *m_mediaSession, [this, after](rtsp::RtspClient&, int c, const std::string& t) { (this->*after)(c, t); });
    if (!m_watchingCSeq) {
        AbandonRequest();
        return failure;
    }
    return kPending;
}

void ZRTSPSession::AfterSetParameter(int code, const std::string& text) {
    if (!TakeAnswer("continueAfterSetParamter pThis = %p.\n",
                    "Failed to send SetParamter pThis->fWatchingCSeq = %u.\n")) {
        if (m_eventCallback)
            m_eventCallback(m_id, static_cast<int32_t>(kFailure + kSetParameter), text.c_str(), m_eventUser);
        return;
    }
    if (code != 0) {
        Report(ZSTREAM_ERR_GENERAL, kFailure + kSetParameter, text.c_str(), kPhaseKeyFrame);
        return;
    }
    Report(0, kSuccess + kSetParameter, text.c_str(), kPhaseKeyFrame);
}

// ---- time-outs ----

void ZRTSPSession::OptionsTimeout() {
    KsWarning("continueAfterOPTIONSTimeout fTimeoutTask = %p, ZRTSPSession = %p.\n", nullptr, static_cast<void*>(this));
    // Must be 0 before the failure is handled: it marks the request as no longer awaited, which is
    // what TakeAnswer tests.
    m_watchingCSeq = 0;
    SetupFailed(kTimeout + kOptions, "RTSP OPTION command timeout");
}

void ZRTSPSession::DescribeTimeout() {
    KsWarning("continueAfterDESCRIBETimeout fTimeoutTask = %p, ZRTSPSession = %p.\n", nullptr,
              static_cast<void*>(this));
    m_watchingCSeq = 0;
    SetupFailed(kTimeout + kDescribe, "RTSP DESCRIBE command timeout");
}

void ZRTSPSession::SetupTimeout() {
    KsWarning("continueAfterSETUPTimeout fTimeoutTask = %p, ZRTSPSession = %p.\n", nullptr, static_cast<void*>(this));
    m_watchingCSeq = 0;
    SetupFailed(kTimeout + kSetup, "RTSP SETUP command timeout");
}

void ZRTSPSession::PlayTimeout() {
    KsWarning("continueAfterPLAYTimeout fTimeoutTask = %p, ZRTSPSession = %p.\n", nullptr, static_cast<void*>(this));
    m_watchingCSeq = 0;
    // Back to kSetUp, also when a resume timed out, so the next Play sends a full PLAY command
    // instead of a resume.
    m_state = kSetUp;
    Report(ZSTREAM_ERR_PLAY, kTimeout + kPlay, "RTSP PLAY command timeout", kPhasePlay);
}

void ZRTSPSession::PauseTimeout() {
    KsWarning("continueAfterPauseTimeout fTimeoutTask = %p, ZRTSPSession = %p.\n", nullptr, static_cast<void*>(this));
    m_watchingCSeq = 0;
    // Serves both pause and key-frame requests, so the phase stored by BeginRequest is passed on:
    // 4 tells the owner that a pause expired, 6 a key-frame request. The session state is left
    // unchanged.
    Report(ZSTREAM_ERR_PAUSE, kTimeout + kPause, "RTSP PAUSE command timeout", m_phase);
}

// ---- playing ----

void ZRTSPSession::InjectMediaSink() {
    for (const auto& sub : m_mediaSession->Subsessions()) {
        rtsp::MediaSubsession* subsession = sub.get();
        // Subsessions that already have a sink are skipped, so a Play repeated after a refusal
        // doesn't attach a second one.
        if (!subsession->ReadSource() || subsession->Sink()) continue;
        const std::string& medium = subsession->MediumName();
        const std::string& codec = subsession->CodecName();
        std::unique_ptr<ZFrameSink> sink;
        if (medium == "video") {
            if (codec == "H264")
                sink =
                    std::make_unique<ZH264FrameVideoSink>(m_env, m_id, m_frameCallback, m_frameUser, &m_framingOption);
            else if (codec == "ZPF-GENERIC")
                sink = std::make_unique<ZGenericFrameSink>(m_env, m_id, m_frameCallback, m_frameUser);
        } else if (medium == "audio") {
            // Audio falls into three groups: G.711 gets a real sink, ZPF-GENERIC and MPEG4-GENERIC
            // get none, and other codecs get a dummy sink that takes their data. Video of an
            // unknown codec gets no sink.
            if (codec == "PCMA" || codec == "PCMU") {
                sink = std::make_unique<ZG711AudioSink>(m_env, codec == "PCMA" ? 21 : 22, m_id, m_frameCallback,
                                                        m_frameUser);
            } else if (codec != "ZPF-GENERIC" && codec != "MPEG4-GENERIC") {
                KsTrace("Found unsupport stream(%s, %s), create dummy sink to process it\r\n", medium.c_str(),
                        codec.c_str());
                sink = std::make_unique<ZDummyFrameSink>(m_env);
            }
        }
        if (!sink) continue;
        // The raw pointer is taken before the move, since ownership passes to the subsession on
        // the next line.
        ZFrameSink* started = sink.get();
        subsession->SetSink(std::move(sink));
        // The closing task below keeps no token, so CloseRTSPSession can't cancel it. This weak
        // pointer expires when the session is destroyed and stops the task from using it
        // afterwards.
        std::weak_ptr<bool> alive = m_alive;
        auto afterPlaying = [this, subsession, alive] {
            // The sink is inside its own callback: close it from the event loop.
            m_env.Scheduler().ScheduleDelayedTask(0, [this, subsession, alive] {
                if (!alive.expired()) SubsessionAfterPlaying(subsession);
            });
        };
        ZFramedRTPSource* frames = static_cast<ZMediaSubsession*>(subsession)->FrameSource();
        const bool playing = frames ? started->StartPlaying(*frames, afterPlaying)
                                    : started->StartPlaying(*subsession->ReadSource(), afterPlaying);
        if (!playing) {
            KsError("%s %s startPlaying faield. \r\n", medium.c_str(), codec.c_str());
            break;
        }
    }
}

void ZRTSPSession::SubsessionAfterPlaying(rtsp::MediaSubsession* subsession) {
    // The session may have been closed between scheduling and running this task. The subsession
    // pointer would then dangle, so this test has to come before its first use.
    if (!m_mediaSession) return;
    subsession->CloseSink();
    // One finished stream doesn't end the session: it closes only when no subsession has a sink
    // left.
    for (const auto& sub : m_mediaSession->Subsessions())
        if (sub->Sink()) return;
    KsTrace("Session after playing, invoking RTSP tearDown.\n");
    Close();
}

void ZRTSPSession::OnSessionStartPlaying() {
    m_state = kPlaying;
    const double slop = 5.0;
    if (m_duration > 0) {
        // Five seconds beyond the stated length let the tail of the stream arrive: a 10 s
        // recording is closed 15 s after PLAY was answered, even if the sinks never report an end.
        const double seconds = slop + m_duration;
        m_durationTask = m_env.Scheduler().ScheduleDelayedTask(static_cast<int64_t>(seconds * 1000000), [this] {
            m_durationTask = 0;
            KsTrace("Session after playing, invoking RTSP tearDown.\n");
            Close();
        });
        KsTrace("Schedule delay task(%llu) for sessionTimerHandler. secondsToDelay = %lu\n",
                static_cast<unsigned long long>(m_durationTask), static_cast<unsigned long>(seconds));
    }
    KsTrace("Receiving streamed data (for up to %f seconds) ...\n", m_duration);
    m_keepAliveMs = KeepAliveIntervalMs(m_client->SessionTimeoutParameter());
    // Cancels an earlier heartbeat first, so that playing again doesn't leave two chains running
    // side by side.
    m_env.Scheduler().UnscheduleDelayedTask(m_keepAliveTask);
    m_keepAliveTask = m_env.Scheduler().ScheduleDelayedTask(int64_t(m_keepAliveMs) * 1000, [this] { HeartbeatTask(); });
    KsTrace("Start heart beat task(%llu): %u seconds\n", static_cast<unsigned long long>(m_keepAliveTask),
            m_keepAliveMs / 1000);
}

unsigned ZRTSPSession::KeepAliveIntervalMs(unsigned sessionTimeoutSeconds) {
    // A server reclaims a session whose last sign of life is as old as its time-out, so
    // the keep-alive leaves well before: 5 s before, or half-way for short time-outs.
    unsigned timeoutMs = (sessionTimeoutSeconds ? sessionTimeoutSeconds : 60) * 1000u;
    // A time-out of 60 s, given or assumed, yields 55000 ms; 11 s yields 6000 and 8 s yields 4000.
    // Both branches meet at 5000 for 10 s, and halving keeps short time-outs from reaching zero or
    // wrapping below it.
    return timeoutMs > 10000 ? timeoutMs - 5000 : timeoutMs / 2;
}

// Sends OPTIONS without a handler and without touching m_watchingCSeq, so a heartbeat can't be
// taken for the answer to a request in flight. It re-arms itself each time and the chain ends when
// the client is gone.
void ZRTSPSession::HeartbeatTask() {
    m_keepAliveTask = 0;
    if (!m_client) return;
    m_client->SendOptionsCommand(nullptr);
    m_keepAliveTask = m_env.Scheduler().ScheduleDelayedTask(int64_t(m_keepAliveMs) * 1000, [this] { HeartbeatTask(); });
    KsTrace("Start heart beat task(%llu): %u seconds\n", static_cast<unsigned long long>(m_keepAliveTask),
            m_keepAliveMs / 1000);
}

void ZRTSPSession::OnConnectionLost(const std::string& reason) {
    // A failure of a request in flight has been reported by its own handler; a connection
    // lost while playing or paused is reported here, so the caller can reconnect at once.
    if (m_state != kPlaying && m_state != kPaused) return;
    KsError("RTSP connection lost while playing: %s\n", reason.c_str());
    // Copied because Close destroys the client that is calling this handler, and the string may
    // belong to it. The session is closed before the callback runs, so the callback finds it in
    // kClosed.
    std::string text = reason;
    Close();
    if (m_eventCallback) m_eventCallback(m_id, static_cast<int32_t>(kFailure + kPlay), text.c_str(), m_eventUser);
}

// ---- closing ----

int32_t ZRTSPSession::Close() {
    // Calling this again on a closed session does nothing. It reports nothing either: callers with
    // an outcome to tell do so after it returns.
    if (m_state != kClosed) CloseRTSPSession();
    return 1;
}

// The order matters. Timers go first because their handlers use the session, sinks are closed
// while their sources still exist, and the iterator is released before the media session it walks.
// A stored completion is left in place for SetupFailed to report.
void ZRTSPSession::CloseRTSPSession() {
    KsTrace("ZRTSPSession::closeRTSPSession %p\n", static_cast<void*>(this));
    rtsp::TaskScheduler& scheduler = m_env.Scheduler();
    scheduler.UnscheduleDelayedTask(m_timeoutTask);
    scheduler.UnscheduleDelayedTask(m_durationTask);
    scheduler.UnscheduleDelayedTask(m_keepAliveTask);
    if (m_mediaSession) {
        for (const auto& sub : m_mediaSession->Subsessions()) sub->CloseSink();
        m_setupIterator.reset();
        m_mediaSession.reset();
    }
    m_client.reset();
    m_state = kClosed;
}

// ---- queries ----

int32_t ZRTSPSession::GetStreamHeader(ZStreamHeaderBuffer& buffer) const {
    // The kept SDP text outlives a close, so the media session is what decides whether there is a
    // header to give. The first subsession with an RTP source and one of the two codecs is used.
    if (!m_mediaSession) return ZSTREAM_ERR_GENERAL;
    for (const auto& sub : m_mediaSession->Subsessions()) {
        if (!sub->RtpSourceOf()) continue;
        if (sub->CodecName() == "H264") return CopySdpHeader(m_sdp, buffer);
        if (sub->CodecName() == "ZPF-GENERIC") return CopyDecodeHeader(m_sdp, buffer);
    }
    return ZSTREAM_ERR_GENERAL;
}

int32_t ZRTSPSession::GetMediaInfo(ZStreamMediaInfo& info) const {
    if (!m_mediaSession) return ZSTREAM_ERR_GENERAL;
    for (const auto& sub : m_mediaSession->Subsessions()) {
        if (!sub->RtpSourceOf() || sub->MediumName() != "video") continue;
        const std::string& codec = sub->CodecName();
        // The codec is filled in before the error return, so the caller can read it even when no
        // size is found. Only H.264 goes further, because its sprop-parameter-sets carry the
        // sequence parameter set that holds the picture size.
        info.codec = codec == "H264" ? 11 : codec == "MPEG4" ? 12 : codec == "MJPEG" ? 13 : 0;
        if (info.codec != 11) return ZSTREAM_ERR_GENERAL;
        return PictureSizeFromSprop(sub->FmtpParameter("sprop-parameter-sets"), info) ? 0 : ZSTREAM_ERR_GENERAL;
    }
    return ZSTREAM_ERR_GENERAL;
}
