// Playback: the stream side fills the cache pair, a play loop reads it back
// and feeds the decoder adapter at the pace of the recording's own times
// (maker's frames) or of the decoder's buffer (vendor streams).
#include <algorithm>
#include <cstring>

#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "device/IVideoStream.h"
#include "device/ZevoDevice.h"
#include "platform/Clock.h"
#include "playctrl/loader/DecoderModules.h"
#include "plugins/hisvideo/engine/CFileCodec.h"
#include "plugins/hisvideo/engine/RecordP2P.h"
#include "record/RecordCache.h"
#include "stream/ZFrameHeader.h"

namespace {

// How long the worker waits for the record's header and first entries, and
// for the entries it lets the cache run ahead before feeding.
constexpr uint32_t kFirstFramesMs = 15000;
constexpr uint32_t kEntriesWaitMs = 2000;
constexpr uint64_t kEntriesBeforeFeeding = 12;
// After running dry the maker's loop waits for this many entries instead of going on with the
// first new one, which would make the picture stop again at once.
constexpr uint64_t kEntriesAfterDry = 125;
// This is also how long a pause, a gap or an empty cache can delay the loop's answer to a resume
// or a seek.
constexpr int kIdleDelayMs = 500;
constexpr int kVendorBufferFull = 7168000;
constexpr int kVendorBufferLow = 2048000;

// The adapter that decodes a playback: HBN and BSM streams arrive as the maker's frames.
std::string PlaybackAdapterName(const std::string& name) {
    if (StrCompareNoCase(name, "ZevoPlayCtrlBSM") == 0 || StrCompareNoCase(name, "ZevoPlayCtrlHBN") == 0)
        return "ZevoPlayCtrlTav";
    return name;
}

}  // namespace

// The notice callback is stored before the notice thread starts, and the decoder callback, family
// and stream kind before the worker starts, because those threads read them. Later failures arrive
// as notices, not through the return value.
int CFileCodec::SetupPlay(HWND owner, const ZPlayChannelInfo& record, RecordNoticeProc notice, void* noticeUser,
                          ZPlayCtrlEventProc decoderEvent, void* decoderEventUser) {
    m_owner = owner;
    m_mode = kModePlayback;
    m_record = record;
    if (m_stream == nullptr) m_stream = ZCreateStreamNonBlock();
    m_notice = notice;
    m_noticeUser = noticeUser;
    StartNoticeThread();
    m_decoderEvent = decoderEvent;
    m_decoderEventUser = decoderEventUser;
    StreamChoice choice = PlaybackStreamChoice(TextFromField(record.decoder, sizeof record.decoder));
    m_family = choice.family;
    if (m_stream) m_stream->SetStreamKind(choice.streamKind);
    if (record.connectType == kConnectTypeP2P) RecordP2PManager(true);
    if (m_family == StreamFamily::kMaker)
        m_worker.Start("RecordPlay", [this] { PlayMaker(); });
    else
        m_worker.Start("RecordPlay", [this] { PlayVendor(); });
    return 0;
}

int CFileCodec::OnFramePlayback(const uint8_t* frame, int length, uint32_t type, uint64_t time, uint32_t number) {
    // AppendFrame answers 0 on failure. Progress is reported only for frames that reached the
    // cache, which is what the play loop can read.
    if (m_writeCache.AppendFrame(frame, static_cast<uint32_t>(length), type, time, number) == 0) {
        LogWrite("CFileCodec::StreamCB WriteFile errror****************************************");
        return -1;
    }
    if (m_family == StreamFamily::kMaker) {
        bool video = type != kZFrameTypeAudio && type != kZFrameTypeEndOfStream;
        // The frame interval is measured once, from a run of video frames that m_run accepts;
        // after that m_measuring keeps later frames from changing it.
        if (video && m_measuring && m_run.Add(number, type == kZFrameTypeVideoKey, time)) {
            m_readInterval = m_run.Interval();
            m_measuring = false;
        }
        if (type == kZFrameTypeEndOfStream) {
            m_dataTickSet = false;
            // Caching progress is in thousandths and reaches 1000 only with the end of the stream.
            // Until then it is capped at 999, for instance 250 after 150 s of a 600 s recording.
            ReportCaching(1000);
        } else if (video) {
            ReportCaching(
                static_cast<int>(std::min<uint64_t>((m_writeLast - m_writeFirst) * 1000 / m_writeDuration, 999)));
        }
        return 0;
    }
    if (type == kZFrameTypeEndOfStream) {
        // The bytes that really arrived replace the listed size, so that Seek, which turns its
        // thousandths into a byte offset, works with the true length.
        m_expectedSize = m_bytesReceived;
        m_dataTickSet = false;
        ReportCaching(1000);
    } else if (m_expectedSize > 0) {
        ReportCaching(static_cast<int>(std::min<uint64_t>(m_bytesReceived * 1000 / m_expectedSize, 999)));
    }
    return 0;
}

