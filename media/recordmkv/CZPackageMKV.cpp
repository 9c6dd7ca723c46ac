/*
 * Muxes H.264 video and G.711 audio, decoded to PCM, into one Matroska file. The EBML head,
 * segment start, track templates and first cluster come first, in that order; the track list waits
 * for a key frame that carries an SPS. Frames then gather in the current cluster in memory, and a
 * finished cluster is written whole. FinishClusters and then FinishSegment write what is known
 * only at the end: duration, cues, seek head and segment size. Times are microseconds here and
 * nanoseconds where passed to libmatroska blocks.
 */
#include "recordmkv/CZPackageMKV.h"

#include <ebml/EbmlSubHead.h>
#include <matroska/KaxBlockData.h>
#include <matroska/KaxClusterData.h>
#include <matroska/KaxContentEncoding.h>
#include <matroska/KaxCuesData.h>
#include <matroska/KaxInfoData.h>
#include <matroska/KaxSemantic.h>
#include <matroska/KaxTrackAudio.h>
#include <matroska/KaxTrackEntryData.h>
#include <matroska/KaxTrackVideo.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "stream/ZFrameHeader.h"
#include "vendor/audtone/G711.h"

using namespace libebml;
using namespace libmatroska;

namespace {

constexpr uint64_t kTimecodeScale = 1000000;  // ns per timecode unit
// 24.576 seconds lies below kBlockRange, so video that runs steadily changes cluster here before
// the block range forces it.
constexpr uint64_t kClusterSpan = 24576000;   // µs of video per cluster at most
// Audio blocks count too, but the limit is tested when a video frame arrives.
constexpr int32_t kClusterBlocks = 1000;
// A block's timecode is a signed 16-bit count of milliseconds from its cluster's.
constexpr uint64_t kBlockRange = 32000000;
// Body size of each of the two Void elements that hold room for the seek head and the info near
// the start of the file.
constexpr uint64_t kVoidBody = 1000;
// The first NAL length's top byte is the one stripped: the first unit stays below 16 MiB.
constexpr size_t kMaxFirstUnit = 0xFFFFFF;
// The Segment's 5-byte size field with every value bit set: EBML's "unknown
// size", which readers take as "up to the end of the file". It stands until
// Close writes the real size, so a recording cut short (killed, disk full)
// stays readable up to its last whole cluster.
constexpr binary kUnknownSegmentSize[5] = {0x0F, 0xFF, 0xFF, 0xFF, 0xFF};

// Block data handed to libmatroska, which frees it once its cluster is rendered.
bool FreeBlockData(const DataBuffer& buffer) {
    // Array delete matches the array new in NewBlockData.
    delete[] buffer.Buffer();
    return true;
}

// The one copy of a frame: into a buffer that the cluster then owns.
DataBuffer* NewBlockData(size_t size) { return new DataBuffer(new binary[size], uint32(size), &FreeBlockData); }

// Builds both tables once, on first use, so that decoding a sample is one lookup. Any codec other
// than PCMU gets the A-law table; WriteFrame lets just these two through.
const std::array<int16_t, 256>& G711Table(uint32_t codec) {
    static const std::array<int16_t, 256> alaw = [] {
        std::array<int16_t, 256> table{};
        for (int code = 0; code < 256; ++code) table[size_t(code)] = AlawToLinear(uint8_t(code));
        return table;
    }();
    static const std::array<int16_t, 256> ulaw = [] {
        std::array<int16_t, 256> table{};
        for (int code = 0; code < 256; ++code) table[size_t(code)] = UlawToLinear(uint8_t(code));
        return table;
    }();
    return codec == kZFrameCodecPcmu ? ulaw : alaw;
}

// Lets StartTracks tell a key frame to wait past from a configuration that cannot be built, since
// BuildAvcConfig returns empty for both.
bool HasUsableSps(const uint8_t* data, const std::vector<NalUnit>& units) {
    for (const NalUnit& unit : units)
        if (NalType(data[unit.offset]) == kNalSps && unit.size >= 4) return true;
    return false;
}

}  // namespace

CZPackageMKV::CZPackageMKV(const std::string& path) : m_file(std::make_unique<RecordFileCallback>(path)) {}

