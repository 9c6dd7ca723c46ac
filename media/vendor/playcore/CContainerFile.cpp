/*
 * Opens a media file with FFmpeg, picks its video and sound streams and hands out their packets
 * stamped in milliseconds from the first picture. Opening goes through Choose, which settles the
 * streams, the frame time, the origin and the length, in that order, since the length scan
 * compares origins. ReadPacket takes packets from the demuxer; those read while looking for the
 * origin wait in m_lead, and Read empties that queue before asking for more. Seek moves the
 * demuxer and restarts the per-stream last times that keep stamps from going back.
 */
#include "vendor/playcore/CContainerFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Raw elementary streams and program streams are read by the port itself.
bool IsContainerFormat(const char* names) {
    // FFmpeg gives one demuxer several names in a single string, such as "matroska,webm", so each
    // name is looked for inside it.
    for (const char* known : {"matroska", "avi", "mov", "mpegts", "flv"})
        if (std::strstr(names, known) != nullptr) return true;
    return false;
}

constexpr AVRational kMs{1, 1000};
constexpr double kDefaultFrameMs = 40;  // 25 a second when the file does not say

// The packet's time in ms on the container's clock; false without one.
bool StampMs(const AVPacket& packet, AVRational timeBase, bool decodeOrder, int64_t& ms) {
    // The preferred stamp falls back to the other one. With a time base of 1/90000 a stamp of
    // 180000 gives 2000 ms.
    int64_t stamp = decodeOrder ? packet.dts : packet.pts;
    if (stamp == AV_NOPTS_VALUE) stamp = decodeOrder ? packet.pts : packet.dts;
    if (stamp == AV_NOPTS_VALUE) return false;
    ms = av_rescale_q(stamp, timeBase, kMs);
    return true;
}

// A time on the video's clock: from the origin on, never before `last`.
uint32_t OnVideoClock(bool stamped, int64_t ms, int64_t originMs, uint32_t last) {
    // A packet without a stamp repeats the last time. With an origin of 500 and last at 0, a stamp
    // of 480 gives 0 and one of 540 gives 40; if last were already 60, the 540 would give 60.
    if (!stamped) return last;
    const int64_t from = std::clamp<int64_t>(ms - originMs, 0, UINT32_MAX);
    return std::max(last, uint32_t(from));
}

}  // namespace

void CContainerFile::InputCloser::operator()(AVFormatContext* context) const { avformat_close_input(&context); }

CContainerFile::~CContainerFile() = default;

bool CContainerFile::HasContainerName(const std::string& path) {
    // Searching for both characters keeps a dot in a folder name from counting: "/a.b/clip" stops
    // at the slash and has no extension, while "clip.MKV" gives "mkv".
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known : {"mkv", "avi", "mp4", "mov", "ts", "flv"})
        if (extension == known) return true;
    return false;
}

CContainerFile::InputPtr CContainerFile::OpenInput(const std::string& path) {
    AVFormatContext* context = nullptr;
    // On failure FFmpeg frees the context itself, so there is nothing to close here.
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) != 0) return nullptr;
    return InputPtr(context);
}

std::unique_ptr<CContainerFile> CContainerFile::Open(const std::string& path, OpenResult& result) {
    // The result is set ahead of each stage, so an early return already carries the right answer.
    result = OpenResult::NotContainer;
    std::unique_ptr<CContainerFile> file(new CContainerFile());
    file->m_path = path;
    file->m_input = OpenInput(path);
    if (!file->m_input || !IsContainerFormat(file->m_input->iformat->name)) return nullptr;
    result = OpenResult::Unplayable;
    if (!file->Choose()) return nullptr;
    result = OpenResult::Opened;
    return file;
}

bool CContainerFile::Choose() {
    AVFormatContext* input = m_input.get();
    if (avformat_find_stream_info(input, nullptr) < 0) return false;
    m_video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_video < 0 || avcodec_find_decoder(input->streams[m_video]->codecpar->codec_id) == nullptr) return false;
    // Passing the video's index makes FFmpeg prefer sound from the same program. Sound that is
    // absent or has no decoder leaves m_sound at -1, and the file still opens.
    const int sound = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, m_video, nullptr, 0);
    if (sound >= 0 && avcodec_find_decoder(input->streams[sound]->codecpar->codec_id) != nullptr) m_sound = sound;
    const AVStream* video = input->streams[m_video];
    const AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
    // A rate of 30000/1001 gives about 33.37 ms a frame. The clamp keeps the divisor in
    // FramesAfter between 1 and 1000; without a usable rate the 40 from the header stays.
    if (rate.num > 0 && rate.den > 0) m_frameMs = std::clamp(1000.0 * rate.den / rate.num, 1.0, 1000.0);
    if (!FindOrigin()) return false;
    // The container's own length is taken first, then the video stream's, and the full read only
    // when both are missing. FFmpeg counts the first in microseconds: 12500000 becomes 12500 ms.
    if (input->duration > 0) {
        m_durationMs = uint32_t(std::min<int64_t>(av_rescale(input->duration, 1000, AV_TIME_BASE), UINT32_MAX));
    } else if (video->duration > 0) {
        m_durationMs = uint32_t(std::min<int64_t>(av_rescale_q(video->duration, video->time_base, kMs), UINT32_MAX));
    } else {
        m_durationMs = ScanDurationMs();
        if (m_durationMs == 0) return false;
    }
    return true;
}