void CFileCodec::ReportCaching(int progress) {
    // Frames that do not move the value send nothing, which keeps the notices to one per step.
    if (progress == m_lastProgress) return;
    m_lastProgress = progress;
    Notify(kNoticeCaching, progress, &m_record);
}

// The base name is built from the begin time, record type, channel and store type, so playing the
// same recording again leads to the same cache pair. The read side only gets its name here;
// OpenReadSide opens it later.
bool CFileCodec::OpenCache() {
    std::string folder = RecordCacheFolder(m_pluginFolder.empty() ? DecoderFolder() : m_pluginFolder);
    std::string base =
        RecordCacheBaseName(folder, RecordBeginText(m_record), m_record.recordType,
                            TextFromField(m_record.channelId, sizeof m_record.channelId), RecordStoreType(m_record));
    m_readCache.SetFileName(base);
    m_readDuration = m_writeDuration = RecordDurationUs(m_record);
    m_expectedSize = RecordFileSize(m_record);
    int64_t end = RecordEndSeconds(m_record);
    m_cacheReused =
        CheckCacheReuse(m_writeCache, base, end < 0 ? 0 : static_cast<uint64_t>(end)) == CacheReuse::kReused;
    // A complete cache needs no stream, so caching is reported as finished at once, and FillCache
    // skips the mapping and the opening.
    if (m_cacheReused) {
        m_lastProgress = 1000;
        Notify(kNoticeCaching, 1000, nullptr);
    }
    return true;
}

bool CFileCodec::OpenRecordStream() {
    if (m_stream == nullptr) return false;
    // The session passes itself as the receiver, so callbacks may arrive on the stream's thread
    // from here on. What they read must be set before this call.
    return m_stream->OpenRecord(m_streamUrl.c_str(), m_record.recordType, RecordBeginText(m_record).c_str(),
                                RecordEndText(m_record).c_str(), this,
                                TextFromField(m_record.property, sizeof m_record.property).c_str()) == 0;
}

bool CFileCodec::WaitForPhase2() {
    // The stream's callbacks wake the worker as the header and frames arrive.
    return m_worker.WaitUntil([this] { return m_phase == 2; }, kFirstFramesMs);
}

bool CFileCodec::OpenReadSide(const char* logPrefix) {
    // Existing files are required: the write side has to have created the pair, which is why this
    // runs after FillCache.
    if (m_readCache.OpenBufFile(CFileEdit::OPEN_EXISTING) == 0) {
        Fail(kErrorOpenCacheData);
        return false;
    }
    if (m_readCache.OpenCueFile(CFileEdit::OPEN_EXISTING) == 0) {
        Fail(kErrorOpenCacheIndex);
        return false;
    }
    // A timeout alone decides nothing, because the entries are counted again below. A stop returns
    // quietly, without reporting an error.
    if (!m_worker.WaitUntil([this] { return m_readCache.EntriesAhead() > 0; }, kFirstFramesMs) && m_worker.StopAsked(0))
        return false;
    if (m_readCache.EntriesAhead() == 0) {
        LogWrite("%sGetFrameCount == 0********************************************************", logPrefix);
        Fail(kErrorReadCache);
        return false;
    }
    return true;
}

// The first entry of the cache is the stream header, not a frame. It has to be read once before
// the play loop, which then continues with the entry after it.
bool CFileCodec::ReadHeaderEntry(const char* logPrefix, std::vector<uint8_t>& header) {
    CacheIndexEntry entry{};
    if (m_readCache.ReadNextEntry(&entry) == 0) {
        LogWrite("%sReadFile Head ********************************************************[%d]", logPrefix, errno);
        Fail(kErrorReadIndex);
        return false;
    }
    // The index gives the size and the data file holds the bytes, so each entry read must be
    // followed by a data read of that size to keep the two in step.
    header.assign(entry.size, 0);
    if (entry.size > 0 && m_readCache.ReadData(header.data(), entry.size) == 0) {
        LogWrite("%sReadCueFile Head ********************************************************[%d]", logPrefix, errno);
        Fail(kErrorReadCache);
        return false;
    }
    return true;
}

