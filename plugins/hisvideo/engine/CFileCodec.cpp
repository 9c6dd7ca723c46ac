/*
 * Runs one recording session, either a playback in a window or a download to a file. Set-up fills
 * the shared context, then starts a notice thread and a worker. A playback worker fills or reuses
 * the cache, opens a decoder and feeds it from there; a download worker only opens the stream,
 * whose callbacks bring the frames. The session state steers the threads, and Control turns the
 * view's commands into changes of state, reader and decoder. m_decoderMutex keeps the decoder from
 * being closed while another thread uses it. Stop ends everything in a fixed order and returns the
 * object to idle.
 */
#include "plugins/hisvideo/engine/CFileCodec.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "common/LocalTime.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "device/IVideoStream.h"
#include "device/ZevoDevice.h"
#include "language/TextTemplate.h"
#include "p2pmanage/IZP2PManage.h"
#include "playctrl/loader/DecoderModules.h"
#include "playctrl/loader/StreamUrl.h"
#include "plugins/hisvideo/engine/RecordP2P.h"
#include "plugins/hisvideo/models/DownloadNames.h"
#include "record/RecordCache.h"

namespace {

// The entries the worker lets the cache run ahead before feeding.
constexpr uint64_t kEntriesBeforeFeeding = 12;

// The adapter that decodes a playback: HBN and BSM streams arrive as the maker's frames.
std::string PlaybackAdapterName(const std::string& name) {
    // Case is ignored. Only PlayMaker asks for this mapping; PlayVendor opens the adapter under
    // the record's own name.
    if (StrCompareNoCase(name, "ZevoPlayCtrlBSM") == 0 || StrCompareNoCase(name, "ZevoPlayCtrlHBN") == 0)
        return "ZevoPlayCtrlTav";
    return name;
}

bool Playing(SessionState state) { return state == SessionState::kPlaying; }
bool PlayingOrPaused(SessionState state) { return state == SessionState::kPlaying || state == SessionState::kPaused; }

// A time that cannot be converted counts as -1. Position and PlayedSeconds only use the difference
// of two such values and treat a negative one as no progress.
int64_t LocalSeconds(const ZFrameTime& time) {
    return LocalSecondsOf(time.year, time.month, time.day, time.hour, time.minute, time.second).value_or(-1);
}

}  // namespace

// The interface's allocator gives null on exhaustion.
CFileCodec* CFileCodec::Create(IClock& clock) { return new CFileCodec(clock); }

CFileCodec::CFileCodec(IClock& clock) : m_context(clock) {}

CFileCodec::~CFileCodec() { Stop(); }

int32_t CFileCodec::AddRef() { return m_refCount.fetch_add(1) + 1; }

// Returns the count from before the drop, unlike AddRef, which returns the new one: the last
// holder gets 1. The value is kept in a local because the object may be gone by the return.
int32_t CFileCodec::Release() {
    int32_t before = m_refCount.fetch_sub(1);
    if (before - 1 < 1) delete this;
    return before;
}

// text1 has two uses: in a playback it is the template of the speed text, in a download it goes
// into the partial file name. text2 is the text for normal speed. Null is stored as empty. The
// session's threads read both without a lock, so they belong before set-up.
void CFileCodec::SetTexts(const char* text1, const char* text2) {
    m_context.text1 = text1 ? text1 : "";
    m_context.text2 = text2 ? text2 : "";
}

// Fills the context first, since both threads read it as soon as they run. The worker starts last,
// after the stream, the decoder callback and the family are in place, because the family decides
// which play loop it runs.
int CFileCodec::SetupPlay(HWND owner, const ZPlayChannelInfo& record, RecordNoticeProc notice, void* noticeUser,
                          ZPlayCtrlEventProc decoderEvent, void* decoderEventUser) {
    m_context.owner = owner;
    m_context.mode = kModePlayback;
    m_context.record = record;
    if (m_stream == nullptr) m_stream = ZCreateStreamNonBlock();
    m_context.notice = notice;
    m_context.noticeUser = noticeUser;
    StartNoticeThread();
    m_decoderEvent = decoderEvent;
    m_decoderEventUser = decoderEventUser;
    StreamChoice choice = PlaybackStreamChoice(TextFromField(record.decoder, sizeof record.decoder));
    m_context.family = choice.family;
    if (m_stream) m_stream->SetStreamKind(choice.streamKind);
    if (record.connectType == kConnectTypeP2P) RecordP2PManager(true);
    if (m_context.family == StreamFamily::kMaker)
        m_worker.Start("RecordPlay", [this] { PlayMaker(); });
    else
        m_worker.Start("RecordPlay", [this] { PlayVendor(); });
    return 0;
}

