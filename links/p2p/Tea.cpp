/*
 * Enciphers and deciphers a buffer in place, block by block. ForEachBlock loads the key and each
 * block's two words, runs the given rounds on them and stores them back; the two directions differ
 * only in the rounds they pass.
 */
#include "p2p/Tea.h"

#include "p2p/ByteOrder.h"

namespace p2p {

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

// Runs `rounds` over each whole 8-byte block of `data` as two little-endian
// words with the key's four words; a short tail stays as it is.
template <typename Rounds>
void ForEachBlock(uint8_t* data, size_t length, const uint8_t key[16], Rounds rounds) {
    uint32_t k[4];
    for (int i = 0; i < 4; ++i) k[i] = GetLe32(key + 4 * i);
    // For 20 bytes this runs at 0 and 8 and leaves bytes 16 to 19 alone.
    for (size_t at = 0; at + 8 <= length; at += 8) {
        uint32_t v0 = GetLe32(data + at);
        uint32_t v1 = GetLe32(data + at + 4);
        rounds(v0, v1, k);
        PutLe32(data + at, v0);
        PutLe32(data + at + 4, v1);
    }
}

}  // namespace

void TeaEncipher(uint8_t* data, size_t length, const uint8_t key[16]) {
    ForEachBlock(data, length, key, [](uint32_t& v0, uint32_t& v1, const uint32_t k[4]) {
        uint32_t sum = 0;
        for (int cycle = 0; cycle < 32; ++cycle) {
            sum += kDelta;
            v0 += ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
            v1 += ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
        }
    });
}

void TeaDecipher(uint8_t* data, size_t length, const uint8_t key[16]) {
    ForEachBlock(data, length, key, [](uint32_t& v0, uint32_t& v1, const uint32_t k[4]) {
        // Starts from the sum enciphering ended with (modulo 2^32) and undoes each cycle
        // backwards: v1 first, because it was computed from the new v0.
        uint32_t sum = kDelta * 32;
        for (int cycle = 0; cycle < 32; ++cycle) {
            v1 -= ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
            v0 -= ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
            sum -= kDelta;
        }
    });
}

}  // namespace p2p
