/*
 * Serves an elementary video file as access units, each timed by its index. Open settles on one of
 * two forms, and whether m_file is still set tells Read and Seek which one they have: a program
 * stream is demuxed into m_stream and its file closed, while a bare stream stays on disk and goes
 * through a UnitReader. ScanBare has to run before a bare stream is played, since it fills the
 * unit count and the key entries that Read, Seek and the time methods rely on.
 */
#include "platform/vendor/playcore/CElementaryFile.h"

#include <algorithm>
#include <cstring>

#include "platform/vendor/playcore/ProgramStream.h"

// The parser's owner.
struct ElementaryParserClose {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};

// Borrows the file and reads on from wherever it stands, so StartAt positions the file before
// making a reader. It reads ahead by whole chunks: the file position says nothing about the unit
// given last.
struct CElementaryFile::UnitReader {
    std::FILE* file = nullptr;
    AVCodecContextPtr context;
    std::unique_ptr<AVCodecParserContext, ElementaryParserClose> parser;
    std::vector<uint8_t> chunk = std::vector<uint8_t>(kChunkBytes);
    size_t at = 0;
    size_t end = 0;
    bool atEnd = false;
    bool flushed = false;

    // The context is allocated but not opened, because here it only accompanies the parser calls.
    // Either pointer may end up null, which Usable reports.
    UnitReader(std::FILE* from, ::VideoCodec codec) : file(from) {
        const AVCodecID id = codec == ::VideoCodec::H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
        const AVCodec* decoder = avcodec_find_decoder(id);
        context.reset(decoder != nullptr ? avcodec_alloc_context3(decoder) : nullptr);
        parser.reset(av_parser_init(id));
    }
    bool Usable() const { return context && parser; }

