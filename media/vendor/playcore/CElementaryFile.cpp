#include "vendor/playcore/CElementaryFile.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "vendor/playcore/ProgramStream.h"

// The parser's owner.
struct ElementaryParserClose {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};

namespace {
// Key places kept at most; past it every second one goes and fewer are noted,
// so a file of nothing but key frames cannot grow the index without bound.
constexpr size_t kMaxKeys = size_t(1) << 18;
// A program stream's head is read this far at most for its first video bytes.
constexpr size_t kMostHeadBytes = size_t(4) << 20;
constexpr size_t kHeadVideoBytes = 64 << 10;
}  // namespace

struct CElementaryFile::UnitReader {
    // Where a program stream's video packet lies: the video bytes before it and its file offset.
    struct PacketPlace {
        uint64_t videoAt = 0;
        uint64_t fileOffset = 0;
    };

    std::FILE* file = nullptr;
    uint64_t fileBytes = 0;
    uint64_t readAt = 0;  // where the next read of the file starts
    AVCodecContextPtr context;
    std::unique_ptr<AVCodecParserContext, ElementaryParserClose> parser;
    // The stream's bytes in hand, up to `end`, then the zero padding FFmpeg's
    // parser may read past its input.
    std::vector<uint8_t> chunk;
    size_t at = 0;
    size_t end = 0;
    bool atEnd = false;
    bool flushed = false;
    // A program stream: its bytes are read into `raw` and their video goes to `chunk`.
    std::unique_ptr<ProgramStream> demuxer;
    std::vector<uint8_t> raw;
    uint64_t startOffset = 0;
    uint64_t skip = 0;       // video bytes still to drop before the first unit
    uint64_t videoSeen = 0;  // video bytes taken out since the start
    bool noting = false;     // the scan: the packets' places are noted
    std::deque<PacketPlace> packets;

    UnitReader(std::FILE* from, uint64_t bytes, ::VideoCodec codec, bool programStream, const Place& place,
               bool notePlaces)
        : file(from),
          fileBytes(bytes),
          readAt(place.fileOffset),
          startOffset(place.fileOffset),
          skip(place.skip),
          noting(notePlaces) {
        // The parser needs a context, not a decoder's.
        context.reset(avcodec_alloc_context3(nullptr));
        parser.reset(av_parser_init(codec == ::VideoCodec::H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264));
        if (programStream) {
            demuxer = std::make_unique<ProgramStream>(
                [this](const uint8_t* data, size_t length) { TakeVideo(data, length); }, [](const uint8_t*, size_t) {});
        }
    }
    bool Usable() const { return context && parser; }

    void TakeVideo(const uint8_t* data, size_t length) {
        if (noting) packets.push_back({videoSeen, startOffset + demuxer->PacketOffset()});
        videoSeen += length;
        const size_t dropped = size_t(std::min<uint64_t>(skip, length));
        skip -= dropped;
        chunk.insert(chunk.end(), data + dropped, data + length);
    }

    // The file's next bytes, a chunk at most (no more than the file has: a
    // small file is read into a small buffer).
    void ReadFile(std::vector<uint8_t>& into) {
        into.resize(size_t(std::min<uint64_t>(kChunkBytes, fileBytes > readAt ? fileBytes - readAt : 0)));
        into.resize(std::fread(into.data(), 1, into.size(), file));
        readAt += into.size();
    }

    // The next bytes of the stream into `chunk`; none at the end of the file.
    void Fill() {
        at = 0;
        if (!demuxer) {
            ReadFile(chunk);
        } else {
            chunk.clear();
            // Half a chunk of video at least, unless the file ends: a chunk of packets may hold little of it.
            while (chunk.size() < kChunkBytes / 2) {
                ReadFile(raw);
                if (raw.empty()) break;
                demuxer->Input(raw.data(), raw.size());
            }
        }
        end = chunk.size();
        atEnd = end == 0;
        chunk.resize(end + AV_INPUT_BUFFER_PADDING_SIZE);  // the new bytes are zero
    }

    // Where reading starts again for the unit that begins `videoAt` bytes
    // into the stream. The scan asks for each unit in order: what lies
    // before the unit asked for is let go.
    Place PlaceOf(uint64_t videoAt) {
        if (!demuxer) return {videoAt, 0};
        while (packets.size() > 1 && packets[1].videoAt <= videoAt) packets.pop_front();
        if (packets.empty() || packets.front().videoAt > videoAt) return {0, videoAt};
        return {packets.front().fileOffset, videoAt - packets.front().videoAt};
    }