// As for a playback, the worker starts last. The kind of writer follows from the adapter's name
// and the target path together; if they do not fit, the kind is kNone and DownloadWorker fails the
// session before it opens a stream.
int CFileCodec::SetupDownload(uint16_t downloadId, const std::string& targetPath, const ZPlayChannelInfo& record,
                              RecordNoticeProc notice, void* noticeUser) {
    m_context.mode = kModeDownload;
    m_context.owner = nullptr;
    m_context.downloadId = downloadId;
    m_writer.SetTarget(targetPath, ReservationMarkerPath(m_context.ModuleFolder() + "cache/", targetPath));
    m_context.record = record;
    if (m_stream == nullptr) m_stream = ZCreateStreamNonBlock();
    m_context.notice = notice;
    m_context.noticeUser = noticeUser;
    StartNoticeThread();
    const std::string adapterName = TextFromField(record.decoder, sizeof record.decoder);
    m_writer.SetKind(DownloadFileOfPath(adapterName, targetPath).writer);
    StreamChoice choice = DownloadStreamChoice(adapterName);
    m_context.family = choice.family;
    if (m_stream) m_stream->SetStreamKind(choice.streamKind);
    if (record.connectType == kConnectTypeP2P) RecordP2PManager(true);
    m_worker.Start("RecordDownload", [this] { DownloadWorker(); });
    return 0;
}

bool CFileCodec::ThroughP2P() const {
    return m_context.record.connectType == kConnectTypeP2P && RecordP2PManager(false) != nullptr;
}

// Call only after ThroughP2P returned true, as the manager is used without a test. Registers the
// device's port, then polls every 300 ms until the mapping is up and points m_streamUrl at the
// local end of it. There is no time limit: only a stop of the worker ends the wait, with 65535.
int CFileCodec::RegP2PNetPort() {
    IZP2PManage* manager = RecordP2PManager(false);
    const ZPlayChannelInfo& record = m_context.record;
    std::string p2pId = TextFromField(record.p2pId, sizeof record.p2pId);
    int port = GetUrlPort(m_streamUrl);
    // A missing port or one outside 1 to 65535 is registered as 0; 554 stays 554, 70000 becomes 0.
    uint16_t devicePort = port > 0 && port <= 0xFFFF ? static_cast<uint16_t>(port) : 0;
    manager->RegNetPort(p2pId.c_str(), devicePort, 1);
    for (;;) {
        ZP2PMapAddr mapped{};
        if (manager->GetMapAddr(p2pId.c_str(), devicePort, &mapped) == 0 && mapped.localPort > 0 &&
            mapped.state == kP2PMapped) {
            std::string host = TextFromField(mapped.localAddress, sizeof mapped.localAddress);
            m_streamUrl = ReplaceUrlHost(m_streamUrl, host + ":" + std::to_string(mapped.localPort));
            return 0;
        }
        if (m_worker.StopAsked(300)) return 65535;
    }
}

// Without a notice callback there is no notice thread, and so no check for a silent stream and no
// timed removal of the speed text either.
void CFileCodec::StartNoticeThread() {
    if (m_context.notice == nullptr) return;
    m_noticeThread.Start("RecordNotice", [this] { NoticeLoop(); });
}

