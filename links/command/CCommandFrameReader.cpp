#include "command/CCommandFrameReader.h"

#include <cstring>

namespace {
constexpr size_t kInitialBodyBuffer = 1024;
// A body buffer larger than this goes after its frame (the usual messages are
// far smaller), so one large message does not keep its megabytes for the session.
constexpr size_t kKeptBodyBuffer = 256 * 1024;
}  // namespace

CCommandFrameReader::CCommandFrameReader() : m_body(kInitialBodyBuffer + 1, 0) {}

uint8_t* CCommandFrameReader::Space() {
    if (m_phase == kHeader) return m_headerBytes + m_headerReceived;
    if (m_phase == kBody) return reinterpret_cast<uint8_t*>(m_body.data()) + m_bodyReceived;
    return nullptr;
}

int CCommandFrameReader::SpaceSize() const {
    if (m_phase == kHeader) return kCommandFrameHeaderSize - m_headerReceived;
    if (m_phase == kBody) return static_cast<int>(m_header.length - m_bodyReceived);
    return 0;
}

CCommandFrameReader::Status CCommandFrameReader::Commit(int count) {
    if (m_phase == kFailed) return kBadMagic;
    if (count <= 0) return kNeedMore;
    if (count > SpaceSize()) count = SpaceSize();
    m_streamOffset += static_cast<uint64_t>(count);
    if (m_phase == kHeader) {
        m_headerReceived += count;
        if (m_headerReceived < kCommandFrameHeaderSize) return kNeedMore;
        m_header = DecodeCommandFrameHeader(m_headerBytes);
        if (m_header.magic != kCommandFrameMagic) {
            m_phase = kFailed;
            return kBadMagic;
        }
        if (m_header.length < 1 || m_header.length > kCommandFrameMaxBody) {
            m_phase = kFailed;
            return kBadLength;
        }
        // One byte more than the body, so the body is always followed by a zero.
        if (m_body.size() < static_cast<size_t>(m_header.length) + 1) m_body.assign(m_header.length + 1, 0);
        m_bodyReceived = 0;
        m_phase = kBody;
        return kNeedMore;
    }
    m_bodyReceived += static_cast<uint32_t>(count);
    return m_bodyReceived < m_header.length ? kNeedMore : kFrameReady;
}

void CCommandFrameReader::NextFrame() {
    if (m_phase == kFailed) return;
    if (m_body.size() > kKeptBodyBuffer) {
        std::vector<char>(kInitialBodyBuffer + 1, 0).swap(m_body);
    } else if (m_phase == kBody) {
        std::memset(m_body.data(), 0, m_bodyReceived);
    }
    m_phase = kHeader;
    m_headerReceived = 0;
    m_bodyReceived = 0;
    m_frameOffset = m_streamOffset;
}
