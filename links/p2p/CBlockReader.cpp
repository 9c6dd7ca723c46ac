/*
 * Runs a two-state parser over each read: with nothing remaining it takes a header, otherwise it
 * takes block data up to the end of the block or of the read. Channel and remaining length stay in
 * members, so a block may continue in the next Feed.
 */
#include "p2p/CBlockReader.h"

#include "p2p/ByteOrder.h"

namespace p2p {

bool CBlockReader::Feed(const uint8_t* read, size_t length, std::vector<BlockPiece>& pieces) {
    size_t offset = 0;
    while (!m_failed && offset < length) {
        if (m_remaining == 0) {
            if (length - offset < kBlockHeaderBytes) {
                m_failed = true;
                break;
            }
            m_channel = GetLe16(read + offset);
            m_subChannel = GetLe16(read + offset + 2);
            m_remaining = GetLe32(read + offset + 4);
            offset += kBlockHeaderBytes;
            if (m_remaining > kBlockLengthMax) {
                m_failed = true;
                break;
            }
            // A block of length 0 leaves nothing remaining, so the next round reads another header
            // and no piece is made.
            continue;
        }
        // With 100 bytes remaining and 60 left in the read, 60 go out now and 40 stay due.
        size_t take = length - offset < m_remaining ? length - offset : m_remaining;
        BlockPiece piece;
        piece.channel = m_channel;
        piece.subChannel = m_subChannel;
        piece.data.assign(read + offset, read + offset + take);
        pieces.push_back(std::move(piece));
        offset += take;
        m_remaining -= static_cast<uint32_t>(take);
    }
    return !m_failed;
}

void PutBlockHeader(uint8_t* out, uint16_t channel, uint16_t subChannel, uint32_t length) {
    PutLe16(out, channel);
    PutLe16(out + 2, subChannel);
    PutLe32(out + 4, length);
}

}  // namespace p2p
