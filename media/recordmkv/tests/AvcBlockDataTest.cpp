/*
 * Checks the helpers that turn Annex B payloads into Matroska block data, on hand-made byte lists
 * whose results can be worked out on paper. SplitAnnexB comes first in each H.264 test, because
 * the length and configuration helpers work from the units it finds together with the same
 * payload.
 */
#include "recordmkv/AvcBlockData.h"

#include <gtest/gtest.h>

#include "vendor/audtone/G711.h"

namespace {

using ByteList = std::vector<uint8_t>;

// A refused payload comes back as the single marker unit 0xEE, which keeps it apart from a payload
// that is accepted but holds no units.
std::vector<ByteList> Units(const ByteList& payload) {
    std::vector<NalUnit> units;
    std::vector<ByteList> out;
    if (!SplitAnnexB(payload.data(), payload.size(), &units)) return {{0xEE}};
    for (const NalUnit& unit : units)
        out.emplace_back(payload.begin() + long(unit.offset), payload.begin() + long(unit.offset + unit.size));
    return out;
}

}  // namespace

TEST(AvcBlockData, SplitsAtEveryStartCodeOfThePayload) {
    struct Case {
        const char* what;
        ByteList payload;
        std::vector<ByteList> units;  // {{0xEE}}: refused
    } cases[] = {
        {"four-byte", {0, 0, 0, 1, 0x65, 1, 2}, {{0x65, 1, 2}}},
        {"three-byte", {0, 0, 1, 0x41, 9}, {{0x41, 9}}},
        {"mixed, a four-byte code owns one zero",
         {0, 0, 0, 1, 0x67, 5, 0, 0, 0, 1, 0x68, 6, 0, 0, 1, 0x65, 7, 0, 0, 1, 0x65, 8},
         {{0x67, 5}, {0x68, 6}, {0x65, 7}, {0x65, 8}}},
        {"empty units left out", {0, 0, 0, 1, 0, 0, 1, 0x09, 0xF0}, {{0x09, 0xF0}}},
        {"no start code at the front", {1, 0, 0, 1, 0x65}, {{0xEE}}},
        {"only zeros", {0, 0, 0, 0, 0}, {{0xEE}}},
        {"start code at the very end", {0, 0, 0, 1}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Units(c.payload), c.units) << c.what;
}

TEST(AvcBlockData, UnitsGetFourByteLengths) {
    ByteList payload = {0, 0, 0, 1, 0x67, 1, 2, 3, 0, 0, 1, 0x65, 9};
    std::vector<NalUnit> units;
    ASSERT_TRUE(SplitAnnexB(payload.data(), payload.size(), &units));
    // Units of 4 and 2 bytes, each behind a 4-byte length, give 8 + 6 = 14. The input has 13 bytes
    // because its second start code is only three long, so the output can outgrow the payload.
    ASSERT_EQ(LengthPrefixedSize(units), 14u);
    ByteList out(14);
    WriteLengthPrefixed(payload.data(), units, out.data());
    EXPECT_EQ(out, (ByteList{0, 0, 0, 4, 0x67, 1, 2, 3, 0, 0, 0, 2, 0x65, 9}));
}

TEST(AvcBlockData, ConfigurationRecordFromSpsAndEveryPps) {
    ByteList payload = {0, 0, 0,    1,    0x09, 0xF0, 0, 0, 0,    1,    0x67, 0x64, 0x00, 0x1F, 0xAC, 0,   0,
                        0, 1, 0x68, 0xEE, 0,    0,    0, 1, 0x68, 0xEF, 0x01, 0,    0,    1,    0x65, 0x88};
    std::vector<NalUnit> units;
    ASSERT_TRUE(SplitAnnexB(payload.data(), payload.size(), &units));
    EXPECT_EQ(BuildAvcConfig(payload.data(), units, 256),
              (ByteList{1,    0x64, 0x00, 0x1F, 0xFF, 0xE1, 0, 5, 0x67, 0x64, 0x00, 0x1F,
                        0xAC, 2,    0,    2,    0x68, 0xEE, 0, 3, 0x68, 0xEF, 0x01}));
    // The record above has 6 fixed bytes, 2 + 5 for the SPS, 1 for the PPS count, then 2 + 2 and 2
    // + 3 for the two PPS: 23 bytes, one more than this limit.
    EXPECT_TRUE(BuildAvcConfig(payload.data(), units, 22).empty()) << "a record over the limit is refused";

    ByteList noSps = {0, 0, 0, 1, 0x68, 0xEE, 0, 0, 1, 0x65, 0x88};
    // The vector is reused, so the split has to replace the old units; an SPS entry left over
    // would point into the wrong payload.
    ASSERT_TRUE(SplitAnnexB(noSps.data(), noSps.size(), &units));
    EXPECT_TRUE(BuildAvcConfig(noSps.data(), units, 256).empty());
}

TEST(AvcBlockData, G711Expansion) {
    // A-law has no zero level: its quietest positive code expands to 8, while the quietest µ-law
    // code is exactly 0.
    EXPECT_EQ(AlawToLinear(0xD5), 8);
    EXPECT_EQ(UlawToLinear(0xFF), 0);
}