// Writes no cues and no segment size; those come from the two finishing calls.
CZPackageMKV::~CZPackageMKV() = default;

int CZPackageMKV::WriteEbmlHead(const EbmlHeadParam& head) {
    if (Failed()) return -1;
    // Exceptions from rendering end here and in the other public steps as -1, so callers deal with
    // return codes alone.
    try {
        GetChild<EVersion>(m_head).SetValue(head.version);
        GetChild<EReadVersion>(m_head).SetValue(head.readVersion);
        GetChild<EMaxIdLength>(m_head).SetValue(head.maxIdLength);
        GetChild<EMaxSizeLength>(m_head).SetValue(head.maxSizeLength);
        GetChild<EDocType>(m_head).SetValue(head.docType.substr(0, 31));
        GetChild<EDocTypeVersion>(m_head).SetValue(head.docTypeVersion);
        GetChild<EDocTypeReadVersion>(m_head).SetValue(head.docTypeReadVersion);
        // The flag writes elements whose value equals the EBML default as well.
        m_head.Render(*m_file, true);
    } catch (...) {
        return -1;
    }
    return Failed() ? -1 : 0;
}

int CZPackageMKV::BeginSegment(const uint8_t segmentUid[16], uint32_t timecodeScale, int64_t date,
                               const std::string& muxingApp, const std::string& writingApp) {
    if (Failed()) return -1;
    try {
        m_bytesWritten = m_segment.WriteHead(*m_file, sizeof kUnknownSegmentSize);
        // The size field is the last 5 bytes of the segment head. The pointer goes back over them,
        // then returns so that the Voids follow the head.
        const uint64_t afterHead = m_file->getFilePointer();
        m_file->setFilePointer(int64_t(afterHead - sizeof kUnknownSegmentSize));
        m_file->write(kUnknownSegmentSize, sizeof kUnknownSegmentSize);
        m_file->setFilePointer(int64_t(afterHead));
        m_seekHeadVoid.SetSize(kVoidBody);
        m_seekHeadVoid.Render(*m_file);
        m_infoVoid.SetSize(kVoidBody);
        m_infoVoid.Render(*m_file);

        // The segment owns this element and m_info merely points to it. It is filled now but
        // written by FinishClusters, when the duration is known.
        m_info = &GetChild<KaxInfo>(m_segment);
        GetChild<KaxSegmentUID>(*m_info).CopyBuffer(segmentUid, 16);
        GetChild<KaxTimecodeScale>(*m_info).SetValue(timecodeScale);
        GetChild<KaxDateUTC>(*m_info).SetEpochDate(date);
        GetChild<KaxMuxingApp>(*m_info).SetValueUTF8(muxingApp);
        GetChild<KaxWritingApp>(*m_info).SetValueUTF8(writingApp);
        m_cues.SetGlobalTimecodeScale(kTimecodeScale);
    } catch (...) {
        return -1;
    }
    return Failed() ? -1 : 0;
}

// Must come before the first usable key frame, because WriteTracks renders these copies once.
// StartTracks replaces the video's codecPrivate with the stream's own.
void CZPackageMKV::SetTrackTemplates(const TrackTemplate& video, const TrackTemplate& audio) {
    m_templates[kVideo] = video;
    m_templates[kAudio] = audio;
}

int CZPackageMKV::StartFirstCluster() {
    if (Failed()) return -1;
    try {
        // Nothing reaches the file yet: a cluster is written when it closes, so the track list,
        // written at the first key frame, still precedes it.
        CreateCluster();
    } catch (...) {
        return -1;
    }
    m_waitingForKeyFrame = true;
    return 0;
}

// Returns the stored bytes, 0 for a frame that is skipped and -1 on failure. Without a cluster,
// before StartFirstCluster or after FinishClusters, frames are refused.
int CZPackageMKV::WriteFrame(const RecordFrame& frame) {
    if (Failed() || m_bytesWritten > kMaxRecordBytes || !m_cluster) return -1;
    const ZFrameHeader& header = frame.header;
    try {
        if (header.frameType >= 1 && header.frameType <= 3)
            return header.codec == kZFrameCodecH264 ? WriteVideo(frame) : 0;
        if (header.frameType == kZFrameTypeAudio &&
            (header.codec == kZFrameCodecPcma || header.codec == kZFrameCodecPcmu))
            return WriteAudio(frame);
    } catch (...) {
        return -1;
    }
    return 0;
}

