#pragma once
// Reads bits most significant first, and Exp-Golomb numbers (ISO/IEC 14496-10, 9.1).
#include <cstddef>
#include <cstdint>

class CBitReader {
public:
    CBitReader(const uint8_t* data, size_t byteCount) : m_data(data), m_bitCount(byteCount * 8) {}

    // Reads n bits (n limited to 32 and to what remains; 0 bits give 0).
    uint32_t ReadBits(int n);
    bool ReadFlag() { return ReadBits(1) != 0; }
    // Unsigned Exp-Golomb; a number longer than 32 bits marks the reader overrun.
    uint32_t ReadUe();
    // Signed Exp-Golomb: the k-th value maps to (k + 1) / 2 for odd k, -(k / 2) for even k.
    int32_t ReadSe();

    size_t BitsLeft() const { return m_bitCount - m_bitPos; }
    // True once a read asked for more bits than there were.
    bool Overrun() const { return m_overrun; }

private:
    const uint8_t* m_data;
    size_t m_bitCount;
    size_t m_bitPos = 0;
    bool m_overrun = false;
};
