/*
 * Turns each vendor frame given to Convert into zero or more plain frames and hands them to the
 * output before returning. Begin selects the kind, sizes the buffers and clears the state; Convert
 * checks the outer header and dispatches by kind; after End it does nothing until the next Begin.
 * Kind 4 carries flavour and assembly state from call to call, so its frames must arrive in order;
 * kind 6 remembers the last picture size, and kind 7 treats each frame on its own. There is no
 * locking, so callers must serialise the calls.
 */
#include "device/VendorFrameConverter.h"

#include <algorithm>
#include <cstring>

#include "codec/H264Sps.h"
#include "common/LogWrite.h"
#include "stream/ZFrameHeader.h"

namespace {

constexpr size_t kHeaderSize = sizeof(ZFrameHeader);
constexpr uint32_t kVendorHeaderSize = 16;  // kind 6
constexpr uint32_t kRecordHeaderSize = 76;  // kind 7
constexpr uint32_t kVideoBlockHeader = 16;  // kind 4: tag and three words
constexpr uint32_t kAudioBlockHeader = 20;  // kind 4: tag and four words
constexpr uint32_t kRwkAudioPcma = 102;
constexpr uint32_t kRwkAudioPcmu = 103;

// Built byte by byte, so it works at unaligned addresses and on either byte order. The casts come
// before the shifts because a promoted int would shift into its sign bit.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t Le64(const uint8_t* p) { return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32; }

// Copies instead of casting the pointer, since the frame may be unaligned. The caller must have at
// least kHeaderSize bytes.
ZFrameHeader ReadHeader(const uint8_t* frame) {
    ZFrameHeader header;
    std::memcpy(&header, frame, kHeaderSize);
    return header;
}

void WriteHeader(std::vector<uint8_t>& buffer, const ZFrameHeader& header) {
    std::memcpy(buffer.data(), &header, kHeaderSize);
}

// Four bytes without a terminator: compare them with memcmp, not with string functions.
const char kTagMsv2[4] = {'M', 'S', 'V', '2'};
const char kTagHbms[4] = {'H', 'B', 'M', 'S'};
const char kTagAudio[4] = {'H', 'X', 'A', 'F'};

}  // namespace

// Must run before Convert for each session. Resetting the flavour matters for kind 4, whose next
// stream may use the other tag.
void VendorFrameConverter::Begin(int kind) {
    m_kind = kind;
    m_videoFill = m_videoLength = m_audioFill = m_audioLength = 0;
    m_flavour = 0;
    m_frameCounter = 0;
    m_width = m_height = 0;
    m_dropped = 0;
    if (!Converts(kind)) return;
    // One allocation per session, reused for every frame.
    if (m_video.size() < kHeaderSize + kVideoLimit) m_video.assign(kHeaderSize + kVideoLimit, 0);
    if (kind == 4 && m_audio.size() < kHeaderSize + kAudioLimit) m_audio.assign(kHeaderSize + kAudioLimit, 0);
}

void VendorFrameConverter::End() {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // The empty m_video is also what makes Convert return at once.
    std::vector<uint8_t>().swap(m_video);
    std::vector<uint8_t>().swap(m_audio);
    m_videoFill = m_videoLength = m_audioFill = m_audioLength = 0;
    m_flavour = 0;
}

void VendorFrameConverter::Drop(const char* why) {
    // The first drop and then every hundredth, so a broken stream cannot flood the log.
    if (m_dropped++ % 100 == 0)
        LogWrite("vendor stream kind %d: frame dropped (%s), %u so far\n", m_kind, why, m_dropped);
}

void VendorFrameConverter::Convert(const uint8_t* frame, size_t length, Output output, void* user) {
    if (!Converts(m_kind) || m_video.empty()) return;
    if (!frame || length < kHeaderSize) return Drop("shorter than its header");
    ZFrameHeader header = ReadHeader(frame);
    // Tested before the payload length, so an end-of-stream frame passes whatever its length field
    // says.
    if (header.frameType == kZFrameTypeEndOfStream) {
        output(frame, static_cast<int>(std::min<size_t>(length, INT32_MAX)), user);
        return;
    }
    // The subtraction cannot wrap, because length is at least kHeaderSize here. Bytes after the
    // stated payload are ignored.
    if (header.payloadLength > length - kHeaderSize) return Drop("payload beyond the frame");
    const uint8_t* payload = frame + kHeaderSize;
    switch (m_kind) {
    case 4:
        return ConvertBlocks(frame, payload, header.payloadLength, output, user);
    case 6:
        return ConvertVendorHeader(frame, payload, header.payloadLength, output, user);
    default:
        return ConvertRecord(frame, payload, header.payloadLength, output, user);
    }
}