int CZPackageMKV::WriteVideo(const RecordFrame& frame) {
    // Less than a start code and a header byte holds no picture.
    if (frame.size < 5 || !SplitAnnexB(frame.payload, frame.size, &m_units) || m_units.empty()) return 0;
    if (m_units.front().size > kMaxFirstUnit) return -1;
    const bool key = frame.header.frameType == kZFrameTypeVideoKey;
    const uint64_t t = frame.Time();

    if (m_waitingForKeyFrame) {
        if (!key) return 0;
        int started = StartTracks(frame);
        if (started <= 0) return started;
        // The first key frame becomes time zero of the recording; block times count from
        // m_baseTime.
        m_clusterStart = m_previousBlockTime = m_baseTime = t;
    }
    // The source restarted its clock before the frame interval was known.
    if (t < m_lastVideoTime && m_frameInterval == 0) m_baseTime = m_clusterStart = m_previousBlockTime = t;

    bool newCluster = false;
    // The subtraction is unsigned: a time before the cluster's start wraps to a huge value and
    // opens a new cluster too.
    if (t - m_clusterStart >= kClusterSpan || m_blockCount >= kClusterBlocks) {
        NewCluster(t);
        newCluster = true;
    }
    // Once the frame interval is known, each key frame starts a cluster, unless the test above has
    // just opened one for it.
    if (key && m_frameInterval != 0 && !newCluster) NewCluster(t);
    // Gives the previous picture its duration now that its successor's time is known. After
    // NewCluster there is no open group and this does nothing.
    EndVideoGroup(t);

    const uint64_t blockTime = PlaceBlock(kVideo, t);

    // One byte less than the prefixed size, for the stripped zero. A single 5-byte unit takes 9
    // bytes with its length and is stored as 8.
    const size_t size = LengthPrefixedSize(m_units) - 1;
    DataBuffer* data = NewBlockData(size + 1);
    WriteLengthPrefixed(frame.payload, m_units, data->Buffer());
    // The track's header stripping restores the leading zero byte.
    std::memmove(data->Buffer(), data->Buffer() + 1, size);
    // Shortens the buffer's stated size so that the stale last byte left by the shift is not
    // written.
    data->Size() = uint32(size);

    KaxBlockGroup* group = nullptr;
    m_cluster->AddFrame(*m_videoTrack, blockTime * 1000, *data, group);
    // The reference to the previous picture is set as a time: libmatroska's own
    // block reference frees the referenced group a second time.
    if (m_previousVideoGroup != nullptr && group != nullptr) {
        // Negative milliseconds back to the previous picture: from 80000 to 40000 gives -40. This
        // must run before NoteBlock overwrites m_lastBlockTime. The first picture of a cluster
        // gets no reference, since CreateCluster clears the previous group.
        int64_t back = (int64_t(m_lastBlockTime[kVideo]) - int64_t(blockTime)) / 1000;
        AddNewChild<KaxReferenceBlock>(*group).SetReferencedTimecode(back);
    }
    // A cluster gets a cue only when its first picture is a key frame.
    if (key && !m_clusterHasVideo) m_cueGroup = group;
    m_previousVideoGroup = group;
    m_clusterHasVideo = true;
    NoteBlock(kVideo, blockTime);

    // Takes the interval from the first two consecutive frame numbers whose time moves forward,
    // such as 7 at 1000 and 8 at 41000 for 40000, and then keeps it. A frame that opened a cluster
    // gives none, because NewCluster has already set m_lastVideoTime to its time.
    if (m_frameInterval == 0) {
        if (m_lastVideoTime == 0) m_lastVideoTime = t;
        if (t > m_lastVideoTime && frame.header.frameNumber == m_lastFrameNumber + 1)
            m_frameInterval = t - m_lastVideoTime;
    }
    m_lastVideoTime = t;
    m_lastFrameNumber = frame.header.frameNumber;
    return int(size);
}

