#include "playsdk/CPictureBuffer.h"

#include "common/CWinMutexLock.h"
#include "platform/DebugOutput.h"

#include <algorithm>

CPictureBuffer::CPictureBuffer(int32_t pictureLength) { Rebuild(pictureLength); }

size_t CPictureBuffer::PlanarBytes(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return 0;
    return size_t(width) * height + 2 * size_t((width + 1) / 2) * ((height + 1) / 2);
}

namespace {

// Bytes of a picture as a slot keeps it: the decoder's planes with their line sizes, or a copy.
size_t SlotBytes(const SmoothPicture& slot) {
    if (!slot.IsHeld()) return CPictureBuffer::PlanarBytes(slot.planeWidth, slot.planeHeight);
    return size_t(slot.heldStrides[0]) * slot.planeHeight +
           2 * size_t(slot.heldStrides[1]) * ((slot.planeHeight + 1) / 2);
}

}  // namespace

void CPictureBuffer::Rebuild(int32_t pictureLength) {
    // Empty slots: each is allocated by the first picture put into it.
    std::vector<SmoothPicture>(kCapacity).swap(m_slots);
    std::vector<std::vector<uint8_t>>().swap(m_spares);
    m_write = m_read = m_count = 0;
    m_waitingBytes = 0;
    m_pictureLength = pictureLength;
}

size_t CPictureBuffer::SpareBytes() const {
    size_t bytes = 0;
    for (const std::vector<uint8_t>& spare : m_spares) bytes += spare.capacity();
    return bytes;
}

void CPictureBuffer::Recycle(SmoothPicture& slot) {
    slot.keeper.reset();
    if (slot.bytes.capacity() == 0) return;
    // One spare is enough for the next copy; more only while they fit in the ring's bytes.
    if (m_spares.size() < 2 && m_waitingBytes + SpareBytes() + slot.bytes.capacity() <= kBudgetBytes)
        m_spares.push_back(std::move(slot.bytes));
    std::vector<uint8_t>().swap(slot.bytes);
}

int32_t CPictureBuffer::Put(const DecodedPicture& picture, int32_t keepWidth, int32_t keepHeight) {
    CWinMutexLock lock(m_mutex);
    const int32_t total = static_cast<int32_t>(PlanarBytes(picture.width, picture.height));
    if (total != m_pictureLength) Rebuild(total);
    if (m_write >= kCapacity) m_write = 0;
    // Never larger than the picture; even, so chroma samples cover whole pixel pairs.
    int32_t planeWidth = keepWidth > 0 && keepWidth < picture.width ? (keepWidth + 1) & ~1 : picture.width;
    int32_t planeHeight = keepHeight > 0 && keepHeight < picture.height ? (keepHeight + 1) & ~1 : picture.height;
    planeWidth = std::min(planeWidth, picture.width);
    planeHeight = std::min(planeHeight, picture.height);
    const bool whole = planeWidth == picture.width && planeHeight == picture.height;
    const bool hold = whole && picture.keeper && picture.strides[1] == picture.strides[2];
    m_keptBytes =
        hold ? size_t(picture.strides[0]) * planeHeight + 2 * size_t(picture.strides[1]) * ((planeHeight + 1) / 2)
             : PlanarBytes(planeWidth, planeHeight);
    if (m_count >= kCapacity || m_waitingBytes + m_keptBytes > kBudgetBytes) {
        for (SmoothPicture& waiting : m_slots) Recycle(waiting);
        m_write = m_read = m_count = 0;
        m_waitingBytes = 0;
        DebugOutput("frame overflow, so throw ex...............\n");
    }
    SmoothPicture& slot = m_slots[static_cast<size_t>(m_write)];
    slot.counter = picture.counter;
    slot.width = picture.width;
    slot.height = picture.height;
    slot.timeLow = picture.timeLow;
    slot.timeHigh = picture.timeHigh;
    slot.length = total;
    slot.planeWidth = planeWidth;
    slot.planeHeight = planeHeight;
    if (hold)
        HoldInSlot(slot, picture);
    else
        CopyIntoSlot(slot, picture);
    m_waitingBytes += SlotBytes(slot);
    ++m_write;
    ++m_count;
    return 1;
}

void CPictureBuffer::HoldInSlot(SmoothPicture& slot, const DecodedPicture& picture) {
    // Kept whole: the decoder's picture itself, no copy.
    std::vector<uint8_t>().swap(slot.bytes);
    slot.keeper = picture.keeper;
    for (int i = 0; i < 3; ++i) {
        slot.held[i] = picture.planes[i];
        slot.heldStrides[i] = picture.strides[i];
    }
}

void CPictureBuffer::CopyIntoSlot(SmoothPicture& slot, const DecodedPicture& picture) {
    slot.keeper.reset();
    const size_t needed = PlanarBytes(slot.planeWidth, slot.planeHeight);
    // A buffer handed back by the display thread may hold another size; one
    // far too large (the picture was kept whole for a while) is given back.
    if (slot.bytes.capacity() > 2 * needed) std::vector<uint8_t>().swap(slot.bytes);
    if (slot.bytes.capacity() == 0 && !m_spares.empty()) {
        slot.bytes.swap(m_spares.back());
        m_spares.pop_back();
        if (slot.bytes.capacity() > 2 * needed) std::vector<uint8_t>().swap(slot.bytes);
    }
    slot.bytes.resize(needed);
    uint8_t* y = slot.bytes.data();
    uint8_t* u = const_cast<uint8_t*>(slot.U());
    uint8_t* v = const_cast<uint8_t*>(slot.V());
    const int luma = slot.LumaStride(), chroma = slot.ChromaStride();
    uint8_t* const out[3] = {y, u, v};
    const int outStrides[3] = {luma, chroma, chroma};
    m_scaler.Scale(picture.planes, picture.strides, picture.width, picture.height, out, outStrides, slot.planeWidth,
                   slot.planeHeight);
}

bool CPictureBuffer::Take(SmoothPicture& out, int* waiting, int* room) {
    CWinMutexLock lock(m_mutex);
    if (m_read >= kCapacity) m_read = 0;
    if (m_count < 1) return false;
    *waiting = m_count;
    if (room)
        *room =
            static_cast<int>(std::clamp<size_t>(kBudgetBytes / std::max<size_t>(m_keptBytes, 1), 1, size_t(kCapacity)));
    SmoothPicture& slot = m_slots[static_cast<size_t>(m_read)];
    std::swap(out, slot);
    m_waitingBytes -= std::min(m_waitingBytes, SlotBytes(out));
    // The slot got the caller's last picture back: a held one is let go now, not when the slot is
    // refilled, and its buffer becomes a spare for the next copy.
    Recycle(slot);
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
    size_t bytes = SpareBytes();
    for (const SmoothPicture& slot : m_slots) {
        bytes += slot.bytes.capacity() + 24;
        // A held picture is the decoder's memory, kept alive by the slot.
        if (slot.IsHeld())
            bytes += size_t(slot.heldStrides[0]) * slot.planeHeight +
                     2 * size_t(slot.heldStrides[1]) * ((slot.planeHeight + 1) / 2);
    }
    return bytes;
}
