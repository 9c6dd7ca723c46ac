/*
 * Demuxes a container file with FFmpeg in one pass and leaves its coded video and sound packets in
 * memory, undecoded. ReadContainerVideo opens the file, then hands each packet read to one of two
 * collectors: video goes to UnitCollector, through a bitstream filter where its units are
 * length-prefixed, and sound goes to SoundCollector. Both append to the same ContainerVideo and
 * share one byte bound, but too much video fails the read while too much sound only loses the
 * sound. Sound times stay raw until the video is complete, because Finish needs the first video
 * unit's time as its origin.
 */
#include "platform/vendor/playcore/ContainerVideo.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

namespace {

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FilterFree {
    void operator()(AVBSFContext* filter) const { av_bsf_free(&filter); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FilterPtr = std::unique_ptr<AVBSFContext, FilterFree>;

// Raw elementary streams and program streams are read by the port itself.
bool IsContainerFormat(const char* names) {
    // FFmpeg names a demuxer by a comma-separated list, such as "mov,mp4,m4a,3gp,3g2,mj2", so a
    // substring search is used and "mov" also covers MP4.
    for (const char* known : {"matroska", "avi", "mov", "mpegts", "flv"})
        if (std::strstr(names, known) != nullptr) return true;
    return false;
}

InputPtr OpenContainer(const std::string& path) {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) != 0) return nullptr;
    // Owned from here on, so the refusal below closes the file too.
    InputPtr input(context);
    if (!IsContainerFormat(input->iformat->name)) return nullptr;
    return input;
}

// Length-prefixed units (Matroska, MP4) become Annex B; AVI and MPEG-TS carry Annex B already.
FilterPtr MakeAnnexBFilter(const AVStream* stream) {
    const AVCodecParameters* codec = stream->codecpar;
    // Length-prefixed streams carry a configuration record whose first byte is its version, 1;
    // Annex B extradata starts with the zero byte of a start code. Null tells the caller to pass
    // packets on as they are.
    if (codec->extradata_size < 1 || codec->extradata[0] != 1) return nullptr;
    const char* name = codec->codec_id == AV_CODEC_ID_HEVC ? "hevc_mp4toannexb" : "h264_mp4toannexb";
    const AVBitStreamFilter* kind = av_bsf_get_by_name(name);
    AVBSFContext* filter = nullptr;
    if (kind == nullptr || av_bsf_alloc(kind, &filter) != 0) return nullptr;
    FilterPtr owner(filter);
    if (avcodec_parameters_copy(filter->par_in, codec) < 0) return nullptr;
    // Must be set before av_bsf_init, which derives time_base_out from it; the unit times are
    // later computed from that output base.
    filter->time_base_in = stream->time_base;
    if (av_bsf_init(filter) != 0) return nullptr;
    return owner;
}

// Appends video packets to the output and puts their times on a clock that starts at 0 with the
// first unit. The units, unitMs and stream vectors grow together, so index i means the same unit
// in the first two.
class UnitCollector {
public:
    UnitCollector(ContainerVideo& out, AVRational timeBase, size_t maxBytes)
        : m_out(out), m_timeBase(timeBase), m_maxBytes(maxBytes) {}

    int64_t FirstMs() const { return m_firstMs; }

    bool Add(const AVPacket& packet) {
        if (packet.size <= 0) return true;
        // Checked before anything is appended, so a refused packet leaves no half unit behind.
        if (m_out.stream.size() + size_t(packet.size) > m_maxBytes) return false;
        // Decoding time comes first because the units are in decoding order; presentation times
        // jump back and forth when there are B-frames.
        int64_t stamp = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
        int64_t ms = stamp != AV_NOPTS_VALUE ? av_rescale_q(stamp, m_timeBase, AVRational{1, 1000}) : m_lastMs;
        if (m_out.units.empty()) m_firstMs = ms;
        // Times never fall below the previous unit's. With a first stamp of 1400 ms, a stamp of
        // 1440 gives 40, and a following 1420 would give 20 but is held at 40.
        ms = std::max<int64_t>(ms - m_firstMs, m_out.unitMs.empty() ? 0 : m_out.unitMs.back());
        // Kept on the stream's own clock, so a packet without a stamp goes through the same
        // subtraction and repeats the last unit's time.
        m_lastMs = ms + m_firstMs;
        m_out.units.push_back({m_out.stream.size(), size_t(packet.size), (packet.flags & AV_PKT_FLAG_KEY) != 0});
        m_out.unitMs.push_back(uint32_t(ms));
        m_out.stream.insert(m_out.stream.end(), packet.data, packet.data + packet.size);
        return true;
    }

private:
    ContainerVideo& m_out;
    AVRational m_timeBase;
    size_t m_maxBytes;
    int64_t m_firstMs = 0;
    int64_t m_lastMs = 0;
};

// The sound track's packets with their times in ms on the stream's own clock;
// Finish puts them on the video's clock. Sound that would bring the file's
// bytes beyond the bound is dropped whole.
class SoundCollector {
public:
    // The codec parameters are copied because the input, which owns the originals, is closed
    // before the sound is played. A failed copy leaves the codec null, and Add then ignores every
    // packet.
    SoundCollector(ContainerSound& out, const AVStream* stream, const std::vector<uint8_t>& video, size_t maxBytes)
        : m_out(out), m_timeBase(stream->time_base), m_video(video), m_maxBytes(maxBytes) {
        m_out.codec.reset(avcodec_parameters_alloc());
        if (m_out.codec && avcodec_parameters_copy(m_out.codec.get(), stream->codecpar) < 0) m_out.codec.reset();
    }

