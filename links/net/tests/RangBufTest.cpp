/*
 * Checks the byte ring's limits, wrap-around, reuse of caller memory and transfer between rings.
 * Counting byte patterns are written and read back, so a lost, repeated or misplaced byte shows as
 * a wrong value and not just a wrong count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/RangBuf.h"

namespace {
std::vector<uint8_t> Bytes(int count, int start) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    // Values above 255 wrap around in the cast, so a start beyond one byte is fine as long as the
    // comparison casts too.
    for (int i = 0; i < count; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(start + i);
    return bytes;
}
}  // namespace

TEST(RangBuf, SizeBelowNineIsRefused) {
    CRangBuf ring;
    EXPECT_EQ(ring.Init(nullptr, 8), -1);
    EXPECT_EQ(ring.Init(nullptr, 9), 0);
}

TEST(RangBuf, HoldsOneByteLessThanItsSizeAndWrapsInOrder) {
    CRangBuf ring;
    ASSERT_EQ(ring.Init(nullptr, 16), 0);
    EXPECT_EQ(ring.GetFreeSpace(), 15);
    EXPECT_EQ(ring.Write(Bytes(20, 0).data(), 20), 15);  // shortened, not refused
    EXPECT_EQ(ring.GetDataSize(), 15);
    EXPECT_EQ(ring.GetFreeSpace(), 0);

    // Walk the indexes around the end many times with odd-sized pieces.
    std::vector<uint8_t> out(16);
    ASSERT_EQ(ring.Read(out.data(), 15), 15);
    EXPECT_EQ(out[14], 14);
    int next = 100;
    int expect = 100;
    for (int round = 0; round < 50; ++round) {
        // Pieces run from 1 to 11 bytes, 285 in all, which carries the indexes around the 16-byte
        // ring more than 17 times at changing offsets.
        const int piece = 1 + round % 11;
        ASSERT_EQ(ring.Write(Bytes(piece, next).data(), piece), piece);
        next += piece;
        ASSERT_EQ(ring.Read(out.data(), 16), piece);
        for (int i = 0; i < piece; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], static_cast<uint8_t>(expect + i));
        expect += piece;
        EXPECT_EQ(ring.GetDataSize(), 0);
    }
    EXPECT_EQ(ring.Read(out.data(), 16), 0);
}

TEST(RangBuf, CallerMemoryKeepsItsIndexesAndRefusesWildOnes) {
    // Eight bytes for the two indexes, then 32 bytes of data.
    std::vector<uint8_t> block(8 + 32, 0);
    {
        // The writer is gone before the reader starts, so the content can reach the reader only
        // through the block itself.
        CRangBuf writer;
        ASSERT_EQ(writer.Init(block.data(), static_cast<int>(block.size())), 0);
        EXPECT_EQ(writer.GetCapacity(), 32);
        ASSERT_EQ(writer.Write("shared", 6), 6);
    }
    CRangBuf reader;
    ASSERT_EQ(reader.Init(block.data(), static_cast<int>(block.size())), 0);
    char text[8] = {};
    EXPECT_EQ(reader.Read(text, 8), 6);
    EXPECT_STREQ(text, "shared");

    // A block whose write index points outside the data area starts empty.
    const int32_t wild = 1 << 20;
    std::memcpy(block.data() + 4, &wild, sizeof wild);
    CRangBuf guarded;
    ASSERT_EQ(guarded.Init(block.data(), static_cast<int>(block.size())), 0);
    EXPECT_EQ(guarded.GetDataSize(), 0);
    // Of 40 bytes the 32-byte area takes 31, as one byte stays free to tell full from empty.
    EXPECT_EQ(guarded.Write(Bytes(40, 0).data(), 40), 31);
}

TEST(RangBuf, FillFromReplacesContentWithTheOthersBytes) {
    CRangBuf small;
    CRangBuf big;
    ASSERT_EQ(small.Init(nullptr, 10), 0);
    ASSERT_EQ(big.Init(nullptr, 64), 0);
    // Leave the small ring's data wrapped around its end.
    ASSERT_EQ(small.Write(Bytes(7, 0).data(), 7), 7);
    std::vector<uint8_t> out(64);
    ASSERT_EQ(small.Read(out.data(), 7), 7);
    // From position 7 of 10, nine bytes fill 7 to 9 and go on at 0 to 5.
    ASSERT_EQ(small.Write(Bytes(9, 50).data(), 9), 9);
    // These three bytes must vanish: the transfer below leaves 9 bytes, not 12.
    ASSERT_EQ(big.Write("old", 3), 3);

    EXPECT_EQ(big.FillFrom(small), 9);
    EXPECT_EQ(small.GetDataSize(), 0);
    ASSERT_EQ(big.Read(out.data(), 64), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], 50 + i);

    // A smaller ring takes only what it can hold; the rest stays in the other.
    ASSERT_EQ(big.Write(Bytes(30, 0).data(), 30), 30);
    // The 10-byte ring holds 9, so 30 - 9 = 21 stay behind.
    EXPECT_EQ(small.FillFrom(big), 9);
    EXPECT_EQ(big.GetDataSize(), 21);
}