// Looks at the session twice a second and turns what it finds into notices. Ended and failed
// sessions get one last notice and the thread finishes; a playback that lost its stream goes on,
// because the cache may still hold frames to show.
void CFileCodec::NoticeLoop() {
    while (!m_noticeThread.StopAsked(500)) {
        SessionState state = m_context.state;
        bool lost =
            m_context.dataTickSet && TickDiff(m_context.clock.TickMs(), m_context.lastDataTick) >= kStreamLossMs;
        switch (state) {
        case SessionState::kPlaying:
        case SessionState::kPaused: {
            if (state == SessionState::kPlaying) {
                int position = Position();
                if (position >= 0) {
                    // While playing, the position stays within 0 to 999; 1000 is sent only once
                    // the session has ended.
                    if (position > 999) position = 999;
                    if (position != m_lastPosition) {
                        m_lastPosition = position;
                        m_context.Notify(kNoticePosition, position, nullptr);
                    }
                }
            }
            if (m_speedTextShown && TickDiff(m_context.clock.TickMs(), m_speedTextTick) >= kSpeedTextMs) {
                // The lock keeps the worker from closing the decoder between the test and the
                // call.
                std::lock_guard<std::mutex> lock(m_decoderMutex);
                if (m_decoder) m_decoder->SetOverlayText(m_context.owner, nullptr);
                m_speedTextShown = false;
            }
            if (lost) OnStreamLost();
            break;
        }
        case SessionState::kEnded:
            m_context.Notify(kNoticePosition, 1000, &m_context.record);
            return;
        case SessionState::kFailed: {
            int error = m_context.error;
            // A download's error is combined with its id, so that the receiver can tell which
            // download failed.
            m_context.Notify(kNoticeError,
                             m_context.mode == kModeDownload ? DownloadValue(error, m_context.downloadId) : error,
                             &m_context.record);
            return;
        }
        case SessionState::kDownloading:
            if (lost) {
                OnStreamLost();
                return;
            }
            break;
        default:
            break;
        }
    }
}

// Called on the notice thread only. A playback reports the loss with the cache's name, while a
// download leaves both the file and the notice to the writer.
void CFileCodec::OnStreamLost() {
    if (m_stream) {
        m_stream->Close();
    }
    // Without this the next round of NoticeLoop would find the same old tick and report the loss
    // again.
    m_context.dataTickSet = false;
    m_intake.AppendGap();
    if (m_context.mode == kModePlayback) {
        std::string path = m_intake.CacheName();
        m_context.Notify(kNoticeError, kErrorStreamLost, path.data());
    } else {
        m_writer.Lost();
    }
}

// The order matters: the unfinished download is settled first, then the threads end, and only then
// are the decoder, the stream and the files they use closed. A second call, such as the
// destructor's, finds null pointers and idle values.
int CFileCodec::Stop() {
    m_writer.FinishPartial();
    // Set before the threads are stopped, so that a worker just starting returns at once and
    // FillCache does not report a wait cut short as a missing header.
    m_context.state = SessionState::kStopping;
    m_noticeThread.Stop();
    m_context.EndNotices();
    m_worker.Stop();
    m_audio.Stop();
    // Comes after the worker and the audio thread have ended, because both use the decoder without
    // taking m_decoderMutex. After a normal end the worker has closed it already and this does
    // nothing.
    CloseDecoder();
    if (m_stream) {
        m_stream->Close();
        m_stream->Release();
        m_stream = nullptr;
    }
    m_intake.Cache().CloseFiles(0);
    m_reader.CloseFiles();
    ResetAfterStop();
    m_writer.RemoveMarker();
    m_intake.Clear();
    m_writer.Release();
    return 0;
}

// Runs when the session's threads have ended. The two -1 values make a first position or percent
// of 0 count as a change in the next session, so it is reported.
void CFileCodec::ResetAfterStop() {
    m_reader.Reset();
    m_context.state = SessionState::kIdle;
    m_context.speed = 1.0f;
    m_lastPosition = -1;
    m_context.lastProgress = -1;
    m_context.sound = false;
    m_context.error = 0;
    m_context.readState = 0;
    m_speedTextShown = false;
    m_intake.Reset();
    m_context.dataTickSet = false;
    m_context.downloadId = 0;
    m_writer.Reset();
    m_context.family = StreamFamily::kNone;
}