    // The next unit: the parser's bytes, valid until the next call.
    bool Next(const uint8_t*& data, size_t& size, bool& key) {
        while (true) {
            if (at == end && !atEnd) Fill();
            uint8_t* unit = nullptr;
            int unitSize = 0;
            if (at == end) {
                // The end of the file: what the parser still holds is the last unit.
                if (flushed) return false;
                flushed = true;
                av_parser_parse2(parser.get(), context.get(), &unit, &unitSize, nullptr, 0, AV_NOPTS_VALUE,
                                 AV_NOPTS_VALUE, 0);
            } else {
                const int used = av_parser_parse2(parser.get(), context.get(), &unit, &unitSize, chunk.data() + at,
                                                  int(end - at), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
                if (used < 0 || (used == 0 && unitSize == 0)) return false;
                at += size_t(used);
            }
            if (unitSize > 0) {
                data = unit;
                size = size_t(unitSize);
                key = parser->key_frame == 1;
                return true;
            }
        }
    }
};

namespace {
// The first video bytes of a program stream, for telling its codec.
std::vector<uint8_t> ProgramStreamVideoHead(std::FILE* file) {
    std::vector<uint8_t> video;
    ProgramStream demuxer([&](const uint8_t* data, size_t length) { video.insert(video.end(), data, data + length); },
                          [](const uint8_t*, size_t) {});
    std::vector<uint8_t> raw(16 << 10);
    size_t readTotal = 0;
    if (std::fseek(file, 0, SEEK_SET) != 0) return video;
    while (video.size() < kHeadVideoBytes && readTotal < kMostHeadBytes) {
        const size_t read = std::fread(raw.data(), 1, raw.size(), file);
        if (read == 0) break;
        readTotal += read;
        demuxer.Input(raw.data(), read);
    }
    return video;
}
}  // namespace

CElementaryFile::CElementaryFile() = default;

CElementaryFile::~CElementaryFile() = default;

std::unique_ptr<CElementaryFile> CElementaryFile::Open(const std::string& path, bool programStreams) {
    std::unique_ptr<CElementaryFile> file(new CElementaryFile());
    file->m_file.reset(std::fopen(path.c_str(), "rb"));
    if (!file->m_file || std::fseek(file->m_file.get(), 0, SEEK_END) != 0) return nullptr;
    const long bytes = std::ftell(file->m_file.get());
    if (bytes <= 0 || std::fseek(file->m_file.get(), 0, SEEK_SET) != 0) return nullptr;
    file->m_fileBytes = uint64_t(bytes);
    std::vector<uint8_t> head(size_t(std::min<uint64_t>(kHeadVideoBytes, file->m_fileBytes)));
    head.resize(std::fread(head.data(), 1, head.size(), file->m_file.get()));
    if (head.empty()) return nullptr;
    if (programStreams && ProgramStream::LooksLikeProgramStream(head.data(), head.size())) {
        file->m_programStream = true;
        head = ProgramStreamVideoHead(file->m_file.get());
    }
    file->m_codec = DetectVideoCodec(head.data(), head.size());
    if (file->m_codec == ::VideoCodec::Unknown || !file->Scan()) return nullptr;
    return file;
}

// Counts the units and notes where the key ones start (the units lie one
// after another from the stream's start), then goes back to the start.
bool CElementaryFile::Scan() {
    const KeyUnit start;
    if (!StartAt(start, true)) return false;
    m_keys.push_back(start);
    uint64_t stride = 1;  // a key unit is noted when this many units lie past the last one noted
    uint64_t offset = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool key = false;
    while (m_reader->Next(data, size, key)) {
        const Place place = m_reader->PlaceOf(offset);
        if (key && m_unitCount > 0 && m_unitCount - m_keys.back().unit >= stride) {
            if (m_keys.size() == kMaxKeys) {
                for (size_t i = 1; i < m_keys.size() / 2; ++i) m_keys[i] = m_keys[2 * i];
                m_keys.resize(m_keys.size() / 2);
                stride *= 2;
            }
            m_keys.push_back({m_unitCount, place});
        }
        offset += size;
        ++m_unitCount;
    }
    return m_unitCount > 0 && StartAt(start);
}

bool CElementaryFile::StartAt(const KeyUnit& from, bool scanning) {
    if (std::fseek(m_file.get(), long(from.place.fileOffset), SEEK_SET) != 0) return false;
    m_reader = std::make_unique<UnitReader>(m_file.get(), m_fileBytes, m_codec, m_programStream, from.place, scanning);
    m_next = from.unit;
    return m_reader->Usable();
}

uint32_t CElementaryFile::DurationMs() const {
    return uint32_t(std::min<uint64_t>(m_unitCount * kFrameMs, UINT32_MAX));
}

bool CElementaryFile::Read(FilePacket& packet) {
    if (m_next >= m_unitCount) return false;
    packet.video = true;
    packet.ms = uint32_t(std::min<uint64_t>(m_next * kFrameMs, UINT32_MAX));
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!m_reader || !m_reader->Next(data, size, packet.key)) return false;
    // The parser's bytes go with its next call: the packet keeps a copy.
    packet.owner.reset(av_packet_alloc());
    if (!packet.owner || av_new_packet(packet.owner.get(), int(size)) < 0) return false;
    std::memcpy(packet.owner->data, data, size);
    packet.data = packet.owner->data;
    packet.size = size;
    ++m_next;
    return true;
}

bool CElementaryFile::Seek(uint32_t ms) {
    if (m_unitCount == 0) return false;
    const uint64_t target = std::min<uint64_t>(ms / kFrameMs, m_unitCount - 1);
    // The last key unit at or before the target.
    auto after = std::upper_bound(m_keys.begin(), m_keys.end(), target,
                                  [](uint64_t unit, const KeyUnit& key) { return unit < key.unit; });
    return StartAt(*(after - 1));
}

int32_t CElementaryFile::FramesAfter(uint32_t playedMs) const {
    const uint64_t played = playedMs / kFrameMs + 1;
    return played < m_unitCount ? int32_t(std::min<uint64_t>(m_unitCount - played, INT32_MAX)) : 0;
}
