/*
 * Turns recorded frames into AVI chunks while gathering the figures that the final header needs.
 * Open resets the state and writes a header from default values; WriteFrame then filters each
 * frame, passes it to WriteChunk, which also notes it in the in-memory index, and lets
 * MeasureInterval work out the video pace. The counters collect in m_header until Close appends
 * the index and writes the header over the first one. That overwrite relies on AviHeaderBytes
 * giving the same length with and without sound.
 */
#include "record/CH264ToAvi.h"

#include <cstring>
#include <string>

#include "recordmkv/RecordFrame.h"

namespace {

constexpr uint64_t kMaxPayloadBytes = 0x7F7FFFFE;
constexpr uint32_t kKeyFrameFlag = 0x10;
constexpr size_t kIndexGrowth = 1000;
// Chunks go out in one go per frame; a large buffer keeps that to few system calls.
constexpr size_t kFileBufferBytes = 1 << 20;

void PutU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(value >> (8 * i));
}

uint16_t FormatTagOf(uint32_t codec) { return codec == kZFrameCodecPcma ? 6 : 7; }

}  // namespace

// Finishes a file the caller left open, so that it still gets its index and final header.
CH264ToAvi::~CH264ToAvi() { Close(); }

void CH264ToAvi::SetParam(const RecordWriterParam* /*param*/) {}

int CH264ToAvi::Open(const char* path, const char* mode) {
    // A recording still open on this object is completed first, even if the new path then turns
    // out to be null.
    Close();
    if (path == nullptr) return -1;
    // The caller's mode, with the descriptor kept from programs this process starts.
    std::string openMode = mode != nullptr && mode[0] != '\0' ? mode : "wb+";
    m_file.reset(std::fopen(path, (openMode + "e").c_str()));
    if (!m_file) return -1;
    // The buffer has to be set before the first read or write on the stream.
    std::setvbuf(m_file.get(), nullptr, _IOFBF, kFileBufferBytes);
    ResetState();
    std::vector<uint8_t> header = AviHeaderBytes(m_header);
    if (std::fwrite(header.data(), 1, header.size(), m_file.get()) != header.size()) return -1;
    return 0;
}

void CH264ToAvi::ResetState() {
    m_header = AviHeaderValues();
    m_index.clear();
    m_width = m_height = 0;
    m_started = false;
    m_frameInterval = m_lastVideoTime = m_payloadBytes = 0;
    m_lastFrameNumber = 0;
    m_run = KeyFrameRun();
    m_audioFormatDecided = false;
    m_audioCodec = 0;
}

int CH264ToAvi::WriteHeader(const uint8_t* /*data*/, int /*length*/) { return 0; }

// Returns the payload bytes written, 0 for a frame that is skipped, and -1 for a failure, an
// unreadable frame, no open file or a full one.
int CH264ToAvi::WriteFrame(const uint8_t* frame, int length) {
    // The limit is tested against the payload stored so far, so the frame that crosses it is still
    // written and the next one is refused.
    if (!m_file || m_payloadBytes > kMaxPayloadBytes) return -1;
    if (frame == nullptr) return 0;
    RecordFrame parsed{};
    if (!ReadRecordFrame(frame, length, &parsed)) return -1;
    const ZFrameHeader& header = parsed.header;

    const bool video = header.frameType >= 1 && header.frameType <= 3;
    const bool audio = header.frameType == kZFrameTypeAudio;
    if (video && (header.codec != kZFrameCodecH264 || parsed.size < 5)) return 0;
    if (audio && header.codec != kZFrameCodecPcma && header.codec != kZFrameCodecPcmu) return 0;
    if (!video && !audio) return 0;
    const bool key = header.frameType == kZFrameTypeVideoKey;
    if (!m_started) {
        // Decoding can only begin at a key frame, so everything before the first one is dropped,
        // sound included. The picture size is fixed here as well; later key frames do not change
        // it.
        if (!key) return 0;
        m_width = header.width;
        m_height = header.height;
        m_started = true;
    }
    if (audio) {
        // The first audio frame decides the law the stream is declared with.
        if (!m_audioFormatDecided) {
            m_audioFormatDecided = true;
            m_audioCodec = header.codec;
            m_header.audioFormatTag = FormatTagOf(header.codec);
        }
        // The header declares a single sound format, so after a first A-law frame any µ-law frames
        // are skipped, and the other way round.
        if (header.codec != m_audioCodec) return 0;
    }

    // The digits are the stream number and must match the order of the stream lists in the header:
    // video is 00, sound 01.
    if (!WriteChunk(audio ? "01wb" : "00dc", parsed.payload, parsed.size, key)) return -1;
    m_payloadBytes += parsed.size;
    if (video) {
        MeasureInterval(header.frameNumber, key, parsed.Time());
        ++m_header.videoChunks;
    } else {
        ++m_header.audioChunks;
    }
    return int(parsed.size);
}

