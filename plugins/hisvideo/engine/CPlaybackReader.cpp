/*
 * Reads index entries and their data from the record cache and hands them to a decoder.
 * OpenReadSide has to succeed first; ReadHeaderEntry then consumes an entry as the header, and
 * FeedMaker or FeedVendor loops over what follows. readState ties loops and seeks together: 0
 * while entries flow, 1 when the cache ran dry, 2 at a gap entry, where both loops idle until it
 * changes. PaceVideo keeps the times from which SeekTime and the position are worked out.
 */
#include "plugins/hisvideo/engine/CPlaybackReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/LogWrite.h"
#include "platform/Clock.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "plugins/hisvideo/engine/CAudioFeeder.h"
#include "plugins/hisvideo/engine/SessionContext.h"
#include "plugins/hisvideo/engine/SessionThread.h"
#include "record/RecordCache.h"
#include "stream/ZFrameHeader.h"

namespace {

// How long the worker waits for the entries it lets the cache run ahead before feeding.
constexpr uint32_t kEntriesWaitMs = 2000;
constexpr uint64_t kEntriesAfterDry = 125;
constexpr int kIdleDelayMs = 500;
constexpr int kVendorBufferFull = 7168000;
constexpr int kVendorBufferLow = 2048000;

bool Finished(SessionState state) {
    return state == SessionState::kStopping || state == SessionState::kEnded || state == SessionState::kFailed;
}

}  // namespace

bool CPlaybackReader::OpenReadSide(const char* logPrefix) {
    if (m_cache.OpenBufFile(CFileEdit::OPEN_EXISTING) == 0) {
        m_context.Fail(kErrorOpenCacheData);
        return false;
    }
    if (m_cache.OpenCueFile(CFileEdit::OPEN_EXISTING) == 0) {
        m_context.Fail(kErrorOpenCacheIndex);
        return false;
    }
    // A stop during the wait returns without Fail, since it is no error. A timeout goes on to the
    // check below, which fails the session only if there is still no entry.
    if (!m_worker.WaitUntil([this] { return m_cache.EntriesAhead() > 0; }, kFirstFramesMs) && m_worker.StopAsked(0))
        return false;
    if (m_cache.EntriesAhead() == 0) {
        LogWrite("%sGetFrameCount == 0********************************************************", logPrefix);
        m_context.Fail(kErrorReadCache);
        return false;
    }
    return true;
}

bool CPlaybackReader::ReadHeaderEntry(const char* logPrefix, std::vector<uint8_t>& header) {
    CacheIndexEntry entry{};
    if (m_cache.ReadNextEntry(&entry) == 0) {
        LogWrite("%sReadFile Head ********************************************************[%d]", logPrefix, errno);
        m_context.Fail(kErrorReadIndex);
        return false;
    }
    header.assign(entry.size, 0);
    if (entry.size > 0 && m_cache.ReadData(header.data(), entry.size) == 0) {
        LogWrite("%sReadCueFile Head ********************************************************[%d]", logPrefix, errno);
        m_context.Fail(kErrorReadCache);
        return false;
    }
    return true;
}

// The result of the wait is dropped: after the timeout the caller goes on with fewer entries, and
// the play loops cope with an empty cache.
void CPlaybackReader::WaitForEntries(uint64_t count) {
    m_worker.WaitUntil([this, count] { return m_cache.EntriesAhead() >= count; }, kEntriesWaitMs);
}