// The first picture's time is the clock's 0; the packets before it wait in m_lead.
bool CContainerFile::FindOrigin() {
    size_t bytes = 0;
    FilePacket packet;
    while (bytes <= kMaxLeadBytes && ReadPacket(packet)) {
        bytes += packet.size;
        const bool video = packet.video;
        m_lead.push_back(std::move(packet));
        if (video) break;
    }
    // The loop stops right after a video packet, so a last packet that is not video means the
    // limit or the end of the file came first, and the open fails.
    if (m_lead.empty() || !m_lead.back().video) return false;
    size_t next = 0;
    for (FilePacket& lead : m_lead) {
        // m_leadSoundMs has one entry for each sound packet in m_lead, in the same order, so one
        // running index pairs them. INT64_MIN marks a packet that had no stamp.
        if (lead.video || next >= m_leadSoundMs.size()) continue;
        const int64_t raw = m_leadSoundMs[next++];
        lead.ms = m_lastSoundMs = OnVideoClock(raw != INT64_MIN, raw, m_originMs, m_lastSoundMs);
    }
    m_leadSoundMs.clear();
    return true;
}

// The container does not give its length: the last picture's time and one
// more frame, read through once (nothing kept), then the file opened afresh.
uint32_t CContainerFile::ScanDurationMs() {
    const int64_t originMs = m_originMs;
    FilePacket packet;
    uint32_t last = 0;
    while (ReadPacket(packet))
        if (packet.video) last = packet.ms;
    // The scan used up the old input. The chosen stream indexes are kept, while the lead, the
    // origin and the last times must be cleared so that FindOrigin builds them again from the
    // first packet.
    m_input = OpenInput(m_path);
    if (!m_input || avformat_find_stream_info(m_input.get(), nullptr) < 0) return 0;
    m_lead.clear();
    m_leadSoundMs.clear();
    m_originKnown = false;
    m_lastVideoMs = m_lastSoundMs = 0;
    // The last picture's time was measured from the earlier origin; with another one the length
    // would not fit the clock, so the scan counts as failed.
    if (!FindOrigin() || m_originMs != originMs) return 0;
    return last + uint32_t(m_frameMs);
}

bool CContainerFile::ReadPacket(FilePacket& packet) {
    // A new packet for each call, because it leaves with the caller as the owner of the bytes.
    AVPacketPtr read(av_packet_alloc());
    if (!read) return false;
    while (av_read_frame(m_input.get(), read.get()) == 0) {
        const int index = read->stream_index;
        if ((index != m_video && index != m_sound) || read->size <= 0) {
            // The packet is used again for the next read, so the bytes of a skipped one must be
            // released first.
            av_packet_unref(read.get());
            continue;
        }
        const AVStream* stream = m_input->streams[index];
        const bool video = index == m_video;
        int64_t ms = 0;
        // Video in decoding order: its times never go back, B-frames or not.
        const bool stamped = StampMs(*read, stream->time_base, video, ms);
        if (video && !m_originKnown) {
            // Set once, by the first video packet read; a first picture without a stamp leaves the
            // container's own zero as the origin.
            m_originMs = stamped ? ms : 0;
            m_originKnown = true;
        }
        packet.video = video;
        packet.key = video && (read->flags & AV_PKT_FLAG_KEY) != 0;
        if (video) {
            packet.ms = m_lastVideoMs = OnVideoClock(stamped, ms, m_originMs, m_lastVideoMs);
        } else if (m_originKnown) {
            // Sound before the first picture's time plays at its start.
            packet.ms = m_lastSoundMs = OnVideoClock(stamped, ms, m_originMs, m_lastSoundMs);
        } else {
            m_leadSoundMs.push_back(stamped ? ms : INT64_MIN);  // timed once the origin is known
        }
        // The pointer is taken before the move. It stays valid afterwards, since only the
        // ownership of the packet changes hands.
        packet.data = read->data;
        packet.size = size_t(read->size);
        packet.owner = std::move(read);
        return true;
    }
    return false;
}

const AVCodecParameters* CContainerFile::VideoCodec() const { return m_input->streams[m_video]->codecpar; }

const AVCodecParameters* CContainerFile::SoundCodec() const {
    return m_sound >= 0 ? m_input->streams[m_sound]->codecpar : nullptr;
}

bool CContainerFile::Read(FilePacket& packet) {
    if (!m_lead.empty()) {
        packet = std::move(m_lead.front());
        m_lead.pop_front();
        return true;
    }
    return ReadPacket(packet);
}

bool CContainerFile::Seek(uint32_t ms) {
    const AVStream* video = m_input->streams[m_video];
    // The caller's time counts from the first picture, so the origin is added back: with an origin
    // of 500, a seek to 2000 asks for 2500 ms, which is 225000 in a 1/90000 time base.
    const int64_t stamp = av_rescale_q(m_originMs + int64_t(ms), kMs, video->time_base);
    // The first try lands on a key frame at or before the time; the second accepts any frame when
    // the first fails.
    if (av_seek_frame(m_input.get(), m_video, stamp, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(m_input.get(), m_video, stamp, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        return false;
    // Packets still waiting from the open belong to the old position and would otherwise be read
    // first.
    m_lead.clear();
    // The times start again from where the file now stands.
    m_lastVideoMs = 0;
    // Left at 8000, the last time would hold every packet after a seek back to 2000 at 8000 until
    // the file passed that point again.
    m_lastSoundMs = 0;
    return true;
}

int32_t CContainerFile::FramesAfter(uint32_t playedMs) const {
    if (playedMs >= m_durationMs) return 0;
    // Rounded down to whole frames: 100 ms left at 40 ms a frame gives 2. The check above keeps
    // the unsigned subtraction from wrapping.
    return int32_t(double(m_durationMs - playedMs) / m_frameMs);
}
