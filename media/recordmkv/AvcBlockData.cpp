/*
 * Turns an Annex B payload into length-prefixed units and builds the decoder configuration from
 * its parameter sets. SplitAnnexB records offsets into the caller's buffer without copying, so the
 * other functions need that same buffer, unchanged, next to the unit list. LengthPrefixedSize
 * gives the room that WriteLengthPrefixed fills.
 */
#include "recordmkv/AvcBlockData.h"

#include <cstring>

namespace {

// Offset of the "01" of the next 00 00 01 at or after `from`, or `size`.
size_t NextStartCodeEnd(const uint8_t* data, size_t size, size_t from) {
    // Starting at index 2 or later keeps the two look-back reads inside the buffer.
    size_t at = from < 2 ? 2 : from;
    while (at < size) {
        const void* one = std::memchr(data + at, 1, size - at);
        if (one == nullptr) return size;
        at = size_t(static_cast<const uint8_t*>(one) - data);
        if (data[at - 1] == 0 && data[at - 2] == 0) return at;
        ++at;
    }
    return size;
}

void PutBigEndian32(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

}  // namespace

bool SplitAnnexB(const uint8_t* data, size_t size, std::vector<NalUnit>* units) {
    units->clear();
    size_t one = NextStartCodeEnd(data, size, 2);
    // The payload must open with its start code (two or three zeros, then 01).
    if (one >= size || (one != 2 && !(one == 3 && data[0] == 0))) return false;
    while (one < size) {
        // For 00 00 01 67 00 00 00 01 68 the first unit begins at 3 and the next 01 is at 7. The
        // end is 5, then 4 after the extra zero goes, which leaves one byte; the second unit is
        // the byte at 8.
        size_t begin = one + 1;
        // Two zeros must precede the next 01, so it cannot lie before begin + 2.
        size_t nextOne = NextStartCodeEnd(data, size, begin + 2);
        size_t end = size;
        if (nextOne < size) {
            end = nextOne - 2;
            // A four-byte start code owns one more zero.
            if (end > begin && data[end - 1] == 0) --end;
        }
        if (end > begin) units->push_back({begin, end - begin});
        one = nextOne;
    }
    return true;
}

size_t LengthPrefixedSize(const std::vector<NalUnit>& units) {
    size_t total = 0;
    for (const NalUnit& unit : units) total += 4 + unit.size;
    return total;
}

void WriteLengthPrefixed(const uint8_t* data, const std::vector<NalUnit>& units, uint8_t* out) {
    for (const NalUnit& unit : units) {
        PutBigEndian32(out, uint32_t(unit.size));
        std::memcpy(out + 4, data + unit.offset, unit.size);
        out += 4 + unit.size;
    }
}

std::vector<uint8_t> BuildAvcConfig(const uint8_t* data, const std::vector<NalUnit>& units, size_t limit) {
    const NalUnit* sps = nullptr;
    std::vector<const NalUnit*> ppsUnits;
    for (const NalUnit& unit : units) {
        uint8_t type = NalType(data[unit.offset]);
        // The first SPS wins; later ones are ignored, while PPS units are collected in stream
        // order.
        if (type == kNalSps && sps == nullptr) sps = &unit;
        if (type == kNalPps) ppsUnits.push_back(&unit);
    }
    // The SPS must hold profile, compatibility and level; a record carries at most 31 PPS.
    if (sps == nullptr || sps->size < 4 || ppsUnits.size() > 31) return {};
    // Six fixed bytes, a 2-byte SPS length, the SPS and the PPS count. An SPS of 10 and one PPS of
    // 4 bytes give 19 + 6 = 25.
    size_t total = 6 + 2 + sps->size + 1;
    for (const NalUnit* pps : ppsUnits) total += 2 + pps->size;
    if (total > limit) return {};

    std::vector<uint8_t> record;
    record.reserve(total);
    const uint8_t* spsBytes = data + sps->offset;
    // Version 1, then profile, compatibility and level copied from behind the SPS header byte. The
    // low two bits of 0xFF announce 4-byte lengths and must agree with WriteLengthPrefixed; the
    // low bits of 0xE1 count one SPS.
    record.insert(record.end(), {1, spsBytes[1], spsBytes[2], spsBytes[3], 0xFF, 0xE1});
    record.push_back(uint8_t(sps->size >> 8));
    record.push_back(uint8_t(sps->size));
    record.insert(record.end(), spsBytes, spsBytes + sps->size);
    record.push_back(uint8_t(ppsUnits.size()));
    for (const NalUnit* pps : ppsUnits) {
        record.push_back(uint8_t(pps->size >> 8));
        record.push_back(uint8_t(pps->size));
        record.insert(record.end(), data + pps->offset, data + pps->offset + pps->size);
    }
    return record;
}