// Returns 1 once the tracks are written, 0 to keep waiting and -1 when no configuration can be
// built; WriteVideo passes the last two on.
int CZPackageMKV::StartTracks(const RecordFrame& frame) {
    // A key frame without a sequence parameter set cannot open the track: wait for the next.
    if (!HasUsableSps(frame.payload, m_units)) return 0;
    std::vector<uint8_t> config = BuildAvcConfig(frame.payload, m_units, kMaxCodecPrivateBytes);
    if (config.empty()) return -1;
    m_templates[kVideo].codecPrivate = std::move(config);
    WriteTracks();
    m_waitingForKeyFrame = false;
    return 1;
}

int CZPackageMKV::WriteAudio(const RecordFrame& frame) {
    // Audio before the first usable key frame is dropped: its track does not exist yet.
    if (m_waitingForKeyFrame || frame.size == 0) return 0;
    const uint64_t t = frame.Time();
    const uint64_t blockTime = PlaceBlock(kAudio, t);

    // Each G.711 byte becomes a 16-bit little-endian sample, so 160 bytes give 320. A sample of -8
    // is 0xFFF8 and is stored as F8 FF.
    const size_t size = size_t(frame.size) * 2;
    DataBuffer* data = NewBlockData(size);
    const std::array<int16_t, 256>& table = G711Table(frame.header.codec);
    binary* out = data->Buffer();
    for (uint32_t i = 0; i < frame.size; ++i) {
        uint16_t sample = uint16_t(table[frame.payload[i]]);
        out[2 * i] = binary(sample & 0xFF);
        out[2 * i + 1] = binary(sample >> 8);
    }
    KaxBlockGroup* group = nullptr;
    m_cluster->AddFrame(*m_audioTrack, blockTime * 1000, *data, group);
    NoteBlock(kAudio, blockTime);
    return int(size);
}

// Time since the base, cut to whole milliseconds to match the timecode unit: base 1000 and time
// 41500 give 40500, then 40000. A time before the base counts as 0. The maximum keeps a track from
// running backwards and a block from preceding the last written cluster.
uint64_t CZPackageMKV::BlockTime(Track track, uint64_t time) const {
    uint64_t fromBase = time > m_baseTime ? time - m_baseTime : 0;
    fromBase -= fromBase % 1000;
    return std::max({fromBase, m_lastBlockTime[track], m_previousClusterTime});
}

uint64_t CZPackageMKV::PlaceBlock(Track track, uint64_t time) {
    uint64_t blockTime = BlockTime(track, time);
    // The spread covers both tracks, since one may lag behind the other. With the earliest block
    // at 0, a block at 32040000 exceeds the range and goes to a new cluster.
    if (m_clusterHasBlocks &&
        std::max(blockTime, m_clusterLatest) - std::min(blockTime, m_clusterEarliest) > kBlockRange) {
        // The cluster could not hold the block: close it without touching the video timing.
        EndVideoGroup(m_previousBlockTime + m_frameInterval);
        RenderCluster();
        CreateCluster();
        blockTime = BlockTime(track, time);  // at or after the closed cluster's time
    }
    return blockTime;
}

// Runs after a block is added, so that PlaceBlock judges the next one against the true extent. The
// first block of a cluster sets both ends.
void CZPackageMKV::NoteBlock(Track track, uint64_t blockTime) {
    if (!m_clusterHasBlocks || blockTime < m_clusterEarliest) m_clusterEarliest = blockTime;
    if (!m_clusterHasBlocks || blockTime > m_clusterLatest) m_clusterLatest = blockTime;
    m_clusterHasBlocks = true;
    m_lastBlockTime[track] = blockTime;
    ++m_blockCount;
}

// The duration is 0 when time did not advance. The group stays current afterwards, because
// WriteVideo still needs it to decide on the reference.
void CZPackageMKV::EndVideoGroup(uint64_t time) {
    if (m_previousVideoGroup == nullptr) return;
    uint64_t duration = time > m_previousBlockTime ? time - m_previousBlockTime : 0;
    m_previousVideoGroup->SetBlockDuration(duration * 1000);
    m_previousBlockTime = time;
}

