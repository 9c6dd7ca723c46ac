#pragma once
// The receiving side of a record session: the stream's header and frames as
// they arrive, frames that come before the header queued (up to a bound),
// the maker's frames given their picture size and steady times, then each
// frame written into the playback cache or handed to the download writer.
//
// Threads: the stream's thread runs Begin and Frame and is the only one to
// touch the queue, the stream header and the write timing; the worker sets
// the phase, the record's length and the measuring before it opens the
// stream, and reads the phase; the notice thread appends a gap entry; the
// owner's Stop clears it all after the stream closed.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "record/CFileEdit.h"
#include "record/KeyFrameRun.h"
#include "stream/ZFrameHeader.h"

class CDownloadWriter;
class CPlaybackReader;
class SessionThread;
struct SessionContext;

class CStreamIntake {
public:
    CStreamIntake(SessionContext& context, CDownloadWriter& writer, CPlaybackReader& reader, SessionThread& worker)
        : m_context(context), m_writer(writer), m_reader(reader), m_worker(worker) {}
    CStreamIntake(const CStreamIntake&) = delete;
    CStreamIntake& operator=(const CStreamIntake&) = delete;

    // Stream thread: the stream's header and each frame (IStreamCB).
    int32_t Begin(const void* header, int length);
    int32_t Frame(const void* frame, int length);

    // Worker: 0 waiting for the header, 1 header came, 2 frames flow.
    void SetPhase(int phase) { m_phase = phase; }
    int Phase() const { return m_phase; }
    // Worker, before the stream opens: the record's length and listed size.
    void SetRecordLength(uint64_t durationUs, uint64_t expectedSize);
    uint64_t ExpectedSize() const { return m_expectedSize; }
    // Worker, before the stream opens: the frame interval is measured over a key-frame run.
    void StartMeasuring();
    // The cache the frames are written into.
    CFileEdit& Cache() { return m_cache; }
    const std::string& CacheName() const { return m_cache.FileName(); }

    // Notice thread: the stream was lost; a gap entry ends what came.
    void AppendGap();
    // Owner's Stop: the timing goes back to nothing (Reset), then the queue and header (Clear).
    void Reset();
    void Clear();

    // Frames queued before the stream header are bounded: beyond this the oldest go.
    static constexpr size_t kPreHeaderLimit = 200;

private:
    int HandleFrame(const uint8_t* frame, int length);
    bool FillPictureSize(ZFrameHeader& header, const uint8_t* frame);
    int OnFramePlayback(const uint8_t* frame, int length, uint32_t type, uint64_t time, uint32_t number);
    int OnFrameDownload(const uint8_t* frame, int length, uint32_t type);
    void ReportCaching(int progress);

    SessionContext& m_context;
    CDownloadWriter& m_writer;
    CPlaybackReader& m_reader;
    SessionThread& m_worker;

    CFileEdit m_cache;
    std::vector<uint8_t> m_streamHeader;  // a ZStreamHeader (prefix and vendor bytes)
    bool m_headerPending = true;
    std::atomic<int> m_phase{0};
    bool m_recordEnded = false;  // the end frame came
    std::deque<std::vector<uint8_t>> m_preHeader;

    uint64_t m_interval = 0;
    uint64_t m_first = 0;
    uint64_t m_last = 0;
    uint64_t m_duration = 1;
    uint32_t m_lastNumber = 0;
    uint64_t m_bytesReceived = 0;
    uint16_t m_pictureWidth = 0;  // from the last sequence parameter set, for frames without a size
    uint16_t m_pictureHeight = 0;
    uint64_t m_expectedSize = 0;

    bool m_measuring = false;
    KeyFrameRun m_run;
};
