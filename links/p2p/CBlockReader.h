#pragma once
// Cuts the byte stream of a peer connection into its blocks: an 8-byte header
// {channel, sub-channel, data length}, little-endian, then the data. One read
// of the stream may end inside a block; the rest comes with the next reads.
// A read that starts a block with fewer than 8 bytes, or a length above the
// stream's window, is an error: the connection closes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace p2p {

constexpr size_t kBlockHeaderBytes = 8;
// A block never carries more than the sender's window of 65536 bytes.
constexpr uint32_t kBlockLengthMax = 65536;

struct BlockPiece {
    uint16_t channel = 0;
    uint16_t subChannel = 0;
    std::vector<uint8_t> data;
};

class CBlockReader {
public:
    // Appends the data of `read` to `pieces`, one piece per block touched.
    // False on a malformed header (the reader is then spent).
    bool Feed(const uint8_t* read, size_t length, std::vector<BlockPiece>& pieces);

private:
    uint16_t m_channel = 0;
    uint16_t m_subChannel = 0;
    uint32_t m_remaining = 0;
    bool m_failed = false;
};

// The header of a block of `length` bytes on `channel`.
void PutBlockHeader(uint8_t* out, uint16_t channel, uint16_t subChannel, uint32_t length);

}  // namespace p2p
