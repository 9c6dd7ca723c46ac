/*
 * Drives one RTSP session through OPTIONS, DESCRIBE and one SETUP per subsession, then through
 * play, pause and key frame requests, with sinks passing the frames on. A step arms a timer, sends
 * its request and returns; the matching After method takes the answer and, during set-up, starts
 * the next step. watchingCSeq_ is nonzero while an answer is awaited and is zeroed by the answer
 * or the time-out, whichever comes first. state_ decides which calls are accepted, and Report ends
 * a step by telling the event callback and the stored completion. Closing drops timers, sinks,
 * media session and client together.
 */
#include "stream/session/ZRTSPSession.h"

#include <algorithm>
#include <cstring>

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

// An unknown code returns false and leaves transport as it was, so the caller must check the
// result before using it.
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
// Eight seconds for each supervised request, not for the set-up as a whole: OPTIONS, DESCRIBE and
// two SETUPs may take up to 4 * 8 = 32 seconds.
constexpr int64_t kCommandTimeoutUs = 8000000;
constexpr int kMinReceiveBuffer = 131072;
const char kUserAgent[] = "ZRTSPSession (LIVE555 Streaming Media v0.0.0.19(2012.12.19))";

// Events: 0xFFFF0000 + kind + RTSP command number.
constexpr uint32_t kFailure = 0xFFFF0000;
// The kind sits in bits 12 to 15 and the command in the low digits: a DESCRIBE time-out is
// 0xFFFF1000 + 2 = 0xFFFF1002, a successful PLAY 0xFFFF2004.
constexpr uint32_t kTimeout = 0xFFFF1000;
constexpr uint32_t kSuccess = 0xFFFF2000;
constexpr uint32_t kOptions = 1, kDescribe = 2, kSetup = 3, kPlay = 4, kPause = 6, kSetParameter = 7, kResume = 8;
}  // namespace

ZRTSPSession::ZRTSPSession(rtsp::UsageEnvironment& env) : env_(env) {}

// Closes whatever the state is; a session closed earlier passes through again harmlessly because
// its pointers are already null.
ZRTSPSession::~ZRTSPSession() {
    KsTrace("ZRTSPSession is destroying...%p\n", static_cast<void*>(this));
    CloseRTSPSession();
}

// The first non-null callback stays for the life of the session, and its user pointer is stored
// with it so the two always match. Only the handle is replaced by a later call.
void ZRTSPSession::SetCallbacks(ZStreamHandle id, ZStreamFrameCallback frameCallback, void* frameUser,
                                ZStreamEventCallback eventCallback, void* eventUser) {
    if (!frameCallback_) {
        frameCallback_ = frameCallback;
        frameUser_ = frameUser;
    }
    if (!eventCallback_) {
        eventCallback_ = eventCallback;
        eventUser_ = eventUser;
    }
    id_ = id;
}

// Sums the counters of the subsessions that have a frame source. The counters live in those
// sources, so the total falls back to 0 once the session is closed.
uint64_t ZRTSPSession::PacketCount() const {
    uint64_t total = 0;
    if (!mediaSession_) return 0;
    for (const auto& subsession : mediaSession_->Subsessions())
        if (const ZFramedRTPSource* source = static_cast<ZMediaSubsession*>(subsession.get())->FrameSource())
            total += source->PacketCount();
    return total;
}

// Ends a request for the caller. Result and phase are stored before anything is called, so both
// callbacks can already rely on them, and the event callback runs before the completion.
void ZRTSPSession::Report(int32_t result, uint32_t event, const char* text, int32_t phase) {
    pendingMarker_ = 0;
    result_ = result;
    phase_ = phase;
    if (eventCallback_) eventCallback_(id_, static_cast<int32_t>(event), text, eventUser_);
    // Moved out and cleared before the call, so a completion that starts another request can store
    // a new one without losing it here.
    CompletionFunc completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion(result, phase);
}

// Replaces the running timer, so one request is supervised at a time. It is called before the
// request is sent; a caller whose send then fails has to stop the timer again, directly or through
// Close.
void ZRTSPSession::SuperviseRequest(void (ZRTSPSession::*onTimeout)()) {
    StopSupervision();
    timeoutTask_ = env_.Scheduler().ScheduleDelayedTask(kCommandTimeoutUs, [this, onTimeout] {
        // The task has fired, so its id is dropped before the handler runs and possibly closes the
        // session.
        timeoutTask_ = 0;
        (this->*onTimeout)();
    });
    KsTrace("addTimeoutSupervision fTimeoutTask = %llu ZRTSPSession = %p.\n",
            static_cast<unsigned long long>(timeoutTask_), static_cast<void*>(this));
}

