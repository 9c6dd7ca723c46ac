#pragma once
// H.264 in Annex B form (NAL units behind 00 00 01 or 00 00 00 01 start codes)
// turned into what a Matroska AVC track stores: every unit behind its 4-byte
// big-endian length, and the AVCDecoderConfigurationRecord (avcC) of the track.
#include <cstddef>
#include <cstdint>
#include <vector>

struct NalUnit {
    size_t offset;  // first byte of the unit (its header byte)
    size_t size;
};

// Splits a whole payload at its start codes. False when the payload does not
// begin with a start code; empty units are left out.
bool SplitAnnexB(const uint8_t* data, size_t size, std::vector<NalUnit>* units);

// Bytes of the units with 4-byte lengths in front of each.
size_t LengthPrefixedSize(const std::vector<NalUnit>& units);

// Writes the units with their lengths into `out` (LengthPrefixedSize bytes).
void WriteLengthPrefixed(const uint8_t* data, const std::vector<NalUnit>& units, uint8_t* out);

// The avcC record from the first sequence parameter set and every picture
// parameter set among the units. Empty when there is no SPS or the record
// would be larger than `limit` bytes.
std::vector<uint8_t> BuildAvcConfig(const uint8_t* data, const std::vector<NalUnit>& units, size_t limit);

inline uint8_t NalType(uint8_t header) { return header & 0x1F; }
constexpr uint8_t kNalSps = 7;
constexpr uint8_t kNalPps = 8;
