#include "playwnd/session/ZStreamHeader.h"

#include <cstring>

namespace {

void PutLe(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void ZStreamHeader::Assign(const void* vendorHeader, int length) {
    if (length < 0 || vendorHeader == nullptr) length = 0;
    m_block.assign(static_cast<size_t>(kZStreamHeaderPrefix + length), 0);
    PutLe(m_block.data() + 6, static_cast<uint32_t>(length), 4);
    if (length > 0) std::memcpy(m_block.data() + kZStreamHeaderPrefix, vendorHeader, static_cast<size_t>(length));
}

void ZStreamHeader::SetPictureSize(uint16_t width, uint16_t height) {
    if (m_block.size() < static_cast<size_t>(kZStreamHeaderPrefix)) return;
    PutLe(m_block.data() + 1, width, 2);
    PutLe(m_block.data() + 3, height, 2);
}
