#pragma once
// The writer of a download: the target file, its recording writer (Matroska
// or AVI for the maker's frames, the raw vendor file for vendor streams), the
// reservation marker beside the cache, and the fate of a download that does
// not end: its file is kept under a partial name from 10 % on and lost below.
//
// Threads: the stream's thread opens the writer and writes; the notice thread
// ends a lost download, the owner's Stop one still running. The writer and
// every decision about the target file are taken under m_mutex; the target's
// names are set before the session's threads start.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "record/RecordFileChoice.h"

class IZRecordMKV;
struct SessionContext;

class CDownloadWriter {
public:
    explicit CDownloadWriter(SessionContext& context) : m_context(context) {}
    CDownloadWriter(const CDownloadWriter&) = delete;
    CDownloadWriter& operator=(const CDownloadWriter&) = delete;

    // Owner's thread, at set-up: the target and the marker to remove at the
    // end, then what the target's name stands for.
    void SetTarget(const std::string& targetPath, const std::string& markerPath);
    void SetKind(RecordWriterKind kind) { m_kind = kind; }
    const std::string& TargetPath() const { return m_targetPath; }
    RecordWriterKind Kind() const { return m_kind; }

    // Stream thread: the writer of a vendor stream with its header / of the
    // maker's frames sized by the stream header. False (and the session
    // failed) when it cannot open.
    bool OpenVendor(const uint8_t* header, int length);
    bool OpenMaker(const std::vector<uint8_t>& streamHeader);
    // Stream thread: writes one frame, or ends the download at the end frame;
    // `percent` (-1 none) is the download's progress with this frame.
    int Write(const uint8_t* frame, int length, uint32_t type, int percent);

    // Notice thread: the stream went silent; ends the download unless it ended.
    void Lost();
    // Owner's Stop: ends a running download that has not failed.
    void FinishPartial();
    // Owner's Stop, in this order: forgets what the target stands for, removes
    // the marker, closes the writer.
    void Reset() { m_kind = RecordWriterKind::kNone; }
    void RemoveMarker();
    void Release();

private:
    void ReportPercent(int percent);
    // With m_mutex held: ends a download that has not ended, keeping its file
    // under the partial name (returned) or removing it (empty); false when it
    // had ended already.
    bool EndUnfinishedLocked(std::string& partial);
    void CloseLocked();
    std::string PartialName() const;

    SessionContext& m_context;
    std::mutex m_mutex;
    IZRecordMKV* m_writer = nullptr;  // under m_mutex
    std::string m_targetPath;
    RecordWriterKind m_kind = RecordWriterKind::kNone;
    std::string m_markerPath;
};
