#pragma once
// The Tiny Encryption Algorithm (32 cycles, the published delta) over 8-byte
// blocks of two little-endian words, keyed by 16 bytes as four little-endian
// words. The server protocol keys it with the first 16 bytes of the very
// message, so it hides nothing: it is kept only because the wire needs it.
#include <cstddef>
#include <cstdint>

namespace p2p {

// Both work in place on the whole 8-byte blocks of `length` (a rest is left as it is).
void TeaEncipher(uint8_t* data, size_t length, const uint8_t key[16]);
void TeaDecipher(uint8_t* data, size_t length, const uint8_t key[16]);

// `length` rounded up to whole blocks.
inline size_t TeaPaddedLength(size_t length) { return (length + 7) / 8 * 8; }

}  // namespace p2p