bool CFileCodec::OpenRecordStream() {
    if (m_stream == nullptr) return false;
    const ZPlayChannelInfo& record = m_context.record;
    return m_stream->OpenRecord(m_streamUrl.c_str(), record.recordType, RecordBeginText(record).c_str(),
                                RecordEndText(record).c_str(), this,
                                TextFromField(record.property, sizeof record.property).c_str()) == 0;
}

// Derives the cache name from the folder, begin time, record type, channel and store type, so the
// same recording finds its earlier cache again. An unknown end time is passed on as 0.
void CFileCodec::OpenCache() {
    const ZPlayChannelInfo& record = m_context.record;
    std::string folder = RecordCacheFolder(m_context.ModuleFolder());
    std::string base =
        RecordCacheBaseName(folder, RecordBeginText(record), record.recordType,
                            TextFromField(record.channelId, sizeof record.channelId), RecordStoreType(record));
    m_reader.SetFileName(base);
    m_reader.SetDuration(RecordDurationUs(record));
    m_intake.SetRecordLength(RecordDurationUs(record), RecordFileSize(record));
    int64_t end = RecordEndSeconds(record);
    m_cacheReused =
        CheckCacheReuse(m_intake.Cache(), base, end < 0 ? 0 : static_cast<uint64_t>(end)) == CacheReuse::kReused;
    if (m_cacheReused) {
        // A reused cache is complete from the start, so caching is reported as 1000 per mille at
        // once.
        m_context.lastProgress = 1000;
        m_context.Notify(kNoticeCaching, 1000, nullptr);
    }
}

// Brings the cache to the point where the header can be read. Returns true once the intake's phase
// is 2; false means the session failed or is being stopped, and the caller just returns.
bool CFileCodec::FillCache(int phaseWhileOpening) {
    // Phase 2 is what the wait further down looks for, so a reused cache passes it without delay.
    m_intake.SetPhase(2);
    OpenCache();
    if (!m_cacheReused) {
        // The maker's frames are queued until the play loop opened the record; vendor
        // streams until their header came.
        m_streamUrl = TextFromField(m_context.record.url, sizeof m_context.record.url);
        // Only the maker's frames are reached through the P2P service.
        if (m_context.family == StreamFamily::kMaker && ThroughP2P()) {
            m_context.Notify(kNoticeMapping, 1, &m_context.record);
            int mapped = RegP2PNetPort();
            m_context.Notify(kNoticeMapping, 0, &m_context.record);
            if (mapped != 0) return false;
        }
        // The phase must be set before the stream opens, since a callback may come in before
        // OpenRecordStream returns.
        m_intake.SetPhase(phaseWhileOpening);
        m_intake.StartMeasuring();
        if (!OpenRecordStream()) {
            m_context.Fail(kErrorOpenStream);
            return false;
        }
        if (m_worker.StopAsked(0)) return false;
    }
    // The stream's callbacks wake the worker as the header and frames arrive.
    if (!m_worker.WaitUntil([this] { return m_intake.Phase() == 2; }, CPlaybackReader::kFirstFramesMs)) {
        // A wait that ended because of a stop is no error and is not reported as one.
        if (m_context.state != SessionState::kStopping) m_context.Fail(kErrorNoHeader);
        return false;
    }
    return true;
}

// Creates the adapter and tries up to three times to open it with the stream header, 100 ms apart.
// On success m_decoder owns it until CloseDecoder; on failure it is closed and released here.
bool CFileCodec::OpenDecoder(const std::string& adapterName, const std::vector<uint8_t>& header) {
    IZevoPlayCtrl* decoder = CreateDecPlay(adapterName);
    if (decoder == nullptr) {
        m_context.Fail(kErrorCreateDecoder);
        return false;
    }
    if (m_decoderEvent) decoder->SetCallback(m_decoderEvent, m_decoderEventUser);
    decoder->SetMute(0);
    BOOL live = m_context.record.connectMode == 0 ? 1 : 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (decoder->OpenStream(m_context.owner, live, header.data(), static_cast<int32_t>(header.size())) == 0) {
            // The pointer is published only after the open succeeded, so the other threads see
            // either null or a decoder ready for use.
            std::lock_guard<std::mutex> lock(m_decoderMutex);
            m_decoder = decoder;
            return true;
        }
        if (m_worker.StopAsked(100)) break;
    }
    decoder->Close();
    decoder->Release();
    m_context.Fail(kErrorDecoderRefused);
    return false;
}