void ZRTSPSession::StopSupervision() { env_.Scheduler().UnscheduleDelayedTask(timeoutTask_); }

// Common start of the After methods: stops the timer and tells whether the answer is still wanted.
// If a PAUSE is answered after 9 seconds, PauseTimeout has zeroed watchingCSeq_ at 8, so this
// returns false and the state is left alone. Both texts are used as formats: entryLine takes one
// pointer, lateLine one unsigned number.
bool ZRTSPSession::TakeAnswer(const char* entryLine, const char* lateLine) {
    KsTrace(entryLine, static_cast<void*>(this));
    KsTrace("removeTimeoutSupervision fTimeoutTask = %llu, fWatchingCSeq = %u ZRTSPSession = %p.\n",
            static_cast<unsigned long long>(timeoutTask_), watchingCSeq_, static_cast<void*>(this));
    StopSupervision();
    if (watchingCSeq_ == 0) {
        KsWarning(lateLine, watchingCSeq_);
        return false;
    }
    watchingCSeq_ = 0;
    return true;
}

// ---- set-up ----

int32_t ZRTSPSession::Setup(const std::string& url, rtsp::RtspTransport transport, CompletionFunc completion,
                            bool nonBlocking) {
    // Only sends OPTIONS; the rest of the set-up runs from the answers. A blocking caller gets
    // kPending and learns the outcome through completion, a non-blocking one gets 0 as soon as the
    // request is out.
    nonBlocking_ = nonBlocking;
    transport_ = transport;
    client_ = rtsp::RtspClient::CreateNew(env_, url);
    if (!client_) {
        KsError("Failed to create fRTSPClient = %p.\n", static_cast<void*>(client_.get()));
        return ZSTREAM_ERR_SETUP;
    }
    client_->SetUserAgent(kUserAgent);
    client_->SetConnectionLostHandler([this](int, const std::string& reason) { OnConnectionLost(reason); });
    KsTrace("ZRTSPClient::createNew this = %p.\n", static_cast<void*>(client_.get()));
    pendingMarker_ = kPending;
    phase_ = kPhaseSetup;
    completion_ = std::move(completion);
    state_ = kSettingUp;
    SuperviseRequest(&ZRTSPSession::OptionsTimeout);
    watchingCSeq_ = client_->SendOptionsCommand(
        [this](rtsp::RtspClient&, int code, const std::string& text) { AfterOptions(code, text); });
    if (nonBlocking_) {
        KsTrace("NOBLOCK: SETUP IS COMPLETED, fWatchingCSeq(0x%x).\n", watchingCSeq_);
        // A non-blocking caller does not wait, so the completion is dropped and the outcome goes
        // to the event callback and setupDoneHook_.
        completion_ = nullptr;
        if (!watchingCSeq_) StopSupervision();
        return watchingCSeq_ ? 0 : ZSTREAM_ERR_SETUP;
    }
    KsTrace("BLOCK: SETUP IS COMPLETED, fWatchingCSeq(0x%x).\n", watchingCSeq_);
    // A request that was not sent is told by the return value alone. Completion and timer are
    // removed so that the same failure is not reported a second time.
    if (!watchingCSeq_) {
        completion_ = nullptr;
        StopSupervision();
        return ZSTREAM_ERR_SETUP;
    }
    return kPending;
}

// Common end of a failed set-up. The session is closed first, so the hook and the callbacks find
// it in kClosed; Close leaves completion_ alone, which lets Report still deliver the result to a
// blocking caller.
void ZRTSPSession::SetupFailed(uint32_t event, const char* text) {
    Close();
    if (nonBlocking_ && setupDoneHook_) setupDoneHook_(false);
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
    SuperviseRequest(&ZRTSPSession::DescribeTimeout);
    watchingCSeq_ =
        client_->SendDescribeCommand([this](rtsp::RtspClient&, int c, const std::string& t) { AfterDescribe(c, t); });
    // A zero number means no request is in flight and no answer will come, so the failure is
    // reported at once; the Close inside SetupFailed also removes the timer armed above.
    if (!watchingCSeq_) SetupFailed(kFailure + kDescribe, env_.GetResultMsg());
}

