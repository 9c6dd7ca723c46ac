#pragma once
// The smooth display's ring of decoded pictures: 12 slots of one picture size,
// and at most 8 MiB of kept pictures (a whole 1080p picture is 3 MiB).
// Bound and drop rule: a picture put into a full ring (12 waiting, or their
// bytes and its own past 8 MiB) drops every waiting picture (and is then the
// only one); a picture of another size drops them too.
// The producer is the decoder's picture callback, the consumer the display
// thread; a taken picture is swapped out of its slot, so the producer never
// writes into a picture being drawn.
//
// A slot keeps what the display needs: the picture itself, or a copy already
// brought down to the size it is drawn at when that is smaller (a 1080p
// picture shown in a sixteenth of a screen needs a sixteenth of its bytes).
// A picture kept whole is held, not copied, when the decoder lets its planes
// be kept (a keeper). Slots are allocated at their first copied picture and
// follow the kept size; a taken picture's buffer waits for the next copy as a
// spare while the ring is within its bytes, so buffers are as many as
// pictures wait, not as many as there are slots.
#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "common/WinMutex.h"
#include "display/PlanarScaler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct SmoothPicture {
    // Slot header: the decoder's picture counter, size, time in ms, picture length.
    uint32_t counter = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t timeLow = 0;
    uint32_t timeHigh = 0;
    int32_t length = 0;
    // The size the planes hold the picture at: width x height or less.
    int32_t planeWidth = 0;
    int32_t planeHeight = 0;
    std::vector<uint8_t> bytes;  // Y, then U, then V at the planes' size
    // Or the decoder's own planes, readable while the keeper lives.
    std::shared_ptr<const void> keeper;
    const uint8_t* held[3] = {};
    int32_t heldStrides[3] = {};

    uint64_t TimeMs() const { return (uint64_t(timeHigh) << 32) | timeLow; }
    bool IsHeld() const { return keeper != nullptr; }
    int32_t LumaStride() const { return IsHeld() ? heldStrides[0] : planeWidth; }
    int32_t ChromaStride() const { return IsHeld() ? heldStrides[1] : (planeWidth + 1) / 2; }
    const uint8_t* Y() const { return IsHeld() ? held[0] : bytes.data(); }
    const uint8_t* U() const { return IsHeld() ? held[1] : bytes.data() + size_t(planeWidth) * planeHeight; }
    const uint8_t* V() const { return IsHeld() ? held[2] : U() + size_t(ChromaStride()) * ((planeHeight + 1) / 2); }
};

// A decoded 4:2:0 picture as the decoder hands it over: planes with line sizes.
struct DecodedPicture {
    const uint8_t* planes[3];
    int32_t strides[3];
    int32_t width;
    int32_t height;
    uint32_t counter;
    uint32_t timeLow;
    uint32_t timeHigh;
    // Keeps the planes readable after the callback, when the decoder allows it.
    std::shared_ptr<const void> keeper = nullptr;
};

class CPictureBuffer : public TavUnknownImpl<ITavUnknown> {
public:
    static constexpr int kCapacity = 12;
    static constexpr size_t kBudgetBytes = size_t(8) << 20;

    explicit CPictureBuffer(int32_t pictureLength);

    // Copies the picture in, brought down to at most keepWidth x keepHeight
    // (0: its own size); always 1.
    int32_t Put(const DecodedPicture& picture, int32_t keepWidth = 0, int32_t keepHeight = 0);
    // Takes the oldest picture (its buffer swapped with `out`'s); `waiting` gets
    // the count before the take, `room` (when given) how many pictures of the
    // kept size the ring holds. False when the ring is empty.
    bool Take(SmoothPicture& out, int* waiting, int* room = nullptr);

    int32_t PictureLength();
    int Waiting();
    // Bytes held by the slots.
    size_t MemoryBytes();

    // Bytes of a 4:2:0 picture of that size.
    static size_t PlanarBytes(int32_t width, int32_t height);

private:
    void Rebuild(int32_t pictureLength);
    // The slot's planes: the decoder's own (held) or a copy at the slot's plane size.
    void HoldInSlot(SmoothPicture& slot, const DecodedPicture& picture);
    void CopyIntoSlot(SmoothPicture& slot, const DecodedPicture& picture);
    // Lets go of what a slot no longer shows: a held picture, a buffer kept as a spare or freed.
    void Recycle(SmoothPicture& slot);
    size_t SpareBytes() const;

    CWinMutex m_mutex;
    CPlanarScaler m_scaler;  // the producer's (under the mutex)
    std::vector<SmoothPicture> m_slots;
    int m_write = 0;
    int m_read = 0;
    int m_count = 0;
    int32_t m_pictureLength = 0;
    size_t m_waitingBytes = 0;  // of the waiting pictures, held or copied
    size_t m_keptBytes = 0;     // of the last picture put
    std::vector<std::vector<uint8_t>> m_spares;
};