void CFileCodec::CloseDecoder() {
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    if (m_decoder) {
        m_decoder->Close();
        m_decoder->Release();
        m_decoder = nullptr;
    }
}

// The worker of a playback of the maker's frames. It prepares the cache, the header and the
// decoder in that order, and a step that fails ends the thread. FeedMaker then runs the playback
// itself, and the clean-up follows when it returns.
void CFileCodec::PlayMaker() {
    const char* log = "CFileCodec::OnPlayFunc  ";
    if (m_context.state == SessionState::kStopping) return;
    if (!FillCache(1)) return;
    std::vector<uint8_t> header;
    if (!m_reader.OpenReadSide(log) || !m_reader.ReadHeaderEntry(log, header)) return;
    const ZPlayChannelInfo& record = m_context.record;
    if (!OpenDecoder(PlaybackAdapterName(TextFromField(record.decoder, sizeof record.decoder)), header)) return;
    m_reader.WaitForEntries(kEntriesBeforeFeeding);
    m_context.speed = 1.0f;
    m_context.sound = true;
    m_context.readState = 0;
    m_context.state = SessionState::kPlaying;
    m_context.Notify(kNoticeFeeding, 0, &m_context.record);
    // Arrival times are measured only while a stream is coming in, so a reused cache has to work
    // with an estimate.
    if (m_cacheReused) m_reader.UseEstimatedInterval();
    m_reader.FeedMaker(m_decoder);
    // The audio thread reads m_decoder as its frames go out, so it must end before the decoder is
    // closed.
    m_audio.Stop();
    CloseDecoder();
}

// Like PlayMaker, but a vendor adapter takes the raw stream. Here m_decoder is used without the
// lock, which holds because only this thread closes it before Stop has ended the worker.
void CFileCodec::PlayVendor() {
    const char* log = "CFileCodec::OnPlayPrivate  ";
    if (m_context.state == SessionState::kStopping) return;
    if (!FillCache(0)) return;
    std::vector<uint8_t> first;
    if (!m_reader.OpenReadSide(log) || !m_reader.ReadHeaderEntry(log, first)) return;
    // Wraps the vendor's header in the prefix that OpenStream is given for the maker's streams
    // too: zeros with the length at bytes 6 to 9, then the header itself. A header of 40 bytes
    // stores 40 there and makes the whole 40 bytes longer than the prefix.
    std::vector<uint8_t> header(kStreamHeaderPrefix, 0);
    uint32_t length = static_cast<uint32_t>(first.size());
    std::memcpy(header.data() + 6, &length, 4);
    header.insert(header.end(), first.begin(), first.end());
    const ZPlayChannelInfo& record = m_context.record;
    if (!OpenDecoder(TextFromField(record.decoder, sizeof record.decoder), header)) return;
    // For vendor streams Position and PlayedSeconds rely on the frame times the decoder reports.
    m_decoder->EnableFrameTime(1);
    m_reader.WaitForEntries(kEntriesBeforeFeeding);
    m_context.speed = 1.0f;
    m_context.readState = 0;
    m_context.state = SessionState::kPlaying;
    m_context.Notify(kNoticeFeeding, 0, &m_context.record);
    m_reader.FeedVendor(m_decoder);
    CloseDecoder();
}

