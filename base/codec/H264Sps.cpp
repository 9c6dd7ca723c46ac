/*
 * Finds the first sequence parameter set near the start of an Annex B buffer and works out the
 * picture size from it. ParseH264SpsSize walks the start codes, cuts out the set, has Unescape
 * drop the escape bytes and hands the rest to ParseH264SpsBody. The fields are read strictly in
 * bitstream order, even where a value is not used, because the position of each depends on the
 * lengths of those before it.
 */
#include "codec/H264Sps.h"

#include "codec/BitReader.h"

#include <vector>

namespace {

constexpr int kScanLimit = 256;
constexpr int kNalSps = 7;
constexpr int kNalIdrSlice = 5;
// What H.264's largest levels allow (Table A-1, MaxFS of level 6.x), and no side
// beyond 8192: a camera announcing more would cost gigabytes in one cell.
constexpr int64_t kMaxMacroblocks = 139264;
constexpr int64_t kMaxDimension = 8192;

// Length of the start code (00 00 01 or 00 00 00 01) at `i`, or 0.
int StartCodeAt(const uint8_t* data, int end, int i) {
    if (i + 3 <= end && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return 3;
    // Matching the long form at its first zero keeps that zero out of the NAL unit that ends here.
    if (i + 4 <= end && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1) return 4;
    return 0;
}

// The bytes of a NAL unit body without its emulation prevention bytes (00 00 03).
std::vector<uint8_t> Unescape(const uint8_t* data, int length) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(length));
    int zeros = 0;
    for (int i = 0; i < length; ++i) {
        // 00 00 03 01 becomes 00 00 01. The count restarts after a dropped byte, so a second 03
        // directly behind it is kept as data.
        if (zeros >= 2 && data[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = data[i] == 0 ? zeros + 1 : 0;
        out.push_back(data[i]);
    }
    return out;
}

// Profiles whose parameter set carries the chroma format, bit depths and scaling lists. A profile
// wrongly listed or left out would shift every field read after them.
bool HasChromaFormat(uint32_t profile) {
    switch (profile) {
    case 100:
    case 110:
    case 122:
    case 244:
    case 144:
    case 44:
    case 83:
    case 86:
    case 118:
    case 128:
    case 138:
    case 139:
    case 134:
    case 135:
        return true;
    default:
        return false;
    }
}

void SkipScalingList(CBitReader& reader, int size) {
    int last = 8;
    int next = 8;
    for (int j = 0; j < size && !reader.Overrun(); ++j) {
        // Once next is 0 no more deltas are in the stream: the rest of the list repeats the last
        // value.
        if (next != 0) {
            int32_t delta = reader.ReadSe();
            // The sum is 64-bit because delta can be near the limits of int32_t. With last 8, a
            // delta of -300 gives -36, which the next line wraps to 220.
            next = static_cast<int>((last + static_cast<int64_t>(delta) + 256) % 256);
            if (next < 0) next += 256;
        }
        last = next == 0 ? last : next;
    }
}

}  // namespace

// The two result pointers must not be null here; they are written only on success.
bool ParseH264SpsBody(const uint8_t* body, int length, int* width, int* height) {
    if (body == nullptr || length < 3) return false;
    const uint32_t profile = body[0];
    CBitReader reader(body + 3, static_cast<size_t>(length - 3));  // after profile, flags and level
    reader.ReadUe();                                               // seq_parameter_set_id
    // Profiles without the field use 4:2:0.
    uint32_t chromaFormat = 1;
    bool separateColourPlanes = false;
    if (HasChromaFormat(profile)) {
        chromaFormat = reader.ReadUe();
        if (chromaFormat > 3) return false;
        if (chromaFormat == 3) separateColourPlanes = reader.ReadFlag();
        reader.ReadUe();    // bit_depth_luma_minus8
        reader.ReadUe();    // bit_depth_chroma_minus8
        reader.ReadFlag();  // qpprime_y_zero_transform_bypass_flag
        if (reader.ReadFlag()) {
            // The first six lists have 16 entries (4x4), the others 64 (8x8); 4:4:4 has four more
            // of the large ones.
            int lists = chromaFormat == 3 ? 12 : 8;
            for (int i = 0; i < lists; ++i)
                if (reader.ReadFlag()) SkipScalingList(reader, i < 6 ? 16 : 64);
        }
    }
    reader.ReadUe();  // log2_max_frame_num_minus4
    uint32_t pocType = reader.ReadUe();
    if (pocType == 0) {
        reader.ReadUe();  // log2_max_pic_order_cnt_lsb_minus4
    } else if (pocType == 1) {
        reader.ReadFlag();  // delta_pic_order_always_zero_flag
        reader.ReadSe();    // offset_for_non_ref_pic
        reader.ReadSe();    // offset_for_top_to_bottom_field
        uint32_t cycle = reader.ReadUe();
        // Bounds the loop below, which a damaged count could otherwise keep running for billions
        // of reads.
        if (cycle > 255) return false;
        for (uint32_t i = 0; i < cycle; ++i) reader.ReadSe();
    }
    reader.ReadUe();    // max_num_ref_frames
    reader.ReadFlag();  // gaps_in_frame_num_value_allowed_flag
    const uint32_t widthMbsMinus1 = reader.ReadUe();
    const uint32_t heightMapUnitsMinus1 = reader.ReadUe();
    const uint32_t frameMbsOnly = reader.ReadFlag() ? 1 : 0;
    if (!frameMbsOnly) reader.ReadFlag();  // mb_adaptive_frame_field_flag
    reader.ReadFlag();                     // direct_8x8_inference_flag
    uint32_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    if (reader.ReadFlag()) {
        cropLeft = reader.ReadUe();
        cropRight = reader.ReadUe();
        cropTop = reader.ReadUe();
        cropBottom = reader.ReadUe();
    }
    // Reads past the end return and set the flag, so this one check covers all the fields above.
    if (reader.Overrun() || widthMbsMinus1 == 0 || heightMapUnitsMinus1 == 0) return false;
    const int64_t widthMbs = int64_t{widthMbsMinus1} + 1;
    // Without frame_mbs_only a map unit spans two macroblock rows: 34 units make 68 rows.
    const int64_t heightMbs = int64_t{2 - frameMbsOnly} * (int64_t{heightMapUnitsMinus1} + 1);
    // Sizes first: each fits in 32 bits, their product in 64 only once both are bounded.
    if (16 * widthMbs > kMaxDimension || 16 * heightMbs > kMaxDimension || widthMbs * heightMbs > kMaxMacroblocks)
        return false;

    // Crop units by chroma format (ISO/IEC 14496-10, 7.4.2.1.1).
    const uint32_t chromaArrayType = separateColourPlanes ? 0 : chromaFormat;
    // Cropping offsets count in these units. In 4:2:0 a progressive picture has a vertical unit of
    // 2, so a bottom offset of 4 takes 8 lines off 1088 and leaves 1080; interlaced, the unit is
    // 4.
    int64_t cropUnitX = 1;
    int64_t cropUnitY = 2 - frameMbsOnly;
    if (chromaArrayType != 0) {
        const int64_t subWidthC = chromaArrayType == 3 ? 1 : 2;
        const int64_t subHeightC = chromaArrayType == 1 ? 2 : 1;
        cropUnitX = subWidthC;
        cropUnitY = subHeightC * (2 - frameMbsOnly);
    }
    const int64_t w = 16 * (int64_t{widthMbsMinus1} + 1) - cropUnitX * (int64_t{cropLeft} + cropRight);
    const int64_t h = 16 * int64_t{2 - frameMbsOnly} * (int64_t{heightMapUnitsMinus1} + 1) -
                      cropUnitY * (int64_t{cropTop} + cropBottom);
    // Each offset may be almost 2^32, so cropping can take away more than the picture has; in 64
    // bits that shows as a negative size.
    if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

int ParseH264SpsSize(const uint8_t* data, int length, int* width, int* height) {
    if (data == nullptr || length <= 0 || width == nullptr || height == nullptr) return 0;
    const int end = length < kScanLimit ? length : kScanLimit;
    int body = -1;
    for (int i = 0; i < end;) {
        int code = StartCodeAt(data, end, i);
        if (code == 0) {
            ++i;
            continue;
        }
        // A set is already open, so its result is final: if it is malformed, no later one is
        // tried.
        if (body >= 0) {
            // The next start code ends the parameter set.
            std::vector<uint8_t> sps = Unescape(data + body, i - body);
            return ParseH264SpsBody(sps.data(), static_cast<int>(sps.size()), width, height) ? 1 : 0;
        }
        int header = i + code;
        // A start code at the very end of the window has no header byte to look at.
        if (header >= end) break;
        int type = data[header] & 0x1F;
        if (type == kNalIdrSlice) return 0;
        if (type == kNalSps) body = header + 1;
        i = header + 1;
    }
    // A parameter set that runs to the end of a short buffer ends with it.
    if (body >= 0 && length <= kScanLimit) {
        std::vector<uint8_t> sps = Unescape(data + body, length - body);
        return ParseH264SpsBody(sps.data(), static_cast<int>(sps.size()), width, height) ? 1 : 0;
    }
    // Also reached when a set is still open at byte 256 of a longer buffer, as its end was not
    // seen.
    return 0;
}
