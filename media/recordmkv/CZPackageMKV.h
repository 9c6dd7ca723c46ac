#pragma once
// Packs the frames of one recording (H.264 in Annex B form, G.711 audio) into
// one Matroska file through libebml and libmatroska. Owned and driven by
// CZRecordMKV: created by Open, fed by WriteFrame, finished by Close.
//
// Layout: EBML header, Segment (5-byte size, "unknown" until Close), a Void
// later holding the SeekHead, a Void later holding the Info, Tracks (written
// at the first key frame), Clusters, Cues. Video blocks carry 4-byte NAL
// lengths whose first byte is stripped by the track's header-stripping
// compression.
//
// Times: video and audio timecodes count from one base time (the first key
// frame), in whole milliseconds, never backwards within a track. A cluster's
// timecode is the time of its earliest block, so no block timecode is negative.
// Only the cluster being filled is held in memory.
#include <ebml/EbmlHead.h>
#include <ebml/EbmlVoid.h>
#include <matroska/KaxBlock.h>
#include <matroska/KaxCluster.h>
#include <matroska/KaxCues.h>
#include <matroska/KaxInfo.h>
#include <matroska/KaxSeekHead.h>
#include <matroska/KaxSegment.h>
#include <matroska/KaxTracks.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recordmkv/AvcBlockData.h"
#include "recordmkv/RecordFileCallback.h"
#include "recordmkv/RecordFrame.h"
#include "recordmkv/TrackTemplate.h"

// Past this many bytes in the segment every further frame is refused.
constexpr uint64_t kMaxRecordBytes = 0x7F7FFFFE;

class CZPackageMKV {
public:
    explicit CZPackageMKV(const std::string& path);
    virtual ~CZPackageMKV();
    CZPackageMKV(const CZPackageMKV&) = delete;
    CZPackageMKV& operator=(const CZPackageMKV&) = delete;

    // True when the file could not be created or a write to it failed.
    bool Failed() const { return m_file->Failed(); }

    int WriteEbmlHead(const EbmlHeadParam& head);
    int BeginSegment(const uint8_t segmentUid[16], uint32_t timecodeScale, int64_t date, const std::string& muxingApp,
                     const std::string& writingApp);
    void SetTrackTemplates(const TrackTemplate& video, const TrackTemplate& audio);
    int StartFirstCluster();
    // Bytes stored, 0 skipped, -1 refused or failed.
    int WriteFrame(const RecordFrame& frame);
    void FinishClusters();
    void FinishSegment();

private:
    enum Track { kVideo = 0, kAudio = 1 };

    int WriteVideo(const RecordFrame& frame);
    int WriteAudio(const RecordFrame& frame);
    int StartTracks(const RecordFrame& frame);
    void WriteTracks();
    void FillTrackEntry(libmatroska::KaxTrackEntry& entry, const TrackTemplate& track);
    // The timecode of a block of `track` at capture time `time`, in microseconds
    // from the base time, cut to whole milliseconds.
    uint64_t BlockTime(Track track, uint64_t time) const;
    // The block time of a frame, after starting a new cluster when the current
    // one could not hold it: a block's timecode is a 16-bit count of
    // milliseconds from its cluster's.
    uint64_t PlaceBlock(Track track, uint64_t time);
    void NoteBlock(Track track, uint64_t blockTime);
    void EndVideoGroup(uint64_t time);
    void NewCluster(uint64_t time);
    void CreateCluster();
    void RenderCluster();

    std::unique_ptr<RecordFileCallback> m_file;
    libebml::EbmlHead m_head;
    libebml::EbmlVoid m_seekHeadVoid;
    libebml::EbmlVoid m_infoVoid;
    libmatroska::KaxSegment m_segment;
    libmatroska::KaxSeekHead m_seekHead;
    libmatroska::KaxInfo* m_info = nullptr;
    libmatroska::KaxTracks* m_tracks = nullptr;
    libmatroska::KaxTrackEntry* m_videoTrack = nullptr;
    libmatroska::KaxTrackEntry* m_audioTrack = nullptr;
    libmatroska::KaxCues m_cues;
    std::unique_ptr<libmatroska::KaxCluster> m_cluster;
    libmatroska::KaxBlockGroup* m_previousVideoGroup = nullptr;  // of the current cluster; owned by it
    libmatroska::KaxBlockGroup* m_cueGroup = nullptr;            // the cluster's opening key frame
    TrackTemplate m_templates[2];

    // Microseconds.
    uint64_t m_clusterStart = 0;
    uint64_t m_baseTime = 0;
    uint64_t m_frameInterval = 0;
    uint64_t m_lastVideoTime = 0;
    uint64_t m_previousBlockTime = 0;
    uint64_t m_lastBlockTime[2] = {0, 0};  // per track, from the base time
    uint64_t m_clusterEarliest = 0;        // earliest block of the current cluster
    uint64_t m_clusterLatest = 0;          // latest block of the current cluster
    uint64_t m_previousClusterTime = 0;    // timecode of the last rendered cluster
    bool m_clusterHasBlocks = false;
    bool m_clusterHasVideo = false;

    uint64_t m_bytesWritten = 0;
    uint64_t m_previousClusterSize = 0;
    int32_t m_blockCount = 0;
    bool m_waitingForKeyFrame = false;
    bool m_cuesHaveEntries = false;
    uint32_t m_lastFrameNumber = 0;
    std::vector<NalUnit> m_units;
};
