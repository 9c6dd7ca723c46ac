#pragma once
// Byte ring buffer. The block starts with the read index and the write index
// (int32 each) followed by the data area, so a ring placed in memory shared
// with another user keeps its state. One byte always stays free: a ring of
// D data bytes holds at most D - 1.
#include <cstdint>
#include <mutex>

class CRangBuf {
public:
    CRangBuf();
    virtual ~CRangBuf();
    CRangBuf(const CRangBuf&) = delete;
    CRangBuf& operator=(const CRangBuf&) = delete;

    // memory null: allocates size data bytes of its own. Caller memory of size
    // bytes: uses it as it stands (indexes included). -1 when size is below 9.
    int Init(void* memory, int size);
    void Free();

    int GetDataSize();
    int GetFreeSpace();
    int GetCapacity() const { return m_dataSize; }

    // Both return the bytes moved, which may be fewer than asked.
    int Write(const void* source, int length);
    int Read(void* destination, int length);

    // Drops what this ring holds and refills it from the start with up to
    // D - 1 bytes read from the other ring. Returns the count.
    int FillFrom(CRangBuf& other);

private:
    int32_t LoadIndex(int which) const;
    void StoreIndex(int which, int32_t value);
    int DataSizeLocked() const;
    int ReadLocked(void* destination, int length);

    std::recursive_mutex m_mutex;
    uint8_t* m_block = nullptr;
    int m_blockSize = 0;
    bool m_ownsBlock = false;
    uint8_t* m_data = nullptr;
    int m_dataSize = 0;
};