// Here text is the SDP description itself when code is 0. If no media session can be built from
// it, the failure event carries that description as its text.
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

// Builds the media session from the description and opens the receivers, before any SETUP is sent.
// False leaves the clean-up to the caller, which goes through SetupFailed.
bool ZRTSPSession::SetupMediaSession(const std::string& sdp) {
    std::string server = rtsp::PeerAddressOf(client_->SocketNum());
    // Cuts the port off at the last colon, so the colons inside an IPv6 address are kept. Without
    // a colon the whole string stays.
    server = server.substr(0, server.rfind(':'));
    mediaSession_ = ZMediaSession::CreateNew(env_, sdp, transport_, &framingOption_, server);
    if (!mediaSession_) {
        KsError("Failed to create a MediaSession object from the SDP description: %s\r\n", env_.GetResultMsg());
        return false;
    }
    for (const std::string& reason : mediaSession_->Description().skippedMedia)
        KsWarning("A medium of the SDP description was left out: %s\r\n", reason.c_str());
    if (!mediaSession_->HasSubsessions()) {
        KsError("This session has no media subsessions (i.e., \"m=\" lines)\r\n");
        return false;
    }
    KsTrace("Create to createNew fMediaSession = %p, this = %p.\n", static_cast<void*>(mediaSession_.get()),
            static_cast<void*>(this));
    // The loop goes on after a failure so that each failing subsession is logged, but a single
    // failure rejects the whole session below.
    bool failed = false;
    for (const auto& sub : mediaSession_->Subsessions()) {
        auto* subsession = static_cast<ZMediaSubsession*>(sub.get());
        if (!subsession->InitiateWithTransport(transport_)) {
            KsError("Unable to create receiver for \"%s/%s\" subsession: %s\n", subsession->MediumName().c_str(),
                    subsession->CodecName().c_str(), env_.GetResultMsg());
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
            if (before < 0) {
                KsWarning("getBufferSize() error: \n");
                // An unreadable size counts as 0, so enlarging the buffer is still tried. A buffer
                // already at or above the minimum is never reduced.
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
    // Kept only after full success; GetStreamHeader later builds its header from this text.
    sdp_ = sdp;
    // The iterator walks the media session and keeps its place between SETUP answers, so it must
    // be released before that session is.
    setupIterator_ = std::make_unique<rtsp::MediaSubsessionIterator>(*mediaSession_);
    return true;
}

// Sends one SETUP per call and is called again from AfterSetup. With two subsessions the first two
// calls each send a request, and the third finds none left and moves the state to kSetUp.
void ZRTSPSession::SetupStream() {
    rtsp::MediaSubsession* next = setupIterator_->Next();
    if (next) {
        SuperviseRequest(&ZRTSPSession::SetupTimeout);
        watchingCSeq_ = client_->SendSetupCommand(
            *next, [this](rtsp::RtspClient&, int c, const std::string& t) { AfterSetup(c, t); }, transport_);
        if (!watchingCSeq_) SetupFailed(kFailure + kSetup, env_.GetResultMsg());
        return;
    }
    // A duration already set is kept. An end time of 0 or less gives 0, which later means that no
    // end timer is started.
    if (duration_ == 0) duration_ = std::max(0.0, mediaSession_->PlayEndTime() - 0.0);
    state_ = kSetUp;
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
    // Still kSettingUp while another SETUP is under way, or kClosed if sending it failed. Success
    // is therefore reported once, after the last subsession.
    if (state_ != kSetUp) return;
    Report(0, kSuccess + kSetup, text.c_str(), kPhaseSetup);
    if (!nonBlocking_) return;
    if (setupDoneHook_) setupDoneHook_(true);
    // The callbacks above may have closed the session, so the state is checked again before a play
    // asked for during set-up is carried out.
    if (playWanted_ && state_ == kSetUp) {
        KsTrace("NOBLOCK: User have play the session.\n");
        playWanted_ = false;
        Play(0, 0, nullptr);
    }
}

// ---- play, pause, key frame ----

int32_t ZRTSPSession::Play(double begin, double end, CompletionFunc completion) {
    if (state_ == kClosed) {
        KsTrace("Session = %p play fRTSPClientState = %d.\n", static_cast<void*>(this), state_);
        return 0;
    }
    // Only the wish to play is remembered. Begin, end and completion are not kept: AfterSetup
    // later plays with 0, 0 and no completion, and does so in non-blocking sessions only.
    if (state_ == kSettingUp) {
        KsTrace("Setup is not compele fRTSPClientState = %d.\n", state_);
        playWanted_ = true;
        return 0;
    }
    KsTrace("Setup is compeled fRTSPClientState = %d.\n", state_);
    KsTrace("Session = %p start to play fRTSPClientState = %d.\n", static_cast<void*>(this), state_);
    // A session that is already playing is refused here; it must be paused first.
    if (state_ != kSetUp && state_ != kPaused) {
        KsWarning("This operation is not allowed to happen fRTSPClientState = %d.\n", state_);
        return ZSTREAM_ERR_PLAY;
    }
    pendingMarker_ = kPending;
    phase_ = kPhasePlay;
    completion_ = nonBlocking_ ? nullptr : std::move(completion);
    SuperviseRequest(&ZRTSPSession::PlayTimeout);
    if (state_ == kPaused) {
        auto handler = [this](rtsp::RtspClient&, int c, const std::string& t) { AfterResume(c, t); };
        // A plain resume sends no Range, so the server goes on where it paused.
        watchingCSeq_ = begin == 0 && end == 0 ? client_->SendResumeCommand(*mediaSession_, handler)
                                               : client_->SendPlayCommand(*mediaSession_, handler, begin, end);
    } else {
        // Sinks are attached before PLAY is sent, so they are already reading when the first
        // packets arrive.
        InjectMediaSink();
        watchingCSeq_ = client_->SendPlayCommand(
            *mediaSession_, [this](rtsp::RtspClient&, int c, const std::string& t) { AfterPlay(c, t); }, begin, end);
    }
    KsTrace(nonBlocking_ ? "NOBLOCK: PLAY IS COMPLETED, fWatchingCSeq(0x%x).\n"
                         : "BLOCK: PLAY IS COMPLETED, fWatchingCSeq(0x%x).\n",
            watchingCSeq_);
    // state_ has not been touched, so after a failed send the caller may simply call Play again.
    if (!watchingCSeq_) {
        StopSupervision();
        completion_ = nullptr;
        pendingMarker_ = 0;
        return ZSTREAM_ERR_PLAY;
    }
    return nonBlocking_ ? 0 : kPending;
}

// A late answer is dropped without an event, since PlayTimeout has already reported the result.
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
        // PlayTimeout has already handed the completion its result, so a late answer raises the
        // event alone and does not go through Report.
        if (eventCallback_) eventCallback_(id_, static_cast<int32_t>(kFailure + kResume), text.c_str(), eventUser_);
        return;
    }
    if (code != 0) {
        Report(ZSTREAM_ERR_PLAY, kFailure + kResume, text.c_str(), kPhasePlay);
        return;
    }
    // Set before Report so that the callbacks already see kPlaying. The keep-alive needs no
    // restart, because pausing does not stop it.
    state_ = kPlaying;
    Report(0, kSuccess + kResume, text.c_str(), kPhasePlay);
}

int32_t ZRTSPSession::Pause(CompletionFunc completion) {
    if (state_ == kClosed) return 0;
    // While setting up, the requests of the set-up are in flight and there is nothing to pause.
    if (state_ == kSettingUp || !mediaSession_) return ZSTREAM_ERR_PAUSE;
    // Unlike Play, this keeps the completion and returns kPending in non-blocking sessions too.
    pendingMarker_ = kPending;
    phase_ = kPhasePause;
    completion_ = std::move(completion);
    // Non-blocking sessions wait at most as long as blocking ones.
    SuperviseRequest(&ZRTSPSession::PauseTimeout);
    watchingCSeq_ = client_->SendPauseCommand(
        *mediaSession_, [this](rtsp::RtspClient&, int c, const std::string& t) { AfterPause(c, t); });
    if (!watchingCSeq_) {
        StopSupervision();
        completion_ = nullptr;
        pendingMarker_ = 0;
        return ZSTREAM_ERR_PAUSE;
    }
    return kPending;
}

void ZRTSPSession::AfterPause(int code, const std::string& text) {
    if (!TakeAnswer("continueAfterPause pThis = %p.\n", "Failed to send PAUSE pThis->fWatchingCSeq = %u.\n")) return;
    if (code != 0) {
        Report(ZSTREAM_ERR_PAUSE, kFailure + kPause, text.c_str(), kPhasePause);
        return;
    }
    // Set before Report, so a completion that calls Play at once gets the resume path.
    state_ = kPaused;
    Report(0, kSuccess + kPause, text.c_str(), kPhasePause);
}

// Sends SET_PARAMETER and leaves state_ as it is, whatever the answer. Closed sessions return 0
// without sending anything.
int32_t ZRTSPSession::SetKeyFrame(CompletionFunc completion) {
    if (state_ == kClosed) return 0;
    if (state_ == kSettingUp || !mediaSession_) return -15;
    pendingMarker_ = kPending;
    phase_ = kPhaseKeyFrame;
    completion_ = std::move(completion);
    // Shares the time-out of PAUSE, including its event and error code. Only the phase tells the
    // two apart, so phase_ must be set before this.
    SuperviseRequest(&ZRTSPSession::PauseTimeout);
    watchingCSeq_ = client_->SendSetParameterCommand(
        *mediaSession_, [this](rtsp::RtspClient&, int c, const std::string& t) { AfterSetParameter(c, t); });
    if (!watchingCSeq_) {
        StopSupervision();
        completion_ = nullptr;
        pendingMarker_ = 0;
        return -15;
    }
    return kPending;
}

void ZRTSPSession::AfterSetParameter(int code, const std::string& text) {
    if (!TakeAnswer("continueAfterSetParamter pThis = %p.\n",
                    "Failed to send SetParamter pThis->fWatchingCSeq = %u.\n")) {
        if (eventCallback_)
            eventCallback_(id_, static_cast<int32_t>(kFailure + kSetParameter), text.c_str(), eventUser_);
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
    // Zeroed first, so an answer that still arrives is turned away by TakeAnswer. The other
    // time-outs do the same.
    watchingCSeq_ = 0;
    SetupFailed(kTimeout + kOptions, "RTSP OPTION command timeout");
}

void ZRTSPSession::DescribeTimeout() {
    KsWarning("continueAfterDESCRIBETimeout fTimeoutTask = %p, ZRTSPSession = %p.\n", nullptr,
              static_cast<void*>(this));
    watchingCSeq_ = 0;
    SetupFailed(kTimeout + kDescribe, "RTSP DESCRIBE command timeout");
}

void ZRTSPSession::SetupTimeout() {
    KsWarning("continueAfterSETUPTimeout fTimeoutTask = %p, ZRTSPSession = %p.\n", nullptr, static_cast<void*>(this));
    watchingCSeq_ = 0;
    SetupFailed(kTimeout + kSetup, "RTSP SETUP command timeout");
}

// Keeps the session open, unlike the set-up time-outs. Going back to kSetUp allows another Play,
// even after a failed resume; that call then sends a full PLAY instead of a resume.
void ZRTSPSession::PlayTimeout() {
    KsWarning("continueAfterPLAYTimeout fTimeoutTask = %p, ZRTSPSession = %p.\n", nullptr, static_cast<void*>(this));
    watchingCSeq_ = 0;
    state_ = kSetUp;
    Report(ZSTREAM_ERR_PLAY, kTimeout + kPlay, "RTSP PLAY command timeout", kPhasePlay);
}

void ZRTSPSession::PauseTimeout() {
    KsWarning("continueAfterPauseTimeout fTimeoutTask = %p, ZRTSPSession = %p.\n", nullptr, static_cast<void*>(this));
    watchingCSeq_ = 0;
    // Passes on phase_ rather than a fixed phase because key frame requests end here as well.
    Report(ZSTREAM_ERR_PAUSE, kTimeout + kPause, "RTSP PAUSE command timeout", phase_);
}

// ---- playing ----

void ZRTSPSession::InjectMediaSink() {
    for (const auto& sub : mediaSession_->Subsessions()) {
        rtsp::MediaSubsession* subsession = sub.get();
        // Subsessions that have a sink are skipped, so a second Play after a time-out does not
        // replace sinks that are already reading.
        if (!subsession->ReadSource() || subsession->Sink()) continue;
        const std::string& medium = subsession->MediumName();
        const std::string& codec = subsession->CodecName();
        std::unique_ptr<ZFrameSink> sink;
        if (medium == "video") {
            if (codec == "H264")
                sink = std::make_unique<ZH264FrameVideoSink>(env_, id_, frameCallback_, frameUser_, &framingOption_);
            else if (codec == "ZPF-GENERIC")
                sink = std::make_unique<ZGenericFrameSink>(env_, id_, frameCallback_, frameUser_);
        } else if (medium == "audio") {
            if (codec == "PCMA" || codec == "PCMU") {
                sink =
                    std::make_unique<ZG711AudioSink>(env_, codec == "PCMA" ? 21 : 22, id_, frameCallback_, frameUser_);
            } else if (codec != "ZPF-GENERIC" && codec != "MPEG4-GENERIC") {
                KsTrace("Found unsupport stream(%s, %s), create dummy sink to process it\r\n", medium.c_str(),
                        codec.c_str());
                // Audio of other codecs is still read, by a sink that is given no frame callback,
                // so none of it reaches the caller.
                sink = std::make_unique<ZDummyFrameSink>(env_);
            }
        }
        // No sink was chosen, for example for video other than H264 and ZPF-GENERIC or for
        // MPEG4-GENERIC audio; such a source is not read.
        if (!sink) continue;
        ZFrameSink* started = sink.get();
        // The subsession owns the sink from here on; started only borrows it and is valid until
        // CloseSink.
        subsession->SetSink(std::move(sink));
        // The delayed task may run after this object is gone. The weak pointer lets it notice that
        // before it touches any member.
        std::weak_ptr<bool> alive = alive_;
        auto afterPlaying = [this, subsession, alive] {
            // The sink is inside its own callback: close it from the event loop.
            env_.Scheduler().ScheduleDelayedTask(0, [this, subsession, alive] {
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
    // The session may have been closed between scheduling and running. The subsession pointer then
    // dangles, so this check must come before its first use.
    if (!mediaSession_) return;
    subsession->CloseSink();
    // The first stream to end leaves the session running: if video stops while audio still has a
    // sink, nothing more happens until the audio ends too.
    for (const auto& sub : mediaSession_->Subsessions())
        if (sub->Sink()) return;
    KsTrace("Session after playing, invoking RTSP tearDown.\n");
    Close();
}

// Starts the two timers of a playing session: the end timer when the duration is known, and the
// keep-alive.
void ZRTSPSession::OnSessionStartPlaying() {
    state_ = kPlaying;
    const double slop = 5.0;
    if (duration_ > 0) {
        // The extra 5 seconds leave room for data that arrives late: a 60 second stream is closed
        // after 65 seconds. A duration of 0 sets no limit.
        const double seconds = slop + duration_;
        durationTask_ = env_.Scheduler().ScheduleDelayedTask(static_cast<int64_t>(seconds * 1000000), [this] {
            durationTask_ = 0;
            KsTrace("Session after playing, invoking RTSP tearDown.\n");
            Close();
        });
        KsTrace("Schedule delay task(%llu) for sessionTimerHandler. secondsToDelay = %lu\n",
                static_cast<unsigned long long>(durationTask_), static_cast<unsigned long>(seconds));
    }
    KsTrace("Receiving streamed data (for up to %f seconds) ...\n", duration_);
    keepAliveMs_ = KeepAliveIntervalMs(client_->SessionTimeoutParameter());
    // Removes a keep-alive left from an earlier PLAY, which would otherwise go on re-arming itself
    // beside the new one.
    env_.Scheduler().UnscheduleDelayedTask(keepAliveTask_);
    // Widened before the multiplication: a server time-out of 5000 seconds gives 4995000 ms, and a
    // thousand times that no longer fits 32 bits.
    keepAliveTask_ = env_.Scheduler().ScheduleDelayedTask(int64_t(keepAliveMs_) * 1000, [this] { HeartbeatTask(); });
    KsTrace("Start heart beat task(%llu): %u seconds\n", static_cast<unsigned long long>(keepAliveTask_),
            keepAliveMs_ / 1000);
}

unsigned ZRTSPSession::KeepAliveIntervalMs(unsigned sessionTimeoutSeconds) {
    // A server reclaims a session whose last sign of life is as old as its time-out, so
    // the keep-alive leaves well before: 5 s before, or half-way for short time-outs.
    unsigned timeoutMs = (sessionTimeoutSeconds ? sessionTimeoutSeconds : 60) * 1000u;
    // An unstated time-out counts as 60 seconds and gives 55000 ms, 12 seconds give 7000, and 8
    // seconds give 4000. At exactly 10 seconds both branches yield 5000, so there is no jump.
    return timeoutMs > 10000 ? timeoutMs - 5000 : timeoutMs / 2;
}

void ZRTSPSession::HeartbeatTask() {
    keepAliveTask_ = 0;
    if (!client_) return;
    // Sent without a handler or supervision and without storing its number, so it does not disturb
    // a PAUSE or key frame request whose answer is awaited.
    client_->SendOptionsCommand(nullptr);
    keepAliveTask_ = env_.Scheduler().ScheduleDelayedTask(int64_t(keepAliveMs_) * 1000, [this] { HeartbeatTask(); });
    KsTrace("Start heart beat task(%llu): %u seconds\n", static_cast<unsigned long long>(keepAliveTask_),
            keepAliveMs_ / 1000);
}

void ZRTSPSession::OnConnectionLost(const std::string& reason) {
    // A failure of a request in flight has been reported by its own handler; a connection
    // lost while playing or paused is reported here, so the caller can reconnect at once.
    if (state_ != kPlaying && state_ != kPaused) return;
    KsError("RTSP connection lost while playing: %s\n", reason.c_str());
    // The reason may belong to the client that Close destroys, so it is copied before closing. The
    // event goes out last, when the caller can already set up a new connection.
    std::string text = reason;
    Close();
    if (eventCallback_) eventCallback_(id_, static_cast<int32_t>(kFailure + kPlay), text.c_str(), eventUser_);
}

// ---- closing ----

int32_t ZRTSPSession::Close() {
    // Repeated calls are allowed and return 1 as well.
    if (state_ != kClosed) CloseRTSPSession();
    return 1;
}

// The order matters. Timers go first because their tasks use this object, sinks are closed while
// their sources still exist, and the iterator is released before the media session it walks.
// Callbacks and completion are kept for reports made after closing.
void ZRTSPSession::CloseRTSPSession() {
    KsTrace("ZRTSPSession::closeRTSPSession %p\n", static_cast<void*>(this));
    rtsp::TaskScheduler& scheduler = env_.Scheduler();
    scheduler.UnscheduleDelayedTask(timeoutTask_);
    scheduler.UnscheduleDelayedTask(durationTask_);
    scheduler.UnscheduleDelayedTask(keepAliveTask_);
    if (mediaSession_) {
        for (const auto& sub : mediaSession_->Subsessions()) sub->CloseSink();
        setupIterator_.reset();
        mediaSession_.reset();
    }
    client_.reset();
    state_ = kClosed;
}

// ---- queries ----

int32_t ZRTSPSession::GetStreamHeader(ZStreamHeaderBuffer& buffer) const {
    // The stored description outlives Close, but without a media session this still returns an
    // error.
    if (!mediaSession_) return ZSTREAM_ERR_GENERAL;
    for (const auto& sub : mediaSession_->Subsessions()) {
        if (!sub->RtpSourceOf()) continue;
        // The first subsession with an RTP source and one of these two codecs decides the kind of
        // header; others are passed over.
        if (sub->CodecName() == "H264") return CopySdpHeader(sdp_, buffer);
        if (sub->CodecName() == "ZPF-GENERIC") return CopyDecodeHeader(sdp_, buffer);
    }
    return ZSTREAM_ERR_GENERAL;
}

int32_t ZRTSPSession::GetMediaInfo(ZStreamMediaInfo& info) const {
    if (!mediaSession_) return ZSTREAM_ERR_GENERAL;
    for (const auto& sub : mediaSession_->Subsessions()) {
        if (!sub->RtpSourceOf() || sub->MediumName() != "video") continue;
        const std::string& codec = sub->CodecName();
        // Written even when the call fails: for MPEG4 video the caller gets codec 12 together with
        // an error, as the picture size is read for H264 only.
        info.codec = codec == "H264" ? 11 : codec == "MPEG4" ? 12 : codec == "MJPEG" ? 13 : 0;
        if (info.codec != 11) return ZSTREAM_ERR_GENERAL;
        // The first video subsession with a source settles the result. If its parameter sets yield
        // no picture size, later ones are not tried.
        return PictureSizeFromSprop(sub->FmtpParameter("sprop-parameter-sets"), info) ? 0 : ZSTREAM_ERR_GENERAL;
    }
    return ZSTREAM_ERR_GENERAL;
}