bool CFileCodec::OpenDecoder(const std::string& adapterName, const std::vector<uint8_t>& header) {
    IZevoPlayCtrl* decoder = CreateDecPlay(adapterName);
    if (decoder == nullptr) {
        Fail(kErrorCreateDecoder);
        return false;
    }
    if (m_decoderEvent) decoder->SetCallback(m_decoderEvent, m_decoderEventUser);
    decoder->SetMute(0);
    BOOL live = m_record.connectMode == 0 ? 1 : 0;
    // A refused header is tried three times with 100 ms between attempts, and a stop request cuts
    // that wait short.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (decoder->OpenStream(m_owner, live, header.data(), static_cast<int32_t>(header.size())) == 0) {
            // The pointer is published only after the stream opened, so the owner's controls find
            // either no decoder or one that is ready.
            std::lock_guard<std::mutex> lock(m_decoderMutex);
            m_decoder = decoder;
            return true;
        }
        if (m_worker.StopAsked(100)) break;
    }
    decoder->Close();
    decoder->Release();
    Fail(kErrorDecoderRefused);
    return false;
}

void CFileCodec::WaitForEntries(uint64_t count) {
    // The result is ignored on purpose: a recording with fewer entries than asked for starts after
    // the 2 s limit.
    m_worker.WaitUntil([this, count] { return m_readCache.EntriesAhead() >= count; }, kEntriesWaitMs);
}

bool CFileCodec::FillCache(int phaseWhileOpening) {
    // Phase 2 is the value WaitForPhase2 looks for, so with a reused cache, where no header will
    // arrive, the wait below ends at once.
    m_phase = 2;
    OpenCache();
    if (!m_cacheReused) {
        // The maker's frames are queued until the play loop opened the record; vendor
        // streams until their header came.
        m_streamUrl = TextFromField(m_record.url, sizeof m_record.url);
        // Only the maker's frames are reached through the P2P service.
        if (m_family == StreamFamily::kMaker && ThroughP2P()) {
            // The notices come as a pair, 1 before and 0 after, and the second is sent whether or
            // not the mapping worked.
            Notify(kNoticeMapping, 1, &m_record);
            int mapped = RegP2PNetPort();
            Notify(kNoticeMapping, 0, &m_record);
            if (mapped != 0) return false;
        }
        // These fields are set before the stream opens because its first callbacks may arrive
        // during the call; set afterwards, they could wipe out the phase the callbacks had already
        // reached.
        m_phase = phaseWhileOpening;
        m_measuring = true;
        m_run = KeyFrameRun();
        if (!OpenRecordStream()) {
            Fail(kErrorOpenStream);
            return false;
        }
        if (m_worker.StopAsked(0)) return false;
    }
    if (!WaitForPhase2()) {
        // A wait ended by Stop is not a missing header, so no error is raised then.
        if (m_state != SessionState::kStopping) Fail(kErrorNoHeader);
        return false;
    }
    return true;
}

