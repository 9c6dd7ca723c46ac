/*
 * Splits numbers into bytes and joins them again by shifts, so results do not depend on the host's
 * byte order or on alignment; the 32-bit forms are built from two 16-bit ones.
 */
#pragma once
// Reading and writing fixed-width numbers at byte offsets: the stream
// transport's datagrams are big-endian, the server protocol's little-endian.
#include <cstddef>
#include <cstdint>

namespace p2p {

inline void PutBe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void PutBe32(uint8_t* p, uint32_t v) {
    PutBe16(p, static_cast<uint16_t>(v >> 16));
    PutBe16(p + 2, static_cast<uint16_t>(v));
}
inline uint16_t GetBe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// The high half is widened before the shift: as a plain int, 0x8000 << 16 would overflow.
inline uint32_t GetBe32(const uint8_t* p) { return static_cast<uint32_t>(GetBe16(p)) << 16 | GetBe16(p + 2); }

inline void PutLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
    PutLe16(p, static_cast<uint16_t>(v));
    PutLe16(p + 2, static_cast<uint16_t>(v >> 16));
}
inline uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t GetLe32(const uint8_t* p) { return GetLe16(p) | static_cast<uint32_t>(GetLe16(p + 2)) << 16; }

}  // namespace p2p