    void Add(const AVPacket& packet) {
        if (!m_out.codec || packet.size <= 0) return;
        if (m_video.size() + m_out.bytes.size() + size_t(packet.size) > m_maxBytes) {
            // This also clears the codec, so later sound packets are ignored and the track cannot
            // restart in the middle.
            Drop();
            return;
        }
        // Presentation time comes first here, as it says when the sound is heard.
        int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
        int64_t ms = stamp != AV_NOPTS_VALUE ? av_rescale_q(stamp, m_timeBase, AVRational{1, 1000})
                                             : (m_rawMs.empty() ? 0 : m_rawMs.back());
        m_rawMs.push_back(ms);
        m_out.packets.push_back({m_out.bytes.size(), size_t(packet.size), 0});
        m_out.bytes.insert(m_out.bytes.end(), packet.data, packet.data + packet.size);
    }

    // `originMs`: the first video unit's time, which is 0 on the units' clock.
    void Finish(int64_t originMs) {
        // Video read after the last sound packet may have taken the room, which Add could not
        // know.
        if (m_video.size() + m_out.bytes.size() > m_maxBytes) Drop();
        uint32_t last = 0;
        for (size_t i = 0; i < m_out.packets.size(); ++i) {
            // Sound before the first video unit moves to 0: with an origin of 1400, raw times 1380
            // and 1425 become 0 and 25.
            const int64_t ms = std::clamp<int64_t>(m_rawMs[i] - originMs, 0, UINT32_MAX);
            last = std::max(last, uint32_t(ms));
            m_out.packets[i].ms = last;
        }
        if (m_out.packets.empty()) m_out.codec.reset();
    }

private:
    void Drop() {
        m_out = ContainerSound();
        m_rawMs.clear();
    }

    ContainerSound& m_out;
    AVRational m_timeBase;
    const std::vector<uint8_t>& m_video;
    size_t m_maxBytes;
    std::vector<int64_t> m_rawMs;
};

// Runs one packet through the filter and collects whatever comes out, which may be several packets
// or none. A null packet marks the end of the stream and drains what the filter still holds. False
// means a filter error or that the byte bound was reached.
bool Filtered(AVBSFContext* filter, AVPacket* packet, UnitCollector& units) {
    if (av_bsf_send_packet(filter, packet) != 0) return false;
    PacketPtr out(av_packet_alloc());
    if (!out) return false;
    while (av_bsf_receive_packet(filter, out.get()) == 0) {
        bool added = units.Add(*out);
        av_packet_unref(out.get());
        if (!added) return false;
    }
    return true;
}

// The sound track beside the video, when FFmpeg has a decoder for it.
int SoundStreamOf(AVFormatContext* input, int videoIndex) {
    // Passing the video's index makes FFmpeg prefer sound of the same program, which matters in a
    // transport stream with several.
    int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
    if (index < 0 || avcodec_find_decoder(input->streams[index]->codecpar->codec_id) == nullptr) return -1;
    return index;
}

}  // namespace

void ContainerSound::CodecFree::operator()(AVCodecParameters* codec) const { avcodec_parameters_free(&codec); }

bool IsContainerFile(const std::string& path) { return OpenContainer(path) != nullptr; }

bool HasContainerName(const std::string& path) {
    // Searching for the slash as well keeps a dot in a folder name from counting: "a.b/clip" stops
    // at the slash and has no extension.
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return false;
    std::string extension = path.substr(dot + 1);
    // The cast matters because tolower is undefined for negative char values, which non-ASCII
    // names can contain.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known : {"mkv", "avi", "mp4", "mov", "ts", "flv"})
        if (extension == known) return true;
    return false;
}

// The output is reset first and may hold part of the video after a failure, so use it only when
// this returns true.
bool ReadContainerVideo(const std::string& path, size_t maxBytes, ContainerVideo& out) {
    out = ContainerVideo();
    InputPtr input = OpenContainer(path);
    if (!input || avformat_find_stream_info(input.get(), nullptr) < 0) return false;
    int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return false;
    const AVStream* stream = input->streams[index];
    AVCodecID codec = stream->codecpar->codec_id;
    if (codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC) return false;
    FilterPtr filter = MakeAnnexBFilter(stream);
    // Filtered packets carry stamps in the filter's output time base, not necessarily the
    // stream's.
    UnitCollector units(out, filter ? filter->time_base_out : stream->time_base, maxBytes);
    const int soundIndex = SoundStreamOf(input.get(), index);
    std::unique_ptr<SoundCollector> sound;
    if (soundIndex >= 0)
        sound = std::make_unique<SoundCollector>(out.sound, input->streams[soundIndex], out.stream, maxBytes);
    PacketPtr packet(av_packet_alloc());
    if (!packet) return false;
    while (av_read_frame(input.get(), packet.get()) == 0) {
        bool ok = true;
        if (packet->stream_index == index)
            ok = filter ? Filtered(filter.get(), packet.get(), units) : units.Add(*packet);
        else if (sound && packet->stream_index == soundIndex)
            sound->Add(*packet);
        av_packet_unref(packet.get());
        if (!ok) return false;
    }
    // The filter may hold packets back until it is told that the stream has ended.
    if (filter && !Filtered(filter.get(), nullptr, units)) return false;
    if (out.units.empty()) return false;
    if (sound) sound->Finish(units.FirstMs());
    if (input->duration > 0) {
        // FFmpeg gives the duration in microseconds, so 2000000 becomes 2000 ms.
        out.durationMs = uint32_t(av_rescale(input->duration, 1000, AV_TIME_BASE));
    } else {
        // The container does not say: the last unit's time and one more frame.
        out.durationMs = out.unitMs.back() + 40;
    }
    return true;
}