void CFileCodec::PlayMaker() {
    const char* log = "CFileCodec::OnPlayFunc  ";
    if (m_state == SessionState::kStopping) return;
    if (!FillCache(1)) return;
    std::vector<uint8_t> header;
    if (!OpenReadSide(log) || !ReadHeaderEntry(log, header)) return;
    if (!OpenDecoder(PlaybackAdapterName(TextFromField(m_record.decoder, sizeof m_record.decoder)), header)) return;
    WaitForEntries(kEntriesBeforeFeeding);
    m_speed = 1.0f;
    m_sound = true;
    m_readState = 0;
    // The state comes after speed, sound and read state, since the controls act as soon as they
    // see kPlaying and their changes would otherwise be overwritten.
    m_state = SessionState::kPlaying;
    Notify(kNoticeFeeding, 0, &m_record);
    // With a reused cache no frames passed through OnFramePlayback, so nothing measured the
    // interval and it is estimated from the index.
    if (m_cacheReused) m_readInterval = m_readCache.EstimateFrameInterval();

    std::vector<uint8_t> data;
    uint32_t delay = 5;
    m_lastDeliveryTick = SystemClock().TickMs();
    // StopAsked is both the loop's sleep and its stop check. A continue that leaves delay alone
    // repeats the previous wait.
    while (!m_worker.StopAsked(delay)) {
        SessionState state = m_state;
        if (state == SessionState::kStopping || state == SessionState::kEnded || state == SessionState::kFailed) break;
        if (state == SessionState::kPaused) {
            delay = kIdleDelayMs;
            continue;
        }
        // State 2 means the reader stands at a gap and nothing more can be played from here. A
        // successful Seek sets it back to 0.
        if (m_readState == 2) continue;
        CacheIndexEntry entry{};
        {
            // The lock spans the index entry and its data, so a seek cannot move the position
            // between the two reads. It is released before pacing, so a seek does not wait for a
            // frame's delay.
            std::lock_guard<std::mutex> lock(m_readMutex);
            uint64_t ahead = m_readCache.EntriesAhead();
            // State 1 means the cache ran dry. Playing resumes after 125 entries, or earlier if
            // the last cached entry is an end or gap marker, because then no more will come.
            if (m_readState == 1 && ahead < kEntriesAfterDry) {
                uint32_t last = m_readCache.GetLastType();
                if (last != kCacheTypeEnd && last != kCacheTypeGap) continue;
            }
            if (ahead == 0) {
                m_readState = 1;
                delay = kIdleDelayMs;
                continue;
            }
            if (m_readCache.ReadNextEntry(&entry) == 0) {
                LogWrite("%sReadFile Data ********************************************************[%d]", log, errno);
                Fail(kErrorReadIndex);
                break;
            }
            if (entry.type == kCacheTypeEnd) {
                m_state = SessionState::kEnded;
                break;
            }
            if (entry.type == kCacheTypeGap) {
                m_readState = 2;
                delay = kIdleDelayMs;
                continue;
            }
            if (entry.size == 0) {
                m_readState = 1;
                delay = kIdleDelayMs;
                continue;
            }
            data.resize(entry.size);
            if (m_readCache.ReadData(data.data(), entry.size) == 0) {
                LogWrite("%sReadCueFile Data ********************************************************[%d]", log, errno);
                Fail(kErrorReadCache);
                break;
            }
        }
        m_readState = 0;
        if (entry.type == kZFrameTypeAudio) {
            // The audio thread starts with the first sound frame, so a silent recording has none.
            // A full queue loses its oldest frame, which would be the latest to be heard.
            if (!m_audioThread.Started()) m_audioThread.Start("RecordAudio", [this] { AudioLoop(); });
            std::lock_guard<std::mutex> lock(m_audioMutex);
            if (m_audio.size() >= kAudioLimit) m_audio.pop_front();
            m_audio.push_back(data);
            continue;
        }
        PaceVideo(data, entry.type, entry.time, entry.frameNumber);
        delay = 0;
    }
    // The audio thread uses the decoder pointer without a lock, so it has to be gone before the
    // decoder is closed.
    StopAudio();
    CloseDecoder();
}

