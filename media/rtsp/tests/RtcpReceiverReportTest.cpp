// Reception figures and the receiver report built from them (RFC 3550, appendix A).
#include <gtest/gtest.h>

#include <vector>

#include "rtsp/RtcpReceiverReport.h"

namespace rtsp {
namespace {

std::vector<uint8_t> Rtp(uint16_t sequence, uint32_t timestamp, uint32_t ssrc = 0xABCD0001) {
    return {0x80,
            96,
            uint8_t(sequence >> 8),
            uint8_t(sequence),
            uint8_t(timestamp >> 24),
            uint8_t(timestamp >> 16),
            uint8_t(timestamp >> 8),
            uint8_t(timestamp),
            uint8_t(ssrc >> 24),
            uint8_t(ssrc >> 16),
            uint8_t(ssrc >> 8),
            uint8_t(ssrc),
            0x41};
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

TEST(RtpReceptionStats, CountsWrapsLossesAndRestarts) {
    const struct {
        const char* name;
        std::vector<uint16_t> sequences;
        uint32_t highest;
        uint32_t lost;
    } cases[] = {
        {"in order", {10, 11, 12}, 12, 0},
        {"across the wrap", {65534, 65535, 0, 1}, 65536 + 1, 0},
        {"two lost", {10, 11, 14}, 14, 2},
        {"late and doubled", {10, 12, 11, 12}, 12, 0},
        {"one far jump is ignored", {10, 11, 40000, 12}, 12, 0},
        {"a jump that goes on is a restart", {10, 11, 40000, 40001, 40002}, 40002, 0},
    };
    for (const auto& entry : cases) {
        RtpReceptionStats stats;
        uint64_t now = 0;
        for (uint16_t sequence : entry.sequences) {
            std::vector<uint8_t> packet = Rtp(sequence, 0);
            stats.OnRtpPacket(packet.data(), packet.size(), now += 40, 90000);
        }
        EXPECT_EQ(stats.ExtendedHighestSequence(), entry.highest) << entry.name;
        EXPECT_EQ(stats.CumulativeLost(), entry.lost) << entry.name;
    }
}

TEST(RtpReceptionStats, JitterFollowsTheSpreadOfArrivals) {
    RtpReceptionStats steady;
    RtpReceptionStats uneven;
    for (uint16_t i = 0; i < 50; ++i) {
        std::vector<uint8_t> packet = Rtp(i, i * 3600u);  // 40 ms apart at 90 kHz
        steady.OnRtpPacket(packet.data(), packet.size(), 1000 + i * 40u, 90000);
        uneven.OnRtpPacket(packet.data(), packet.size(), 1000 + i * 40u + (i % 2) * 20u, 90000);
    }
    EXPECT_EQ(steady.Jitter(), 0u);
    // Arrivals alternate by 20 ms (1800 ticks): the estimate settles near that.
    EXPECT_GT(uneven.Jitter(), 1500u);
    EXPECT_LT(uneven.Jitter(), 1900u);
}

TEST(RtpReceptionStats, TheReportCarriesTheFiguresAndTheCname) {
    RtpReceptionStats stats;
    std::vector<uint8_t> empty = stats.BuildReport(0x01020304, "zevo@host");
    ASSERT_EQ(empty.size(), 8u + 20u);  // no report block before a sender is heard
    EXPECT_EQ(empty[0], 0x80);
    EXPECT_EQ(empty[1], 201);

    for (uint16_t sequence : {100, 101, 103, 104}) {
        std::vector<uint8_t> packet = Rtp(sequence, 0);
        stats.OnRtpPacket(packet.data(), packet.size(), 0, 90000);
    }
    std::vector<uint8_t> report = stats.BuildReport(0x01020304, "zevo@host");
    ASSERT_EQ(report.size(), 8u + 24u + 20u);  // the CNAME item ends with a zero, padded to 4 bytes
    EXPECT_EQ(report[0], 0x81);
    EXPECT_EQ(Word(report, 0) & 0xFFFF, 7u);  // length in words, less one
    EXPECT_EQ(Word(report, 4), 0x01020304u);
    EXPECT_EQ(Word(report, 8), 0xABCD0001u);
    EXPECT_EQ(report[12], 51);  // 1 of 5 lost: 51/256
    EXPECT_EQ(Word(report, 12) & 0xFFFFFF, 1u);
    EXPECT_EQ(Word(report, 16), 104u);
    EXPECT_EQ(report[33], 202);
    EXPECT_EQ(report[40], 1);  // CNAME
    EXPECT_EQ(std::string(report.begin() + 42, report.begin() + 42 + report[41]), "zevo@host");
    // The next interval starts from here: nothing new, nothing lost.
    report = stats.BuildReport(0x01020304, "zevo@host");
    EXPECT_EQ(report[12], 0);
    EXPECT_EQ(Word(report, 12) & 0xFFFFFF, 1u);

    // A short or foreign packet changes nothing.
    std::vector<uint8_t> shortPacket = {0x80, 96, 0, 1};
    stats.OnRtpPacket(shortPacket.data(), shortPacket.size(), 0, 90000);
    std::vector<uint8_t> version1 = Rtp(200, 0);
    version1[0] = 0x40;
    stats.OnRtpPacket(version1.data(), version1.size(), 0, 90000);
    EXPECT_EQ(stats.ExtendedHighestSequence(), 104u);
}

}  // namespace
}  // namespace rtsp
