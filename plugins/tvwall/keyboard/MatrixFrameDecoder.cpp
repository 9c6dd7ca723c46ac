/*
 * Turns raw reads into frames and keeps between calls only a tail that may still become one. Feed
 * appends the new bytes, scans for the two start bytes with a length that fits, and passes each
 * whole frame through DecodeFrame to the callback. The callback runs in the middle of the scan
 * over the held bytes, so it must not call Feed or Reset on the same decoder.
 */
#include "plugins/tvwall/keyboard/MatrixFrameDecoder.h"

#include <cstddef>

namespace {
constexpr uint8_t kStart1 = 0xCC;
constexpr uint8_t kStart2 = 0xDD;
constexpr size_t kShortestFrame = 4;
constexpr size_t kJoystickFrame = 6;

// Whether the held bytes from `at` on could still be the start of a frame.
bool CouldStartFrame(const std::vector<uint8_t>& held, size_t at) {
    if (held[at] != kStart1) return false;
    if (at + 1 < held.size() && held[at + 1] != kStart2) return false;
    if (at + 2 < held.size() && held[at + 2] < kShortestFrame) return false;
    return true;
}

MatrixFrame DecodeFrame(const uint8_t* frame, size_t length) {
    MatrixFrame decoded;
    if (length == kJoystickFrame) {
        decoded.code = CMatrixFrameDecoder::kJoystickCode;
        decoded.joystick = true;
        for (int axis = 0; axis < 3; ++axis) decoded.axes[axis] = frame[3 + axis];
        return decoded;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 3; i < length; ++i) {
        // High half first, so the bytes 0xA1 0x01 become "A101", the spelling the code table uses.
        decoded.code.push_back(kDigits[frame[i] >> 4]);
        decoded.code.push_back(kDigits[frame[i] & 0x0F]);
    }
    return decoded;
}
}  // namespace

void CMatrixFrameDecoder::Feed(const uint8_t* bytes, size_t length,
                               const std::function<void(const MatrixFrame&)>& onFrame) {
    if (bytes == nullptr || length == 0) return;
    if (m_held.size() + length > kCapacity) m_held.clear();
    if (length > kCapacity) {
        // An oversized read keeps only its newest kCapacity bytes.
        bytes += length - kCapacity;
        length = kCapacity;
    }
    m_held.insert(m_held.end(), bytes, bytes + length);
    size_t consumed = 0;
    size_t at = 0;
    while (at + 2 < m_held.size()) {
        const size_t frameLength = m_held[at + 2];
        const bool framed = m_held[at] == kStart1 && m_held[at + 1] == kStart2 && frameLength >= kShortestFrame &&
                            at + frameLength <= m_held.size();
        if (!framed) {
            // Step one byte, not the claimed length: in CC DD 40 CC DD 05 A2 00 the first start
            // claims 64 bytes, and the real frame is found at index 3.
            ++at;
            continue;
        }
        onFrame(DecodeFrame(m_held.data() + at, frameLength));
        at += frameLength;
        consumed = at;
    }
    // Noise after the last frame goes too: keep only what could still begin one.
    while (consumed < m_held.size() && !CouldStartFrame(m_held, consumed)) ++consumed;
    m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(consumed));
}