void CFileCodec::PaceVideo(const std::vector<uint8_t>& frame, uint32_t type, uint64_t time, uint32_t number) {
    float speed = m_speed;
    bool skip = false;
    // At speed 8 the second half of each key frame group is dropped. With 50 frames to the next
    // key the limit is 25: frames 1 to 24 after the key are delivered and the rest skipped.
    // Dropping the tail spares the earlier frames that later ones usually build on.
    if (speed >= 8.0f) {
        if (type == kZFrameTypeVideoKey) {
            m_skipFrom = m_readCache.CountFramesToKey() / 2;
            m_framesSinceKey = 0;
        } else {
            ++m_framesSinceKey;
            skip = m_skipFrom > 0 && m_framesSinceKey >= m_skipFrom;
        }
    }
    uint64_t current = m_readCurrent;
    uint64_t interval = m_readInterval;
    // Time runs backwards after a seek to an earlier place. Moving the current time along keeps
    // the subtraction below from wrapping to a huge value.
    if (time < current) {
        current = time;
        m_readCurrent = time;
        if (interval == 0) m_readFirst = time;
    }
    if (m_readFirst == 0) m_readFirst = time;
    if (current == 0) current = time;
    // If no interval was measured, two frames with consecutive numbers supply it, for example
    // 40,000 for frames 40 ms apart.
    if (interval == 0 && m_readHasNumber && number == m_readLastNumber + 1 && time > current) {
        interval = time - current;
        m_readInterval = interval;
    }
    int delayMs = m_delayMs;
    // Neighbouring frames wait for the difference of their times, rounded to milliseconds and at
    // most 1000. After a jump in the numbers that difference says nothing about pace, so the usual
    // interval is used.
    if (m_readHasNumber && (number == m_readLastNumber || number == m_readLastNumber + 1))
        delayMs = static_cast<int>(std::min<uint64_t>((time - current + 500) / 1000, 1000));
    else if (m_readHasNumber)
        delayMs = static_cast<int>((interval + 500) / 1000);
    m_delayMs = delayMs;
    // Speeds 2 and 4 divide by a little less than their name says: 40 ms becomes 22 at speed 2,
    // not 20.
    float divisor = speed == 2.0f ? 1.8f : speed == 4.0f ? 3.6f : speed;
    // Time already spent since the last delivery counts towards the wait: of 22 ms with 7 gone, 15
    // remain. A late frame gives a negative value and goes out at once.
    int wait =
        static_cast<int>(delayMs / divisor) - static_cast<int>(TickDiff(SystemClock().TickMs(), m_lastDeliveryTick));
    if (wait > 0 && m_worker.StopAsked(static_cast<uint32_t>(wait))) return;
    if (!skip) {
        m_decoder->InputData(frame.data(), static_cast<int32_t>(frame.size()), static_cast<int32_t>(type));
        m_lastDeliveryTick = SystemClock().TickMs();
    }
    // Skipped frames are recorded too, so the position moves on and the next frame still counts as
    // a neighbour.
    m_readCurrent = time;
    m_readLastNumber = number;
    m_readHasNumber = true;
}

void CFileCodec::AudioLoop() {
    uint32_t delay = 0;
    uint32_t base = 0;
    uint32_t lastDelivery = SystemClock().TickMs();
    while (!m_audioThread.StopAsked(delay)) {
        SessionState state = m_state;
        if (state == SessionState::kEnded || state == SessionState::kStopping) break;
        if (state == SessionState::kPaused || m_readState == 2) {
            delay = kIdleDelayMs;
            continue;
        }
        std::vector<uint8_t> frame;
        {
            std::lock_guard<std::mutex> lock(m_audioMutex);
            if (!m_audio.empty()) {
                // The frame is moved out of the queue so that the lock is free during the wait and
                // the decoding, and the play loop can keep adding.
                frame = std::move(m_audio.front());
                m_audio.pop_front();
            }
        }
        // An empty queue leaves the frame empty and ends here too, with another look after 5 ms; a
        // frame too short for its header is dropped.
        if (frame.size() < sizeof(ZFrameHeader)) {
            delay = 5;
            continue;
        }
        ZFrameHeader header;
        std::memcpy(&header, frame.data(), sizeof header);
        float speed = m_speed;
        // The wait uses the length of the previous frame, since base is updated only afterwards.
        // After a 20 ms frame it is 14 ms at normal speed, less the time already gone, so the
        // decoder gets sound somewhat ahead of need.
        int wait =
            static_cast<int>(base / speed * 0.7f) - static_cast<int>(TickDiff(SystemClock().TickMs(), lastDelivery));
        if (header.payloadLength > 160)
            base = 40;
        else if (header.payloadLength > 0)
            base = 20;
        if (wait > 0 && m_audioThread.StopAsked(static_cast<uint32_t>(wait))) break;
        // At other speeds, or with sound off, frames are still taken from the queue at their pace
        // and dropped, so no old sound is waiting when it comes back.
        if (speed == 1.0f && m_sound && m_decoder)
            m_decoder->InputData(frame.data(), static_cast<int32_t>(header.payloadLength + sizeof header),
                                 static_cast<int32_t>(header.frameType));
        lastDelivery = SystemClock().TickMs();
        delay = 0;
    }
}