void CZPackageMKV::NewCluster(uint64_t time) {
    // The last picture needs its duration before RenderCluster writes the cluster out.
    EndVideoGroup(time);
    m_previousBlockTime = m_lastVideoTime = time;
    RenderCluster();
    CreateCluster();
    m_clusterStart = m_lastVideoTime;
}

void CZPackageMKV::CreateCluster() {
    m_cluster = std::make_unique<KaxCluster>();
    m_cluster->SetParent(m_segment);
    // The cluster's timecode becomes its earliest block's, never below the last cluster's.
    m_cluster->SetPreviousTimecode(m_previousClusterTime * 1000, kTimecodeScale);
    m_cluster->EnableChecksum();
    GetChild<KaxClusterTimecode>(*m_cluster);
    // Left out for the first cluster, which has no predecessor.
    if (m_previousClusterSize != 0) GetChild<KaxClusterPrevSize>(*m_cluster).SetValue(m_previousClusterSize);
    m_blockCount = 0;
    // Both pointers refer to groups of the old cluster and must not outlive it.
    m_previousVideoGroup = nullptr;
    m_cueGroup = nullptr;
    m_clusterHasBlocks = false;
    m_clusterHasVideo = false;
}

void CZPackageMKV::RenderCluster() {
    if (!m_cluster) return;
    // A cluster without blocks is dropped unwritten, and the previous size and time stay as they
    // were.
    if (m_clusterHasBlocks) {
        filepos_t size = m_cluster->Render(*m_file, m_cues);
        m_bytesWritten += size;
        m_previousClusterSize = size;
        m_previousClusterTime = m_clusterEarliest;
        // The cue needs the cluster's place in the file, known after Render, and the group's data,
        // gone after the release and reset below.
        if (m_cueGroup != nullptr) {
            AddNewChild<KaxCuePoint>(m_cues).PositionSet(*m_cueGroup, kTimecodeScale);
            m_cuesHaveEntries = true;
        }
        m_cluster->ReleaseFrames();
    }
    m_cluster.reset();
    m_previousVideoGroup = nullptr;
    m_cueGroup = nullptr;
}

void CZPackageMKV::WriteTracks() {
    // The segment owns the track list and its entries; the two pointers stay in use for every
    // later AddFrame. The audio entry is written even if no audio follows.
    m_tracks = &GetChild<KaxTracks>(m_segment);
    m_videoTrack = &AddNewChild<KaxTrackEntry>(*m_tracks);
    FillTrackEntry(*m_videoTrack, m_templates[kVideo]);
    m_audioTrack = &AddNewChild<KaxTrackEntry>(*m_tracks);
    FillTrackEntry(*m_audioTrack, m_templates[kAudio]);
    m_bytesWritten += m_tracks->Render(*m_file, false);
    // Indexed after rendering, when the element's position is known.
    m_seekHead.IndexThis(*m_tracks, m_segment);
}

