/*
 * Maps the recording-writer calls onto one CZPackageMKV. Open writes the EBML header and the start
 * of the segment, then hands over track templates built from the stored parameters, so SetParam
 * counts only before Open. The first WriteFrame also starts the first cluster, and a frame reaches
 * the packer only after its length check. Close ends the clusters before the segment and drops the
 * packer, so a second Close does nothing and a later write returns -1.
 */
#include "recordmkv/CZRecordMKV.h"

#include <cstdio>
#include <ctime>

namespace {

// The segment UID: the local time's fields as decimal digits, zero-padded to 16 bytes.
void MakeSegmentUid(uint8_t uid[16]) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%d%d%d%d%d%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    for (int i = 0; i < 16; ++i) uid[i] = 0;
    // A four-digit year and five fields of at most two digits make at most 14 digits, so the text
    // fits and the tail keeps its zeros.
    for (int i = 0; i < 16 && text[i] != '\0'; ++i) uid[i] = uint8_t(text[i]);
}

// What both tracks share: number, UID and type are one figure (1 video, 2
// audio), default and not forced, language undetermined.
TrackTemplate Track(uint32_t number, const char* name, const char* codecId, const char* codecName) {
    TrackTemplate track;
    track.trackNumber = track.trackUid = track.trackType = number;
    track.flagDefault = 1;
    track.flagForced = 0;
    track.name = name;
    track.language = "und";
    track.codecId = codecId;
    track.codecName = codecName;
    return track;
}

TrackTemplate VideoTemplate(int32_t width, int32_t height) {
    TrackTemplate video = Track(1, "video", "V_MPEG4/ISO/AVC", "h264");
    video.flagEnabled = 1;
    video.lacing = 0;
    video.pixelWidth = video.displayWidth = width;
    video.pixelHeight = video.displayHeight = height;
    return video;
}

TrackTemplate AudioTemplate(float audioRate) {
    TrackTemplate audio = Track(2, "audio", "A_PCM/INT/LIT", "G711A/G711U");
    audio.flagEnabled = 0;
    audio.lacing = 1;
    audio.samplingFrequency = audioRate;
    audio.outputSamplingFrequency = 8000.0f;
    audio.channels = 1;
    // G.711 bytes are stored expanded to 16-bit samples, so the depth is that of the stored PCM.
    audio.bitDepth = 16;
    return audio;
}

}  // namespace

CZRecordMKV::~CZRecordMKV() = default;

void CZRecordMKV::SetParam(const RecordWriterParam* param) {
    if (param == nullptr) return;
    m_width = param->width;
    m_height = param->height;
    m_audioRate = param->audioRate;
}

int CZRecordMKV::Open(const char* path, const char* /*mode*/) {
    m_packer = std::make_unique<CZPackageMKV>(path != nullptr ? path : "");
    if (m_packer->WriteEbmlHead({1, 1, 4, 8, "matroska", 2, 2}) != 0) return -1;
    uint8_t uid[16];
    MakeSegmentUid(uid);
    // The scale is in nanoseconds: 1000000 makes one timecode tick a millisecond, the unit block
    // times are cut to.
    if (m_packer->BeginSegment(uid, 1000000, std::time(nullptr), "libebml v1.0.0 + libmatroska v1.0.0", "kestrelVW") !=
        0)
        return -1;
    m_packer->SetTrackTemplates(VideoTemplate(m_width, m_height), AudioTemplate(m_audioRate));
    return m_packer->Failed() ? -1 : 0;
}

int CZRecordMKV::WriteHeader(const uint8_t* /*data*/, int /*length*/) { return 0; }

int CZRecordMKV::WriteFrame(const uint8_t* frame, int length) {
    if (!m_packer) return -1;
    // Cleared only once the cluster has started, so after a failed file creation each write comes
    // back here and returns -1.
    if (m_firstWrite != 0) {
        if (m_packer->Failed() || m_packer->StartFirstCluster() != 0) return -1;
        m_firstWrite = 0;
    }
    RecordFrame parsed{};
    if (!ReadRecordFrame(frame, length, &parsed)) return -1;
    return m_packer->WriteFrame(parsed);
}

int CZRecordMKV::Close() {
    if (m_packer) {
        m_packer->FinishClusters();
        m_packer->FinishSegment();
        m_packer.reset();
    }
    return 0;
}