// Ends as soon as the stream is open; the frames are then written from the stream's thread. The
// state becomes kDownloading before that, because the loss check and FinishPartial act only in
// that state.
void CFileCodec::DownloadWorker() {
    if (m_context.state == SessionState::kStopping) return;
    const ZPlayChannelInfo& record = m_context.record;
    m_context.Notify(kNoticeDownload, DownloadValue(kDownloadStarted, m_context.downloadId), &m_context.record);
    m_context.state = SessionState::kDownloading;
    m_reader.SetDuration(RecordDurationUs(record));
    m_intake.SetRecordLength(RecordDurationUs(record), RecordFileSize(record));
    m_streamUrl = TextFromField(record.url, sizeof record.url);
    if (m_writer.Kind() == RecordWriterKind::kNone) {
        // The target's name does not say what this stream would be written as.
        LogWrite("CFileCodec download: %s is no file name for a stream of %.64s", m_writer.TargetPath().c_str(),
                 record.decoder);
        m_context.Fail(kErrorWriter);
        return;
    }
    // A non-zero result means the worker was asked to stop, so the session is not marked as
    // failed.
    if (ThroughP2P() && RegP2PNetPort() != 0) return;
    if (!OpenRecordStream()) m_context.Fail(kErrorOpenStream);
}

// Decides on the state read once at the start. A command that does not fit the state is mostly
// ignored with 0. The mutex is not recursive, so the cases hold it only in their own scope, and
// Position, Seek and DecoderControl must be called without it.
int CFileCodec::Control(int code, int argument, void* pointer) {
    SessionState state = m_context.state;
    bool vendor = m_context.family != StreamFamily::kMaker;
    switch (code) {
    case kControlTogglePause: {
        if (!PlayingOrPaused(state)) return 0;
        // Vendor decoders are paused themselves, and the same call serves for pausing and
        // resuming; for the maker's frames the change of state is enough.
        if (vendor) {
            std::lock_guard<std::mutex> lock(m_decoderMutex);
            if (m_decoder == nullptr) return 0;
            m_decoder->Pause();
        }
        SessionState next = state == SessionState::kPlaying ? SessionState::kPaused : SessionState::kPlaying;
        m_context.state = next;
        m_context.Notify(kNoticePause, static_cast<int>(next), nullptr);
        return 0;
    }
    case kControlPause:
        if (!Playing(state)) return 0;
        m_context.state = SessionState::kPaused;
        if (vendor) {
            std::lock_guard<std::mutex> lock(m_decoderMutex);
            if (m_decoder) m_decoder->Pause();
        }
        return 0;
    case kControlFaster:
    case kControlSlower:
        if (Playing(state)) ChangeSpeed(code == kControlFaster);
        return 0;
    case kControlPosition:
        return Position();
    case kControlSeek:
        // Takes per mille, 0 to 999; 1000 would be the end and is refused.
        if (argument < 0 || argument > 999 || !PlayingOrPaused(state)) return 0;
        return Seek(argument);
    case kControlChannelRecord:
        if (pointer == nullptr) return -1;
        *static_cast<ZPlayChannelInfo*>(pointer) = m_context.record;
        return 0;
    case kControlToggleSound: {
        std::lock_guard<std::mutex> lock(m_decoderMutex);
        if (!Playing(state) || m_decoder == nullptr) return 0;
        if (m_context.sound) {
            // The maker's sound is only a flag that the audio feeder reads before each frame,
            // while vendor decoders play their own sound and must be told.
            if (vendor) m_decoder->CloseSound();
            m_context.sound = false;
        } else {
            if (vendor) m_decoder->OpenSound();
            m_context.sound = true;
        }
        return 0;
    }
    case kControlSoundFlag: {
        std::lock_guard<std::mutex> lock(m_decoderMutex);
        // -1 means that there is no sound to speak of, as opposed to 0 for switched off.
        return Playing(state) && m_decoder ? (m_context.sound ? 1 : 0) : -1;
    }
    case kControlPlayedSeconds:
        return PlayingOrPaused(state) ? PlayedSeconds() : 0;
    case kControlTimeText:
        if (PlayingOrPaused(state) && pointer) TimeText(static_cast<wchar_t*>(pointer));
        return 0;
    case kControlIsPaused:
        return state == SessionState::kPaused ? 1 : 0;
    default:
        return DecoderControl(code, argument, pointer);
    }
}

