#pragma once
// The stream header block every decoder adapter receives from a stream session
// (little-endian): reserved byte, u16 width, u16 height (both unaligned),
// reserved byte, u32 vendor length n, then the n vendor header bytes exactly as
// the stream object delivered them. Width and height stay 0 when the session
// does not wait for the picture size.
#include <cstdint>
#include <vector>

constexpr int kZStreamHeaderPrefix = 10;

class ZStreamHeader {
public:
    // A block of 10 + length bytes around the vendor header (none when null).
    void Assign(const void* vendorHeader, int length);
    void SetPictureSize(uint16_t width, uint16_t height);
    void Clear() { m_block.clear(); }

    bool Empty() const { return m_block.empty(); }
    const uint8_t* Data() const { return m_block.data(); }
    int32_t Length() const { return static_cast<int32_t>(m_block.size()); }

private:
    std::vector<uint8_t> m_block;
};