// Walks the payload block by block. m_videoFill and m_videoLength let a video block continue in
// later calls: a block of 3000 bytes arriving as 1400, 1400 and 200 is output during the third
// call.
void VendorFrameConverter::ConvertBlocks(const uint8_t* in, const uint8_t* payload, uint32_t length, Output output,
                                         void* user) {
    if (m_flavour == 0) {
        if (length >= 4 && std::memcmp(payload, kTagMsv2, 4) == 0)
            m_flavour = 1;
        else if (length >= 4 && std::memcmp(payload, kTagHbms, 4) == 0)
            m_flavour = 2;
        else
            return;  // the flavour is decided by the first frame that starts with a tag
    }
    const char* tag = m_flavour == 1 ? kTagMsv2 : kTagHbms;
    const ZFrameHeader incoming = ReadHeader(in);
    uint32_t offset = 0;
    while (offset < length) {
        const uint8_t* at = payload + offset;
        const uint32_t left = length - offset;
        // A tag at the current position starts a new block even when a video frame is incomplete;
        // the unfinished one is then discarded without output.
        if (left >= 4 && std::memcmp(at, tag, 4) == 0) {
            if (left < kVideoBlockHeader) {
                // Clearing the fill abandons the frame in progress, so that loose bytes of the
                // next call are not appended to it.
                m_videoFill = 0;
                return Drop("block header cut short");
            }
            const uint32_t w1 = Le32(at + 4), w2 = Le32(at + 8), w3 = Le32(at + 12);
            const bool video = (w1 & (1u << 28)) != 0;
            // Bits 9 to 27 count units, just below the video flag in bit 28. A unit is four bytes
            // for "MSV2" and one for "HBMS": with 50 units and low bits of 100, the length is 300
            // or 150.
            const uint32_t units = (w1 >> 9) & 0x7FFFF;
            const uint32_t blockLength = (w1 & 0x1FF) + (m_flavour == 2 ? units : 4 * units);
            const uint32_t limit = video ? kVideoLimit : kAudioLimit;
            const uint32_t blockHeader = video ? kVideoBlockHeader : kAudioBlockHeader;
            if (!video && left < kAudioBlockHeader) {
                m_videoFill = 0;
                return Drop("block header cut short");
            }
            // The lower bound keeps the loop moving, as a length of 0 would never advance the
            // offset. The upper bound keeps the copies below inside the buffers.
            if (blockLength < blockHeader || blockLength > limit) {
                m_videoFill = 0;
                return Drop("block length out of range");
            }
            ZFrameHeader out{};
            out.magic = incoming.magic;
            out.seconds = w3;
            out.microseconds = (w2 >> 25) * 1000;
            out.payloadLength = blockLength;
            if (video) {
                // Video frames are numbered here by the converter; audio takes its number from the
                // block's fourth word.
                out.frameNumber = ++m_frameCounter;
                out.codec = kZFrameCodecH264;
                out.frameType = (w2 & 3) == 1 ? kZFrameTypeVideoKey : kZFrameTypeVideo;
                // Width and height are stored in steps of 16 pixels: 120 gives 1920 and 68 gives
                // 1088.
                out.width = static_cast<uint16_t>(((w2 >> 2) & 0x7F) * 16);
                out.height = static_cast<uint16_t>(((w2 >> 9) & 0x7F) * 16);
                WriteHeader(m_video, out);
                m_videoLength = blockLength;
                m_videoFill = 0;
            } else {
                out.frameNumber = Le32(at + 16);
                out.codec = kZFrameCodecPcma;
                out.frameType = kZFrameTypeAudio;
                out.width = static_cast<uint16_t>(((w2 >> 9) & 0x7F) * 1000);  // the sample rate
                WriteHeader(m_audio, out);
                m_audioLength = blockLength;
                m_audioFill = 0;
                // A new audio block ends any video frame in progress: later loose bytes are not its continuation.
                m_videoFill = 0;
                const uint32_t take = std::min(blockLength, left);
                // Copies from the tag onwards: blockLength includes the block header, which
                // therefore stays in the output payload.
                std::memcpy(m_audio.data() + kHeaderSize, at, take);
                m_audioFill = take;
                offset += take;
                if (m_audioFill == m_audioLength) {
                    output(m_audio.data(), static_cast<int>(kHeaderSize + m_audioLength), user);
                    m_audioFill = 0;
                }
                continue;
            }
        } else if (m_videoFill == 0) {
            return;  // loose bytes without a video frame in progress
        }
        // Start or continue the video frame in progress.
        const uint32_t take = std::min(m_videoLength - m_videoFill, left);
        // take ends at the block's end or the payload's, whichever comes first. With 500 bytes
        // missing and 800 left, 500 complete this frame and the loop examines the other 300 as the
        // next block.
        std::memcpy(m_video.data() + kHeaderSize + m_videoFill, at, take);
        m_videoFill += take;
        offset += take;
        if (m_videoFill == m_videoLength) {
            output(m_video.data(), static_cast<int>(kHeaderSize + m_videoLength), user);
            m_videoFill = 0;
        }
    }
}