// Handles the commands that go straight to the decoder. The lock is held for the whole switch, so
// the worker cannot close the decoder during a call. Unknown codes give 0.
int CFileCodec::DecoderControl(int code, int argument, void* pointer) {
    SessionState state = m_context.state;
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    IZevoPlayCtrl* decoder = m_decoder;
    bool ready = PlayingOrPaused(state) && decoder != nullptr;
    switch (code) {
    case kControlSnapshot:
        if (ready && pointer) decoder->GetImage(m_context.owner, static_cast<const char*>(pointer));
        return 0;
    case kControlRefresh:
        if (ready) decoder->RefreshHwnd(m_context.owner);
        return 0;
    case kControlVideoInfo:
        if (ready && pointer) decoder->GetVideoInfo(static_cast<ZVideoInfo*>(pointer), m_context.owner);
        return 0;
    case kControlScreenScale:
        if (ready) decoder->SetScreenScale(m_context.owner, argument);
        return 0;
    case kControlInterceptShow:
        return state == SessionState::kPlaying && decoder ? decoder->InterceptShow(m_context.owner, argument) : 0;
    case kControlPlayRender:
        if (ready && argument == 0) decoder->ClosePlayRender(static_cast<HWND>(pointer));
        if (ready && argument == 1) decoder->SetPlayRender(static_cast<HWND>(pointer), m_context.owner);
        return 0;
    case kControlDigitalZoom:
        return ready ? decoder->SetDigitalZoom(m_context.owner, static_cast<const RECT*>(pointer)) : 0;
    case kControlHasDecoder:
        return PlayingOrPaused(state) && decoder ? 1 : 0;
    case kControlIsRecording:
        return ready ? decoder->IsWndRecording(m_context.owner) : 0;
    // Argument 1 starts a clip from the ClipRequest in pointer and 0 stops it; other arguments, a
    // null request or no usable decoder give -1.
    case kControlClip:
        if (!ready) return -1;
        if (argument == 1) {
            if (pointer == nullptr) return -1;
            const auto* clip = static_cast<const ClipRequest*>(pointer);
            std::string name = TextFromField(clip->fileName, sizeof clip->fileName);
            return decoder->StartWndRecord(name.c_str(), clip->limitType, clip->limit, clip->format, m_context.owner);
        }
        if (argument == 0) {
            decoder->StopWndRecord(m_context.owner);
            return 0;
        }
        return -1;
    default:
        return 0;
    }
}

void CFileCodec::ChangeSpeed(bool faster) {
    float speed = m_context.speed;
    // Speeds move by factors of two between 1/8 and 8: from 4 a step up gives 8 and the next is
    // ignored, from 0.25 a step down gives 0.125 and the next is ignored.
    if (faster ? speed >= 8.0f : speed < 0.25f) return;
    m_context.speed = faster ? speed * 2.0f : speed * 0.5f;
    {
        std::lock_guard<std::mutex> lock(m_decoderMutex);
        if (m_decoder) {
            if (m_context.family == StreamFamily::kHik) {
                // The call depends on the speed the adapter reports. A step down at 4 uses
                // SetSpeed(-2), at 1 SetSpeedEx(-2, 1); a step up uses SetSpeedEx(2, 1) only below
                // -2.
                int current = m_decoder->GetSpeed();
                if (faster)
                    current < -2 ? m_decoder->SetSpeedEx(2, 1) : m_decoder->SetSpeed(2);
                else
                    current >= 2 ? m_decoder->SetSpeed(-2) : m_decoder->SetSpeedEx(-2, 1);
            } else if (m_context.family == StreamFamily::kDah || m_context.family == StreamFamily::kXmt) {
                m_decoder->SetSpeed(faster ? 2 : -2);
            }
        }
    }
    ShowSpeedText();
}