bool CH264ToAvi::WriteChunk(const char* chunkId, const uint8_t* payload, uint32_t size, bool key) {
    std::FILE* file = m_file.get();
    // Taken before anything is written, because the index entry has to point at the chunk's id.
    off_t position = ftello(file);
    if (position < 0) return false;
    uint8_t head[8];
    std::memcpy(head, chunkId, 4);
    PutU32(head + 4, size);
    static const uint8_t pad = 0;
    // Chunks start at even positions. The pad byte is not part of the stored size: a 5-byte
    // payload is recorded as 5 but takes 14 bytes in the file with its 8-byte head.
    if (std::fwrite(head, 1, 8, file) != 8 || std::fwrite(payload, 1, size, file) != size ||
        (size % 2 == 1 && std::fwrite(&pad, 1, 1, file) != 1))
        return false;

    if (m_index.size() == m_index.capacity()) m_index.reserve(m_index.size() + kIndexGrowth);
    IndexEntry entry{};
    std::memcpy(entry.chunkId, chunkId, 4);
    entry.flags = key ? kKeyFrameFlag : 0;
    entry.offset = uint32_t(position);
    entry.size = size;
    m_index.push_back(entry);
    ++m_header.totalChunks;
    return true;
}

void CH264ToAvi::MeasureInterval(uint32_t frameNumber, bool key, uint64_t time) {
    // From two consecutive frames.
    if (m_frameInterval == 0) {
        if (m_lastVideoTime == 0) m_lastVideoTime = time;
        // The first frame has just set the last time to its own, so it yields nothing. Frames 7
        // and 8 at 1000000 and 1040000 give 40000; after a jump in the numbers, the newer frame
        // becomes the base for the next try.
        if (time > m_lastVideoTime && frameNumber == m_lastFrameNumber + 1) m_frameInterval = time - m_lastVideoTime;
        m_lastVideoTime = time;
        m_lastFrameNumber = frameNumber;
    }
    // Over a whole key-frame run, which replaces the first figure.
    if (m_run.Add(frameNumber, key, time)) m_frameInterval = m_run.Interval();
}

int CH264ToAvi::Close() {
    if (!m_file) return 0;
    std::FILE* file = m_file.get();
    m_header.width = m_width;
    m_header.height = m_height;
    m_header.microsecondsPerFrame =
        m_frameInterval != 0 && m_frameInterval <= 0xFFFFFFFF ? uint32_t(m_frameInterval) : 40000;
    off_t indexPosition = ftello(file);
    if (indexPosition > 0) {
        // This fixes the size of the movi list: for an index at 10326 the header stores 10326 -
        // 326 + 4 = 10004, the 10000 bytes of chunks and the four of "movi".
        m_header.indexPosition = uint64_t(indexPosition);
        uint8_t head[8];
        std::memcpy(head, "idx1", 4);
        PutU32(head + 4, uint32_t(m_index.size() * sizeof(IndexEntry)));
        std::fwrite(head, 1, 8, file);
        if (!m_index.empty()) std::fwrite(m_index.data(), sizeof(IndexEntry), m_index.size(), file);
        off_t end = ftello(file);
        m_header.fileSize = end > 0 ? uint64_t(end) : 0;
        std::vector<uint8_t> header = AviHeaderBytes(m_header);
        if (fseeko(file, 0, SEEK_SET) == 0) std::fwrite(header.data(), 1, header.size(), file);
    }
    m_file.reset();
    m_index.clear();
    m_index.shrink_to_fit();
    return 0;
}