void CZPackageMKV::FillTrackEntry(KaxTrackEntry& entry, const TrackTemplate& track) {
    entry.SetGlobalTimecodeScale(kTimecodeScale);
    GetChild<KaxTrackNumber>(entry).SetValue(track.trackNumber);
    GetChild<KaxTrackUID>(entry).SetValue(track.trackUid);
    GetChild<KaxTrackType>(entry).SetValue(track.trackType);
    GetChild<KaxTrackFlagDefault>(entry).SetValue(track.flagDefault);
    GetChild<KaxTrackFlagEnabled>(entry).SetValue(track.flagEnabled);
    GetChild<KaxTrackFlagForced>(entry).SetValue(track.flagForced);
    GetChild<KaxTrackFlagLacing>(entry).SetValue(track.lacing);
    entry.EnableLacing(track.lacing != 0);
    // Track type 1 is video. A decoder must keep one earlier frame, the one each block refers to.
    if (track.trackType == 1) GetChild<KaxTrackMinCache>(entry).SetValue(1);
    GetChild<KaxTrackName>(entry).SetValueUTF8(track.name);
    GetChild<KaxTrackLanguage>(entry).SetValue(track.language);
    GetChild<KaxCodecID>(entry).SetValue(track.codecId);
    if (!track.codecPrivate.empty())
        GetChild<KaxCodecPrivate>(entry).CopyBuffer(track.codecPrivate.data(), uint32(track.codecPrivate.size()));
    if (track.trackType == 1) {
        auto& video = GetChild<KaxTrackVideo>(entry);
        GetChild<KaxVideoPixelWidth>(video).SetValue(uint64(track.pixelWidth));
        GetChild<KaxVideoPixelHeight>(video).SetValue(uint64(track.pixelHeight));
        GetChild<KaxVideoDisplayWidth>(video).SetValue(uint64(track.displayWidth));
        GetChild<KaxVideoDisplayHeight>(video).SetValue(uint64(track.displayHeight));
        // Declares the header stripping that WriteVideo performs. The template's algorithm and
        // setting byte must describe that one leading zero, or players would rebuild wrong NAL
        // lengths.
        auto& encoding = GetChild<KaxContentEncoding>(GetChild<KaxContentEncodings>(entry));
        auto& compression = GetChild<KaxContentCompression>(encoding);
        GetChild<KaxContentCompAlgo>(compression).SetValue(uint64(track.compressionAlgorithm));
        GetChild<KaxContentCompSettings>(compression).CopyBuffer(&track.compressionSetting, 1);
    } else {
        auto& audio = GetChild<KaxTrackAudio>(entry);
        GetChild<KaxAudioSamplingFreq>(audio).SetValue(track.samplingFrequency);
        GetChild<KaxAudioOutputSamplingFreq>(audio).SetValue(track.outputSamplingFrequency);
        GetChild<KaxAudioChannels>(audio).SetValue(uint64(track.channels));
        GetChild<KaxAudioBitDepth>(audio).SetValue(uint64(track.bitDepth));
    }
}

void CZPackageMKV::FinishClusters() {
    if (Failed()) return;
    try {
        // Milliseconds from the base to the last video frame: 1000 to 121000 gives 120.0.
        double duration = m_lastVideoTime > m_baseTime ? double(m_lastVideoTime - m_baseTime) / 1000.0 : 0.0;
        GetChild<KaxDuration>(*m_info).SetValue(duration);
        // Puts the info into its reserved Void and returns to the old position, so the last
        // cluster still lands at the end. An invalid result means nothing was replaced, and it is
        // not counted.
        uint64_t infoSize = m_infoVoid.ReplaceWith(*m_info, *m_file, true, true);
        if (infoSize != uint64_t(INVALID_FILEPOS_T)) m_bytesWritten += infoSize;
        m_seekHead.IndexThis(*m_info, m_segment);

        // No successor gives the last picture its duration, so it gets one frame interval, or 0
        // while that is unknown.
        EndVideoGroup(m_lastVideoTime + m_frameInterval);
        RenderCluster();
        // Cues follow the last cluster because RenderCluster may have added its cue just now.
        if (m_cuesHaveEntries) {
            m_bytesWritten += m_cues.Render(*m_file, true);
            m_seekHead.IndexThis(m_cues, m_segment);
        }
        m_blockCount = 0;
    } catch (...) {
        m_file->setFilePointer(0, seek_end);
    }
}

void CZPackageMKV::FinishSegment() {
    if (Failed()) {
        m_file->close();
        return;
    }
    try {
        m_file->setFilePointer(0, seek_end);
        // The end is taken before the writes near the start of the file move the pointer.
        const uint64_t end = m_file->getFilePointer();
        // The seek head comes last, as its entries were gathered while tracks, info and cues were
        // written.
        m_seekHeadVoid.ReplaceWith(m_seekHead, *m_file, true, true);
        const uint64_t dataStart = m_segment.GetElementPosition() + m_segment.HeadSize();
        // The size counts from behind the segment's own head: an element at 40 with a 9-byte head
        // and a file end of 10049 gives 10000. If the size does not fit the field, the unknown
        // size stays.
        if (m_segment.ForceSize(end - dataStart)) m_segment.OverwriteHead(*m_file);
    } catch (...) {
    }
    // Reached after an exception too, so the file is closed either way.
    m_file->close();
}
