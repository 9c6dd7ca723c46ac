/*
 * A ring of kCapacity picture slots between a thread that puts pictures in and one that takes them
 * out. Put copies three planes into the slot at m_write, Take swaps out the slot at m_read, and
 * m_count says how many wait. Each public operation after construction holds m_mutex for its whole
 * length.
 */
#include "playsdk/CPictureBuffer.h"

#include "platform/DebugOutput.h"

#include <cstring>

CPictureBuffer::CPictureBuffer(int32_t pictureLength) { Rebuild(pictureLength); }

// Takes no lock itself: the constructor runs before the object is shared, and Put already holds
// the mutex.
void CPictureBuffer::Rebuild(int32_t pictureLength) {
    m_slots.assign(kCapacity, SmoothPicture{});
    for (SmoothPicture& slot : m_slots)
        slot.bytes.assign(static_cast<size_t>(pictureLength > 0 ? pictureLength : 0), 0);
    m_write = m_read = m_count = 0;
    m_pictureLength = pictureLength;
}

int32_t CPictureBuffer::Put(const int32_t sizes[3], uint32_t counter, int32_t width, int32_t height, uint32_t timeLow,
                            uint32_t timeHigh, const uint8_t* const planes[3]) {
    CWinMutexLock lock(m_mutex);
    const int32_t total = sizes[0] + sizes[1] + sizes[2];
    // A new total size drops the pictures still waiting. A 1920 x 1080 4:2:0 picture has 2073600 +
    // 518400 + 518400 = 3110400 bytes.
    if (total != m_pictureLength) Rebuild(total);
    if (m_write >= kCapacity) m_write = 0;
    // A full ring is emptied, not overwritten one by one: the waiting pictures are lost and the
    // new one goes into slot 0.
    if (m_count >= kCapacity) {
        m_write = m_read = m_count = 0;
        DebugOutput("frame overflow, so throw ex...............\n");
    }
    SmoothPicture& slot = m_slots[static_cast<size_t>(m_write)];
    slot.counter = counter;
    slot.width = width;
    slot.height = height;
    slot.timeLow = timeLow;
    slot.timeHigh = timeHigh;
    slot.length = total;
    // A buffer handed back by the display thread may still have the old size.
    slot.bytes.resize(static_cast<size_t>(total));
    uint8_t* at = slot.bytes.data();
    for (int i = 0; i < 3; ++i) {
        std::memcpy(at, planes[i], static_cast<size_t>(sizes[i]));
        at += sizes[i];
    }
    ++m_write;
    ++m_count;
    return 1;
}

bool CPictureBuffer::Take(SmoothPicture& out, int* waiting) {
    CWinMutexLock lock(m_mutex);
    if (m_read >= kCapacity) m_read = 0;
    // When nothing waits, neither out nor *waiting is written.
    if (m_count < 1) return false;
    *waiting = m_count;
    // The swap avoids copying the pixels under the lock; the caller's old buffer goes into the
    // ring to be filled again.
    std::swap(out, m_slots[static_cast<size_t>(m_read)]);
    ++m_read;
    --m_count;
    return true;
}

int32_t CPictureBuffer::PictureLength() {
    CWinMutexLock lock(m_mutex);
    return m_pictureLength;
}

int CPictureBuffer::Waiting() {
    CWinMutexLock lock(m_mutex);
    return m_count;
}

size_t CPictureBuffer::MemoryBytes() {
    CWinMutexLock lock(m_mutex);
    size_t bytes = 0;
    // Capacity rather than size, since a slot can hold a larger block than its present picture
    // uses.
    for (const SmoothPicture& slot : m_slots) bytes += slot.bytes.capacity() + 24;
    return bytes;
}