// Strips the 16-byte vendor header, so one input frame gives one output frame with the bare data.
void VendorFrameConverter::ConvertVendorHeader(const uint8_t* in, const uint8_t* payload, uint32_t length,
                                               Output output, void* user) {
    if (length < kVendorHeaderSize) return Drop("shorter than the vendor header");
    const uint32_t dataLength = length - kVendorHeaderSize;
    if (dataLength > kVideoLimit) return Drop("data beyond the buffer");
    const ZFrameHeader incoming = ReadHeader(in);
    const uint8_t* data = payload + kVendorHeaderSize;
    const uint32_t time = Le32(payload + 8);
    ZFrameHeader out{};
    out.magic = incoming.magic;
    out.frameNumber = incoming.frameNumber;
    // The vendor time counts microseconds: 3500000 becomes 3 seconds and 500000 microseconds.
    out.seconds = time / 1000000;
    // Microseconds, as every other frame carries them.
    out.microseconds = time % 1000000;
    out.payloadLength = dataLength;
    if (std::memcmp(payload, kTagAudio, 4) == 0) {
        out.codec = kZFrameCodecPcma;
        out.frameType = kZFrameTypeAudio;
        out.width = 8000;
    } else {
        out.codec = kZFrameCodecH264;
        out.frameType = kZFrameTypeVideo;
        if (Le32(payload + 12) == 1) {
            out.frameType = kZFrameTypeVideoKey;
            int width = 0, height = 0;
            // The size is looked for in key frames only. The bounds come before the narrowing to
            // 16 bits, and a failed parse keeps the previous size.
            if (ParseH264SpsSize(data, static_cast<int>(dataLength), &width, &height) == 1 && width > 0 && height > 0 &&
                width <= 0xFFFF && height <= 0xFFFF) {
                m_width = static_cast<uint16_t>(width);
                m_height = static_cast<uint16_t>(height);
            }
        }
        // Other frames repeat the last size found, which is 0 by 0 until a key frame supplies one.
        out.width = m_width;
        out.height = m_height;
    }
    WriteHeader(m_video, out);
    std::memcpy(m_video.data() + kHeaderSize, data, dataLength);
    output(m_video.data(), static_cast<int>(kHeaderSize + dataLength), user);
}

void VendorFrameConverter::ConvertRecord(const uint8_t* in, const uint8_t* payload, uint32_t length, Output output,
                                         void* user) {
    if (length < kRecordHeaderSize) return Drop("shorter than the record header");
    if (Le32(payload) != 1) return;  // not a valid record
    const uint32_t dataLength = Le32(payload + 72);
    // The length check above keeps this subtraction from wrapping: a payload of 100 bytes leaves
    // room for at most 24 data bytes. The second test protects m_video.
    if (dataLength > length - kRecordHeaderSize || dataLength > kVideoLimit) return Drop("data beyond the frame");
    const ZFrameHeader incoming = ReadHeader(in);
    const uint64_t timestamp = Le64(payload + 24);
    ZFrameHeader out{};
    out.magic = incoming.magic;
    out.frameNumber = Le32(payload + 16);
    // The record time is in milliseconds: 1700 becomes 1 second and 700000 microseconds.
    out.seconds = static_cast<uint32_t>(timestamp / 1000);
    out.microseconds = static_cast<uint32_t>(timestamp % 1000) * 1000;
    out.payloadLength = dataLength;
    if (Le32(payload + 4) == 1) {
        out.codec = kZFrameCodecH264;
        out.frameType = Le32(payload + 20) == 1 ? kZFrameTypeVideoKey : kZFrameTypeVideo;
        out.width = static_cast<uint16_t>(Le32(payload + 44));
        out.height = static_cast<uint16_t>(Le32(payload + 48));
    } else {
        // Records with another audio codec are skipped silently; they do not count as dropped.
        const uint32_t audioCodec = Le32(payload + 8);
        if (audioCodec == kRwkAudioPcma)
            out.codec = kZFrameCodecPcma;
        else if (audioCodec == kRwkAudioPcmu)
            out.codec = kZFrameCodecPcmu;
        else
            return;
        out.frameType = kZFrameTypeAudio;
        out.width = 8000;
    }
    WriteHeader(m_video, out);
    std::memcpy(m_video.data() + kHeaderSize, payload + kRecordHeaderSize, dataLength);
    output(m_video.data(), static_cast<int>(kHeaderSize + dataLength), user);
}