// Gives the overlay text: 4.0 puts "4" into the template, 0.25 puts "1/4", and exactly 1.0 shows
// the normal text instead. Adding 0.5 rounds the reciprocal to the nearest whole number.
std::string SpeedText(float speed, const std::string& format, const std::string& normal) {
    char number[16];
    if (speed > 1.0f)
        std::snprintf(number, sizeof number, "%d", static_cast<int>(speed));
    else if (speed < 1.0f)
        std::snprintf(number, sizeof number, "1/%d", static_cast<int>(1.0f / speed + 0.5f));
    else
        return normal.substr(0, 31);
    std::string text = FillTemplate(format, {number}, {});
    // At most 31 bytes, never splitting a character.
    if (text.size() > 31) {
        // Tests the first byte to be cut off and steps back while it continues a UTF-8 character.
        // With a three-byte character at bytes 30 to 32 the text ends after 30 bytes.
        size_t end = 31;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text.resize(end);
    }
    return text;
}

void CFileCodec::ShowSpeedText() {
    std::string text = SpeedText(m_context.speed, m_context.text1, m_context.text2);
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    if (m_decoder) m_decoder->SetOverlayText(m_context.owner, text.c_str());
    // The tick is stored before the flag, because NoticeLoop tests the flag first and would
    // otherwise measure from an older tick.
    m_speedTextTick = m_context.clock.TickMs();
    m_speedTextShown = true;
}

// The state is kPaused during the move, which holds the audio feeder back, and kPlaying
// afterwards, even if the session was paused before; the view then gets a notice that playback
// resumed.
int CFileCodec::Seek(int perMille) {
    SessionState before = m_context.state;
    m_context.state = SessionState::kPaused;
    if (m_context.family == StreamFamily::kMaker) {
        m_reader.SeekTime(perMille);
    } else {
        // Held across the whole seek, since the reader works on the decoder it is handed.
        std::lock_guard<std::mutex> decoderLock(m_decoderMutex);
        if (m_decoder) {
            // The offset is a share of the expected size: 250 per mille of 200,000,000 bytes is
            // byte 50,000,000. The product is formed in 64 bits.
            uint32_t offset = static_cast<uint32_t>(m_intake.ExpectedSize() * static_cast<uint64_t>(perMille) / 1000);
            m_reader.SeekOffset(offset, m_decoder);
        }
    }
    m_context.state = SessionState::kPlaying;
    if (before == SessionState::kPaused) m_context.Notify(kNoticePause, 1, nullptr);
    return 0;
}

// Returns the position in per mille, or -1 when it is not known yet. The vendor branch takes the
// lock itself, so the caller must not hold it.
int CFileCodec::Position() {
    if (m_context.family == StreamFamily::kMaker) return m_reader.Position();
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    if (m_decoder == nullptr) return -1;
    ZFrameTime first{}, current{};
    if (m_decoder->GetFrameTime(&first, &current) == 0) return -1;
    int64_t played = LocalSeconds(current) - LocalSeconds(first);
    if (played < 0) return -1;
    // Seconds times 1,000,000 for microseconds and 1000 for per mille, over a duration in
    // microseconds: 900 s of a 3600 s record give 250.
    return static_cast<int>(static_cast<uint64_t>(played) * 1000000000u / m_reader.Duration());
}

// Unlike Position, this answers 0 when no decoder or frame time is available, so the time text can
// still be written.
int CFileCodec::PlayedSeconds() {
    if (m_context.family == StreamFamily::kMaker) return m_reader.PlayedSeconds();
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    ZFrameTime first{}, current{};
    if (m_decoder == nullptr || m_decoder->GetFrameTime(&first, &current) == 0) return 0;
    int64_t played = LocalSeconds(current) - LocalSeconds(first);
    return played > 0 ? static_cast<int>(played) : 0;
}

// The buffer must hold 32 wide characters. Minutes are not split into hours and start again at 0
// after 1440: 75 s of a one-hour record read "1:15/60:00".
void CFileCodec::TimeText(wchar_t* out) {
    int played = PlayedSeconds();
    int total = static_cast<int>(m_reader.Duration() / 1000000u);
    std::swprintf(out, 32, L"%d:%02d/%d:%02d", (played / 60) % 1440, played % 60, (total / 60) % 1440, total % 60);
}