void CPlaybackReader::FeedMaker(IZevoPlayCtrl* decoder) {
    const char* log = "CFileCodec::OnPlayFunc  ";
    std::vector<uint8_t> data;
    uint32_t delay = 5;
    m_lastDeliveryTick = m_context.clock.TickMs();
    while (!m_worker.StopAsked(delay)) {
        SessionState state = m_context.state;
        if (Finished(state)) break;
        if (state == SessionState::kPaused) {
            delay = kIdleDelayMs;
            continue;
        }
        if (m_context.readState == 2) continue;
        CacheIndexEntry entry{};
        {
            // Entry and data are read under one lock, because a seek between the two would pair
            // this entry's size with data from another place. Leaving the scope by continue frees
            // the lock before the pause.
            std::lock_guard<std::mutex> lock(m_mutex);
            uint64_t ahead = m_cache.EntriesAhead();
            // After running dry, reading resumes only with 125 entries ahead, so playback doesn't
            // stop again at once. With 40 it keeps waiting, unless the last entry is an end or a
            // gap; then the 40 are played.
            if (m_context.readState == 1 && ahead < kEntriesAfterDry) {
                uint32_t last = m_cache.GetLastType();
                if (last != kCacheTypeEnd && last != kCacheTypeGap) continue;
            }
            if (ahead == 0) {
                m_context.readState = 1;
                delay = kIdleDelayMs;
                continue;
            }
            if (m_cache.ReadNextEntry(&entry) == 0) {
                LogWrite("%sReadFile Data ********************************************************[%d]", log, errno);
                m_context.Fail(kErrorReadIndex);
                break;
            }
            if (entry.type == kCacheTypeEnd) {
                m_context.state = SessionState::kEnded;
                break;
            }
            if (entry.type == kCacheTypeGap) {
                m_context.readState = 2;
                delay = kIdleDelayMs;
                continue;
            }
            if (entry.size == 0) {
                m_context.readState = 1;
                delay = kIdleDelayMs;
                continue;
            }
            data.resize(entry.size);
            if (m_cache.ReadData(data.data(), entry.size) == 0) {
                LogWrite("%sReadCueFile Data ********************************************************[%d]", log, errno);
                m_context.Fail(kErrorReadCache);
                break;
            }
        }
        m_context.readState = 0;
        if (entry.type == kZFrameTypeAudio) {
            m_audio.Push(data);
            continue;
        }
        // Runs outside the lock, as it may wait for the frame's time and a seek shouldn't be held
        // up by that.
        PaceVideo(decoder, data, entry.type, entry.time, entry.frameNumber);
        delay = 0;
    }
}

void CPlaybackReader::PaceVideo(IZevoPlayCtrl* decoder, const std::vector<uint8_t>& frame, uint32_t type, uint64_t time,
                                uint32_t number) {
    float speed = m_context.speed;
    bool skip = false;
    // From 8x on, the tail of each key frame group is dropped, which leaves the earlier frames
    // decodable. If CountFramesToKey gives 50, m_skipFrom is 25: the key frame and 24 followers
    // are delivered, the rest skipped until the next key frame.
    if (speed >= 8.0f) {
        if (type == kZFrameTypeVideoKey) {
            m_skipFrom = m_cache.CountFramesToKey() / 2;
            m_framesSinceKey = 0;
        } else {
            ++m_framesSinceKey;
            skip = m_skipFrom > 0 && m_framesSinceKey >= m_skipFrom;
        }
    }
    uint64_t current = m_current;
    uint64_t interval = m_interval;
    // Time went back, as after a backward seek. Lowering current keeps the unsigned time - current
    // below from wrapping. Once an interval is known, m_first stays put as the base of the
    // position.
    if (time < current) {
        current = time;
        m_current = time;
        if (interval == 0) m_first = time;
    }
    if (m_first == 0) m_first = time;
    if (current == 0) current = time;
    // Only neighbouring frame numbers give a true interval: frame 5 at 1000000 and frame 6 at
    // 1040000 set it to 40000 µs.
    if (interval == 0 && m_hasNumber && number == m_lastNumber + 1 && time > current) {
        interval = time - current;
        m_interval = interval;
    }
    int delayMs = m_delayMs;
    // Frames with the same or the next number wait their real time difference, rounded and capped
    // at a second: 40000 µs gives 40 ms. A jump in the numbers uses the usual interval, because
    // the difference would span the whole jump.
    if (m_hasNumber && (number == m_lastNumber || number == m_lastNumber + 1))
        delayMs = static_cast<int>(std::min<uint64_t>((time - current + 500) / 1000, 1000));
    else if (m_hasNumber)
        delayMs = static_cast<int>((interval + 500) / 1000);
    m_delayMs = delayMs;
    // Time already spent since the last delivery is taken off: 40 ms at 2x gives 40 / 1.8 = 22,
    // and with 6 ms gone the wait is 16.
    float divisor = speed == 2.0f ? 1.8f : speed == 4.0f ? 3.6f : speed;
    int wait =
        static_cast<int>(delayMs / divisor) - static_cast<int>(TickDiff(m_context.clock.TickMs(), m_lastDeliveryTick));
    if (wait > 0 && m_worker.StopAsked(static_cast<uint32_t>(wait))) return;
    // A skipped frame leaves m_lastDeliveryTick alone, so a run of them passes quickly, but its
    // time and number are still recorded below and the position moves on.
    if (!skip) {
        decoder->InputData(frame.data(), static_cast<int32_t>(frame.size()), static_cast<int32_t>(type));
        m_lastDeliveryTick = m_context.clock.TickMs();
    }
    m_current = time;
    m_lastNumber = number;
    m_hasNumber = true;
}

