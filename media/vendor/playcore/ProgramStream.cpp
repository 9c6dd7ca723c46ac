/*
 * Gathers input in a pending buffer, cuts whole units off its front and passes the payloads of
 * video and audio packets on. Input drives the work: UnitSize measures the next unit, Unit picks
 * the handler by stream id, and Packet strips the header before calling a sink. Sinks run inside
 * Input on pointers into the pending buffer, so they must copy what they keep and must not call
 * Input or Reset on the same object.
 */
#include "vendor/playcore/ProgramStream.h"

namespace {
// Pending bytes kept while no unit can be read: a packet is at most 65541.
constexpr size_t kMaxPending = 1 << 20;
// Neither value can be a real size, as units measure from 4 to 65541 bytes.
constexpr size_t kNeedMore = 0;
constexpr size_t kNotAUnit = size_t(-1);

bool IsStartCode(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 1; }
size_t Be16(const uint8_t* p) { return size_t(p[0]) << 8 | p[1]; }
}  // namespace

ProgramStream::ProgramStream(Sink video, Sink audio) : m_video(std::move(video)), m_audio(std::move(audio)) {}

bool ProgramStream::LooksLikeProgramStream(const uint8_t* data, size_t length) {
    return length >= 4 && IsStartCode(data) && data[3] == 0xBA;
}

void ProgramStream::Reset() {
    // The audio type learned from a stream map is kept.
    m_pending.clear();
    m_pendingOffset = 0;
}

size_t ProgramStream::UnitSize(size_t at) const {
    const uint8_t* p = m_pending.data() + at;
    size_t available = m_pending.size() - at;
    if (available < 4) return kNeedMore;
    if (!IsStartCode(p)) return kNotAUnit;
    uint8_t id = p[3];
    if (id == 0xB9) return 4;
    if (id == 0xBA) {
        if (available < 5) return kNeedMore;
        if ((p[4] >> 4) == 0x2) return 12;  // MPEG-1 pack
        if (available < 14) return kNeedMore;
        // The low three bits of byte 13 count the stuffing bytes: 0xFB there makes a pack header
        // of 14 + 3 = 17 bytes.
        return 14 + (p[13] & 0x07);
    }
    if (id < 0xBB) return kNotAUnit;
    if (available < 6) return kNeedMore;
    // The length field counts what follows it: 07 E4 is 2020, so the unit takes 2026 bytes.
    return 6 + Be16(p + 4);
}

void ProgramStream::Input(const uint8_t* data, size_t length) {
    if (data == nullptr || length == 0) return;
    m_pending.insert(m_pending.end(), data, data + length);
    size_t at = 0;
    while (at < m_pending.size()) {
        size_t size = UnitSize(at);
        if (size == kNotAUnit) {
            ++at;  // not a unit: look for the next start code
            continue;
        }
        // An incomplete unit stays pending, as do fewer than four last bytes, so a start code
        // split between two inputs is still found.
        if (size == kNeedMore || size > m_pending.size() - at) break;
        m_packetOffset = m_pendingOffset + at;
        Unit(m_pending.data() + at, size);
        at += size;
    }
    // Erased once after the loop, which keeps `at` valid and spares moving the rest for each unit.
    // The offset advances by the same amount to stay the input position of the first pending byte.
    m_pending.erase(m_pending.begin(), m_pending.begin() + long(at));
    m_pendingOffset += at;
    if (m_pending.size() > kMaxPending) {
        m_pendingOffset += m_pending.size();
        m_pending.clear();
    }
}

void ProgramStream::Unit(const uint8_t* unit, size_t size) {
    uint8_t id = unit[3];
    if (id == 0xBC) {
        StreamMap(unit, size);
    } else if (id >= 0xE0 && id <= 0xEF) {
        Packet(unit, size, true);
    } else if (id >= 0xC0 && id <= 0xDF) {
        Packet(unit, size, false);
    }
}

void ProgramStream::StreamMap(const uint8_t* unit, size_t size) {
    if (size < 12) return;
    // Skips the descriptors whose length stands at byte 8; the length of the stream list follows
    // them. Each entry is a type, an id and a descriptor length, and the first audio entry wins.
    size_t at = 10 + Be16(unit + 8);
    if (at + 2 > size) return;
    size_t end = at + 2 + Be16(unit + at);
    if (end > size) end = size;
    at += 2;
    while (at + 4 <= end) {
        uint8_t type = unit[at];
        uint8_t id = unit[at + 1];
        if (id >= 0xC0 && id <= 0xDF && m_audioType == 0) m_audioType = type;
        at += 4 + Be16(unit + at + 2);
    }
}

void ProgramStream::Packet(const uint8_t* unit, size_t size, bool video) {
    size_t at = 6;
    if (at < size && (unit[at] & 0xC0) == 0x80) {
        // MPEG-2: flags, then the length of the optional fields.
        if (at + 3 > size) return;
        // With a length byte of 5 the payload starts at 6 + 3 + 5 = 14.
        at += 3 + unit[at + 2];
    } else {
        // MPEG-1: stuffing, buffer size, time stamps.
        while (at < size && unit[at] == 0xFF) ++at;
        if (at < size && (unit[at] & 0xC0) == 0x40) at += 2;
        if (at >= size) return;
        if ((unit[at] & 0xF0) == 0x20)
            at += 5;
        else if ((unit[at] & 0xF0) == 0x30)
            at += 10;
        else if (unit[at] == 0x0F)
            at += 1;
    }
    // A header that claims to reach the unit's end or beyond leaves no payload, so no sink is
    // called.
    if (at >= size) return;
    (video ? m_video : m_audio)(unit + at, size - at);
}