    // The next unit: the parser's bytes, valid until the next call.
    bool Next(const uint8_t*& data, size_t& size, bool& key) {
        // One parser call may swallow bytes without completing a unit, so the loop feeds it until
        // a unit comes out or the data ends.
        while (true) {
            if (at == end && !atEnd) {
                end = std::fread(chunk.data(), 1, chunk.size(), file);
                at = 0;
                atEnd = end == 0;
            }
            uint8_t* unit = nullptr;
            int unitSize = 0;
            if (at == end) {
                // The end of the file: what the parser still holds is the last unit.
                if (flushed) return false;
                // Empty input makes the parser release its last unit. The flag allows this once;
                // the next call then returns false.
                flushed = true;
                av_parser_parse2(parser.get(), context.get(), &unit, &unitSize, nullptr, 0, AV_NOPTS_VALUE,
                                 AV_NOPTS_VALUE, 0);
            } else {
                const int used = av_parser_parse2(parser.get(), context.get(), &unit, &unitSize, chunk.data() + at,
                                                  int(end - at), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
                // No bytes used and no unit given would repeat the same call forever, so it ends
                // the stream like an error does.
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
// A failed ftell gives -1 and an empty file 0; the one test refuses both before the size is used
// for the buffer.
bool ReadWholeFile(std::FILE* file, std::vector<uint8_t>& bytes) {
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    long size = std::ftell(file);
    if (size <= 0 || size > CElementaryFile::kMaxWholeBytes || std::fseek(file, 0, SEEK_SET) != 0) return false;
    bytes.resize(size_t(size));
    return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}
}  // namespace

CElementaryFile::CElementaryFile() = default;

CElementaryFile::~CElementaryFile() = default;

std::unique_ptr<CElementaryFile> CElementaryFile::Open(const std::string& path, bool programStreams) {
    std::unique_ptr<CElementaryFile> file(new CElementaryFile());
    file->m_file.reset(std::fopen(path.c_str(), "rb"));
    if (!file->m_file) return nullptr;
    std::vector<uint8_t> head(64 << 10);
    head.resize(std::fread(head.data(), 1, head.size(), file->m_file.get()));
    if (head.empty()) return nullptr;
    if (programStreams && ProgramStream::LooksLikeProgramStream(head.data(), head.size())) {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(file->m_file.get(), bytes) || !file->OpenWhole(std::move(bytes))) return nullptr;
        // From here on the null m_file marks the form held in memory.
        file->m_file.reset();
        return file;
    }
    file->m_codec = DetectVideoCodec(head.data(), head.size());
    if (file->m_codec == ::VideoCodec::Unknown || !file->ScanBare()) return nullptr;
    return file;
}

// Sound is dropped and the video bytes are joined in m_stream; m_units holds offsets into that
// buffer, not into the file.
bool CElementaryFile::OpenWhole(std::vector<uint8_t> bytes) {
    ProgramStream demuxer(
        [this](const uint8_t* data, size_t length) { m_stream.insert(m_stream.end(), data, data + length); },
        [](const uint8_t*, size_t) {});
    demuxer.Input(bytes.data(), bytes.size());
    m_units = FindAccessUnits(m_stream.data(), m_stream.size());
    m_unitCount = m_units.size();
    return !m_units.empty();
}

// Counts the units and notes where the key ones start (the units lie one
// after another from the file's start), then goes back to the start.
bool CElementaryFile::ScanBare() {
    // Unit 0 at offset 0 is entered even when it is no key unit, so that Seek finds an entry for
    // every target.
    const KeyUnit start;
    if (!StartAt(start)) return false;
    m_keys.push_back(start);
    uint64_t offset = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool key = false;
    while (m_reader->Next(data, size, key)) {
        // Unit 0 is in the list already, hence the count test. With units of 5000 and 300 bytes
        // before a key unit, its entry is {2, 5300}.
        if (key && m_unitCount > 0) m_keys.push_back({m_unitCount, offset});
        offset += size;
        ++m_unitCount;
    }
    return m_unitCount > 0 && StartAt(start);
}

// A new reader is made each time, because the old one still holds buffered bytes and parser state
// from its former place.
bool CElementaryFile::StartAt(const KeyUnit& from) {
    if (std::fseek(m_file.get(), long(from.offset), SEEK_SET) != 0) return false;
    m_reader = std::make_unique<UnitReader>(m_file.get(), m_codec);
    m_next = from.unit;
    return m_reader->Usable();
}

// 250 units give 10000 ms. The product is 64 bits wide and is capped, not wrapped, when it exceeds
// the result type.
uint32_t CElementaryFile::DurationMs() const {
    return uint32_t(std::min<uint64_t>(m_unitCount * kFrameMs, UINT32_MAX));
}

bool CElementaryFile::Read(FilePacket& packet) {
    if (m_next >= m_unitCount) return false;
    packet.video = true;
    packet.ms = uint32_t(std::min<uint64_t>(m_next * kFrameMs, UINT32_MAX));
    if (!m_file) {
        const EsUnit& unit = m_units[m_next];
        packet.key = unit.key;
        packet.data = m_stream.data() + unit.offset;
        packet.size = unit.size;
        // The data points into m_stream, so the packet needs no owner but must not outlive this
        // object.
        packet.owner.reset();
        ++m_next;
        return true;
    }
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

// Play goes on from a key unit, which may lie before the requested time. With keys at units 0, 12
// and 20, 1000 ms means unit 25 and lands on 20. A time past the end counts as the last unit.
bool CElementaryFile::Seek(uint32_t ms) {
    if (m_unitCount == 0) return false;
    const uint64_t target = std::min<uint64_t>(ms / kFrameMs, m_unitCount - 1);
    if (!m_file) {
        size_t unit = size_t(target);
        while (unit > 0 && !m_units[unit].key) --unit;
        m_next = unit;
        return true;
    }
    // The last key unit at or before the target.
    auto after = std::upper_bound(m_keys.begin(), m_keys.end(), target,
                                  [](uint64_t unit, const KeyUnit& key) { return unit < key.unit; });
    // Stepping back one is valid because the first entry is unit 0, which no target precedes.
    return StartAt(*(after - 1));
}

// The unit on screen counts as played: of 100 units, 400 ms leaves 100 - 11 = 89.
int32_t CElementaryFile::FramesAfter(uint32_t playedMs) const {
    const uint64_t played = playedMs / kFrameMs + 1;
    return played < m_unitCount ? int32_t(std::min<uint64_t>(m_unitCount - played, INT32_MAX)) : 0;
}
