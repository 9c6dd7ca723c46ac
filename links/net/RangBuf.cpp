/*
 * A byte ring whose read and write indexes sit in the first 8 bytes of its block, ahead of the
 * data. Init must succeed before bytes can move; until then, and after Free, reads and writes
 * return 0. Write advances only the write index and Read only the read index, each under the
 * ring's mutex, and equal indexes mean empty.
 */
#include "net/RangBuf.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kIndexBytes = 8;  // read index, then write index
constexpr int kReadIndex = 0;
constexpr int kWriteIndex = 1;
}  // namespace

CRangBuf::CRangBuf() = default;

CRangBuf::~CRangBuf() { Free(); }

int CRangBuf::Init(void* memory, int size) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Runs under the lock already held, which the recursive mutex allows. It also comes before the
    // size check, so a failed Init leaves the ring without a block.
    Free();
    // With caller memory, 9 bytes are 8 for the indexes and 1 for data.
    if (size < 9) return -1;
    if (memory == nullptr) {
        // The trailing () zeroes the block, so both indexes start at 0 and the ring is empty.
        m_block = new uint8_t[static_cast<size_t>(size) + kIndexBytes]();
        m_blockSize = size + kIndexBytes;
        m_ownsBlock = true;
        m_dataSize = size;
    } else {
        m_block = static_cast<uint8_t*>(memory);
        m_blockSize = size;
        m_ownsBlock = false;
        m_dataSize = size - kIndexBytes;
        // Indexes left by another user are only trusted inside the data area;
        // anything else would let a write land outside the block.
        const int32_t r = LoadIndex(kReadIndex);
        const int32_t w = LoadIndex(kWriteIndex);
        if (r < 0 || r >= m_dataSize || w < 0 || w >= m_dataSize) {
            StoreIndex(kReadIndex, 0);
            StoreIndex(kWriteIndex, 0);
        }
    }
    m_data = m_block + kIndexBytes;
    return 0;
}

void CRangBuf::Free() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Caller memory is only let go of; its indexes and data stay as they are.
    if (m_ownsBlock) delete[] m_block;
    m_block = nullptr;
    m_blockSize = 0;
    m_ownsBlock = false;
    m_data = nullptr;
    m_dataSize = 0;
}

// The indexes live in the block, which may be caller memory of any alignment.
int32_t CRangBuf::LoadIndex(int which) const {
    int32_t value = 0;
    std::memcpy(&value, m_block + which * 4, sizeof value);
    return value;
}

void CRangBuf::StoreIndex(int which, int32_t value) { std::memcpy(m_block + which * 4, &value, sizeof value); }

int CRangBuf::DataSizeLocked() const {
    if (m_block == nullptr) return 0;
    const int r = LoadIndex(kReadIndex);
    const int w = LoadIndex(kWriteIndex);
    // When the write index has wrapped, the data size is added back: with 16 data bytes, r = 12
    // and w = 4 give 4 + 16 - 12 = 8.
    return w >= r ? w - r : w + m_dataSize - r;
}

int CRangBuf::GetDataSize() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return DataSizeLocked();
}

int CRangBuf::GetFreeSpace() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_block == nullptr) return 0;
    return m_dataSize - 1 - DataSizeLocked();
}

int CRangBuf::Write(const void* source, int length) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_block == nullptr || source == nullptr || length <= 0) return 0;
    const auto* from = static_cast<const uint8_t*>(source);
    int w = LoadIndex(kWriteIndex);
    // Stopping one byte short keeps a full ring from ending with w equal to r, which would read as
    // empty.
    const int count = std::min(length, m_dataSize - 1 - DataSizeLocked());
    if (count <= 0) return 0;
    // The copy splits at the end of the data area: with 16 data bytes, w = 12 and count = 8, 4
    // bytes go to the end and 4 to the start, and w becomes 20 - 16 = 4.
    const int first = std::min(count, m_dataSize - w);
    std::memcpy(m_data + w, from, static_cast<size_t>(first));
    std::memcpy(m_data, from + first, static_cast<size_t>(count - first));
    w += count;
    if (w >= m_dataSize) w -= m_dataSize;
    StoreIndex(kWriteIndex, w);
    return count;
}

int CRangBuf::ReadLocked(void* destination, int length) {
    if (m_block == nullptr || destination == nullptr || length <= 0) return 0;
    auto* to = static_cast<uint8_t*>(destination);
    int r = LoadIndex(kReadIndex);
    const int count = std::min(length, DataSizeLocked());
    if (count <= 0) return 0;
    const int first = std::min(count, m_dataSize - r);
    std::memcpy(to, m_data + r, static_cast<size_t>(first));
    std::memcpy(to + first, m_data, static_cast<size_t>(count - first));
    r += count;
    if (r >= m_dataSize) r -= m_dataSize;
    StoreIndex(kReadIndex, r);
    return count;
}

int CRangBuf::Read(void* destination, int length) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return ReadLocked(destination, length);
}

int CRangBuf::FillFrom(CRangBuf& other) {
    // Refilling a ring from itself would overwrite its own data, so it is left alone.
    if (&other == this) return GetDataSize();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_block == nullptr) return 0;
    // At most m_dataSize - 1 bytes arrive, so count is a valid write index and needs no wrap.
    const int count = other.Read(m_data, m_dataSize - 1);
    StoreIndex(kReadIndex, 0);
    StoreIndex(kWriteIndex, count);
    return count;
}
