#pragma once
// The reading side of a playback: the cache pair read back entry by entry
// and fed to the decoder, the maker's frames at the pace of their own times
// (audio through the audio feeder), vendor streams at the pace of the
// decoder's buffer; seeks in the cache and the position read from it.
//
// Threads: the worker (the session's play loop) opens, reads and paces; the
// owner's thread seeks and reads the position, as does the notice thread; the
// stream's thread gives the measured frame interval. A read of one entry and a
// seek exclude each other through m_mutex; the times the position is read
// from are atomics; the pacing state is the worker's alone.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "record/CFileEdit.h"

class CAudioFeeder;
class IZevoPlayCtrl;
class SessionThread;
struct SessionContext;

class CPlaybackReader {
public:
    CPlaybackReader(SessionContext& context, SessionThread& worker, CAudioFeeder& audio)
        : m_context(context), m_worker(worker), m_audio(audio) {}
    CPlaybackReader(const CPlaybackReader&) = delete;
    CPlaybackReader& operator=(const CPlaybackReader&) = delete;

    // How long the worker waits for the record's header and first entries.
    static constexpr uint32_t kFirstFramesMs = 15000;

    // Worker, before reading: the cache's base name and the record's length.
    void SetFileName(const std::string& baseName) { m_cache.SetFileName(baseName); }
    void SetDuration(uint64_t us) { m_duration = us; }
    uint64_t Duration() const { return m_duration; }
    // The frame interval (µs): measured on the stream's thread, or estimated from a reused cache.
    void SetInterval(uint64_t us) { m_interval = us; }
    void UseEstimatedInterval() { m_interval = m_cache.EstimateFrameInterval(); }

    // Opens the cache for reading and waits for its first entry. False (the session failed or stops) otherwise.
    bool OpenReadSide(const char* logPrefix);
    bool ReadHeaderEntry(const char* logPrefix, std::vector<uint8_t>& header);
    // Waits a while for `count` entries ahead.
    void WaitForEntries(uint64_t count);
    // The play loops: until the end, a failure or the worker's stop.
    void FeedMaker(IZevoPlayCtrl* decoder);
    void FeedVendor(IZevoPlayCtrl* decoder);

    // Owner's thread: the maker's frames move to a time (per mille of the record),
    // vendor streams to a byte offset (the decoder's buffer is reset).
    void SeekTime(int perMille);
    void SeekOffset(uint32_t offset, IZevoPlayCtrl* decoder);
    // The maker's frames: per mille played (-1 unknown) and seconds played.
    int Position() const;
    int PlayedSeconds() const;

    // Owner's Stop, after the worker ended.
    void CloseFiles() { m_cache.CloseFiles(0); }
    void Reset();

private:
    void PaceVideo(IZevoPlayCtrl* decoder, const std::vector<uint8_t>& frame, uint32_t type, uint64_t time,
                   uint32_t number);

    SessionContext& m_context;
    SessionThread& m_worker;
    CAudioFeeder& m_audio;

    CFileEdit m_cache;
    std::mutex m_mutex;  // a seek against the play loop's read of one entry

    std::atomic<uint64_t> m_interval{0};
    std::atomic<uint64_t> m_first{0};
    std::atomic<uint64_t> m_current{0};
    uint64_t m_duration = 1;

    // Pacing (worker).
    uint32_t m_lastNumber = 0;
    bool m_hasNumber = false;
    uint32_t m_lastDeliveryTick = 0;
    int m_delayMs = 0;
    int m_framesSinceKey = 0;
    int m_skipFrom = 0;
};