void CFileCodec::StopAudio() {
    // The thread is stopped before the lock is taken: AudioLoop needs that mutex to get back to
    // its stop check.
    m_audioThread.Stop();
    std::lock_guard<std::mutex> lock(m_audioMutex);
    m_audio.clear();
}

void CFileCodec::PlayVendor() {
    const char* log = "CFileCodec::OnPlayPrivate  ";
    if (m_state == SessionState::kStopping) return;
    if (!FillCache(0)) return;
    std::vector<uint8_t> first;
    if (!OpenReadSide(log) || !ReadHeaderEntry(log, first)) return;
    // The vendor header gets a zeroed prefix of kStreamHeaderPrefix bytes with its length in the
    // four bytes from offset 6, so the adapter receives the prefix and the vendor's bytes as one
    // block.
    std::vector<uint8_t> header(kStreamHeaderPrefix, 0);
    uint32_t length = static_cast<uint32_t>(first.size());
    std::memcpy(header.data() + 6, &length, 4);
    header.insert(header.end(), first.begin(), first.end());
    if (!OpenDecoder(TextFromField(m_record.decoder, sizeof m_record.decoder), header)) return;
    // Position and PlayedSeconds ask a vendor decoder for its frame times, because this loop keeps
    // no times of its own.
    m_decoder->EnableFrameTime(1);
    WaitForEntries(kEntriesBeforeFeeding);
    m_speed = 1.0f;
    m_readState = 0;
    m_state = SessionState::kPlaying;
    Notify(kNoticeFeeding, 0, &m_record);

    bool refill = true;
    uint32_t delay = 5;
    std::vector<uint8_t> buffer;
    while (!m_worker.StopAsked(delay)) {
        SessionState state = m_state;
        if (state == SessionState::kStopping || state == SessionState::kEnded || state == SessionState::kFailed) break;
        if (state == SessionState::kPaused || m_readState == 2) {
            delay = kIdleDelayMs;
            continue;
        }
        uint32_t buffered = static_cast<uint32_t>(m_decoder->GetBufferedFrames());
        // The decoder's buffer sets the pace here, between two limits: feeding stops at the upper
        // one and resumes only at or below the lower one, so it does not switch on and off with
        // every frame.
        if (refill && buffered >= static_cast<uint32_t>(kVendorBufferFull)) {
            refill = false;
            // The faster the buffer drains, the sooner it is checked: every 50 ms at speed 2,
            // every 200 ms at 0.5.
            delay = static_cast<uint32_t>(100 / m_speed.load());
            continue;
        }
        if (!refill) {
            if (buffered > static_cast<uint32_t>(kVendorBufferLow)) continue;
            refill = true;
        }
        CacheIndexEntry entry{};
        {
            std::lock_guard<std::mutex> lock(m_readMutex);
            // Unlike the maker's loop, this one goes on with the first new entry, since the
            // decoder's own buffer bridges short shortages.
            if (m_readCache.EntriesAhead() == 0) {
                m_readState = 1;
                delay = kIdleDelayMs;
                continue;
            }
            if (m_readCache.ReadNextEntry(&entry) == 0) {
                Fail(kErrorReadIndex);
                break;
            }
            if (entry.type == kCacheTypeEnd) {
                m_state = SessionState::kEnded;
                break;
            }
            if (entry.type == kCacheTypeGap || entry.size == 0) {
                m_readState = entry.type == kCacheTypeGap ? 2 : 1;
                delay = kIdleDelayMs;
                continue;
            }
            buffer.assign(sizeof(ZFrameHeader) + entry.size, 0);
            // Cached vendor data has no frame header, so one is put in front with just the payload
            // length set and the rest zero.
            ZFrameHeader frameHeader{};
            frameHeader.payloadLength = entry.size;
            std::memcpy(buffer.data(), &frameHeader, sizeof frameHeader);
            if (m_readCache.ReadData(buffer.data() + sizeof frameHeader, entry.size) == 0) {
                LogWrite("%sReadCueFile Data ********************************************************", log);
                Fail(kErrorReadCache);
                break;
            }
        }
        m_readState = 0;
        m_decoder->InputData(buffer.data(), static_cast<int32_t>(buffer.size()), 1);
        // No wait follows a delivery; the loop feeds as fast as it can read until the buffer
        // reaches its upper limit.
        delay = 0;
    }
    CloseDecoder();
}