void CPlaybackReader::FeedVendor(IZevoPlayCtrl* decoder) {
    const char* log = "CFileCodec::OnPlayPrivate  ";
    bool refill = true;
    uint32_t delay = 5;
    std::vector<uint8_t> buffer;
    while (!m_worker.StopAsked(delay)) {
        SessionState state = m_context.state;
        if (Finished(state)) break;
        if (state == SessionState::kPaused || m_context.readState == 2) {
            delay = kIdleDelayMs;
            continue;
        }
        uint32_t buffered = static_cast<uint32_t>(decoder->GetBufferedFrames());
        // Filling stops at the full mark and resumes only at the low one: at 7168000 it stops, at
        // 5000000 it still waits, at 2048000 it goes on. The pause is 100 ms at 1x and 25 ms at
        // 4x.
        if (refill && buffered >= static_cast<uint32_t>(kVendorBufferFull)) {
            refill = false;
            delay = static_cast<uint32_t>(100 / m_context.speed.load());
            continue;
        }
        if (!refill) {
            if (buffered > static_cast<uint32_t>(kVendorBufferLow)) continue;
            refill = true;
        }
        CacheIndexEntry entry{};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_cache.EntriesAhead() == 0) {
                m_context.readState = 1;
                delay = kIdleDelayMs;
                continue;
            }
            if (m_cache.ReadNextEntry(&entry) == 0) {
                m_context.Fail(kErrorReadIndex);
                break;
            }
            if (entry.type == kCacheTypeEnd) {
                m_context.state = SessionState::kEnded;
                break;
            }
            if (entry.type == kCacheTypeGap || entry.size == 0) {
                m_context.readState = entry.type == kCacheTypeGap ? 2 : 1;
                delay = kIdleDelayMs;
                continue;
            }
            // The decoder gets one block: a header with only payloadLength set, the other fields
            // zero, and the data right behind it.
            buffer.assign(sizeof(ZFrameHeader) + entry.size, 0);
            ZFrameHeader frameHeader{};
            frameHeader.payloadLength = entry.size;
            std::memcpy(buffer.data(), &frameHeader, sizeof frameHeader);
            if (m_cache.ReadData(buffer.data() + sizeof frameHeader, entry.size) == 0) {
                LogWrite("%sReadCueFile Data ********************************************************", log);
                m_context.Fail(kErrorReadCache);
                break;
            }
        }
        m_context.readState = 0;
        decoder->InputData(buffer.data(), static_cast<int32_t>(buffer.size()), 1);
        delay = 0;
    }
}

void CPlaybackReader::SeekTime(int perMille) {
    // With a duration of 60000000 µs, perMille 500 gives m_first + 30000000. perMille must not be
    // negative, as the cast would make it huge.
    uint64_t target = m_first + m_duration * static_cast<uint64_t>(perMille) / 1000;
    uint64_t tolerance = 2 * m_interval;
    std::lock_guard<std::mutex> lock(m_mutex);
    CFileEdit::MoveMethod from = target >= m_current ? CFileEdit::FILE_CURRENT : CFileEdit::FILE_BEGIN;
    if (m_cache.SeekByTime(from, target, tolerance) != 0) m_audio.DropForSeek();
}

// The decoder's buffer is reset under the same lock as the move, so the loop can't read an entry
// from the new place in between. Clearing readState lets a loop idling at a gap go on.
void CPlaybackReader::SeekOffset(uint32_t offset, IZevoPlayCtrl* decoder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cache.SeekByOffset(offset) != 0) {
        decoder->ResetSourceBuffer();
        m_context.readState = 0;
    }
}

// 15000000 µs into a record of 60000000 gives 250.
int CPlaybackReader::Position() const {
    uint64_t first = m_first;
    uint64_t current = m_current;
    if (current < first || m_duration == 0) return -1;
    return static_cast<int>((current - first) * 1000 / m_duration);
}

int CPlaybackReader::PlayedSeconds() const {
    uint64_t first = m_first;
    uint64_t current = m_current;
    return current > first ? static_cast<int>((current - first) / 1000000u) : 0;
}

// The duration returns to 1, not 0, to stay a valid divisor. Clearing m_hasNumber keeps the next
// playback's first frame from being compared with an old number.
void CPlaybackReader::Reset() {
    m_interval = 0;
    m_first = 0;
    m_current = 0;
    m_duration = 1;
    m_lastNumber = 0;
    m_hasNumber = false;
}
