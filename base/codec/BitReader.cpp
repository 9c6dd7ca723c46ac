/*
 * Reads bits one at a time through a single advancing position; the Exp-Golomb readers build on
 * ReadBits, and a failed read sets a lasting flag instead of stopping the caller.
 */
#include "codec/BitReader.h"

uint32_t CBitReader::ReadBits(int n) {
    if (n <= 0) return 0;
    if (n > 32) n = 32;
    if (static_cast<size_t>(n) > BitsLeft()) {
        m_overrun = true;
        n = static_cast<int>(BitsLeft());
    }
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        uint8_t byte = m_data[m_bitPos >> 3];
        // Position 10 is in byte 1, shifted right by 5.
        value = (value << 1) | ((byte >> (7 - (m_bitPos & 7))) & 1u);
        ++m_bitPos;
    }
    return value;
}

uint32_t CBitReader::ReadUe() {
    int zeros = 0;
    while (true) {
        if (BitsLeft() == 0) {
            m_overrun = true;
            return 0;
        }
        if (ReadBits(1) != 0) break;
        if (++zeros > 31) {
            m_overrun = true;
            return 0;
        }
    }
    // At most 2^32 - 2 with 31 leading zeros.
    return static_cast<uint32_t>(((uint64_t{1} << zeros) - 1) + ReadBits(zeros));
}

int32_t CBitReader::ReadSe() {
    // ReadUe gives at most 2^32 - 2, so k + 1 cannot wrap.
    uint32_t k = ReadUe();
    if (k & 1u) return static_cast<int32_t>((k + 1) / 2);
    return -static_cast<int32_t>(k / 2);
}
