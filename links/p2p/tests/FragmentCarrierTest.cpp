// The fragment carrier between a sender and an assembler, datagram by
// datagram: fragment sizes, loss answered by the status bitmap with only the
// missing fragments sent again, a refused delivery offered again at the next
// status request, and fragments whose numbers disagree dropped.
#include "p2p/ByteOrder.h"
#include "p2p/CFragmentAssembler.h"
#include "p2p/CFragmentSender.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace p2p {
namespace {

std::vector<uint8_t> Copy(const uint8_t* data, size_t length) { return std::vector<uint8_t>(data, data + length); }

// The next send of datagram `index` (empty once it was sent 100 times).
std::vector<uint8_t> Take(CFragmentSender& sender, uint8_t index) {
    size_t length = 0;
    const uint8_t* datagram = sender.Attempt(index, length);
    return datagram ? Copy(datagram, length) : std::vector<uint8_t>();
}

// One message length and how it splits into payloads of 1300 bytes: 5555 is 4 * 1300 + 355, so
// count is 5 and lastPayload 355. In the bitmap the highest bit is fragment 0, so 0xA8 drops
// fragments 0, 2 and 4.
struct LossCase {
    size_t length;
    uint8_t count;
    size_t lastPayload;
    uint8_t dropFirstTime;  // bitmap of fragments lost on their first send
};

class FragmentCarrier : public ::testing::TestWithParam<LossCase> {};

TEST_P(FragmentCarrier, DeliversByteExactAndResendsOnlyWhatIsMissing) {
    const LossCase& c = GetParam();
    std::vector<uint8_t> message(c.length);
    // Seeding with the length gives each case the same bytes on every run.
    std::mt19937 random(static_cast<unsigned>(c.length));
    for (uint8_t& byte : message) byte = static_cast<uint8_t>(random());
    CFragmentSender sender;
    CFragmentAssembler assembler;
    ASSERT_EQ(c.count, sender.Begin(9, 3, message.data(), message.size(), true, 1000));
    for (uint8_t index = 0; index < c.count; ++index) {
        std::vector<uint8_t> datagram = Take(sender, index);
        // Each datagram is 20 bytes of header and its payload: for 5555 bytes four of 1320 and one
        // of 375.
        size_t expected = index + 1 == c.count ? c.lastPayload : 1300;
        EXPECT_EQ(20 + expected, datagram.size()) << "fragment " << int(index);
        // The loss is made by not handing over a datagram that was already taken, so the sender
        // has counted the attempt.
        if (c.dropFirstTime & FragmentBit(index)) continue;
        EXPECT_FALSE(assembler.OnDatagram(datagram.data(), datagram.size()).deliver)
            << "confirmed: waits for the status";
    }
    // The index one past the last fragment yields the status request.
    std::vector<uint8_t> request = Take(sender, c.count);
    CFragmentAssembler::Action action = assembler.OnDatagram(request.data(), request.size());
    EXPECT_TRUE(action.answerStatus);
    EXPECT_EQ(c.dropFirstTime == 0, action.deliver);
    // The request's byte 13 goes back in the status; in a resent fragment the same offset holds
    // the attempt number.
    std::vector<uint8_t> missing = sender.OnStatus(assembler.Status(request[13]), 2000);
    std::vector<uint8_t> expectedMissing;
    for (uint8_t index = 0; index < c.count; ++index) {
        if (c.dropFirstTime & FragmentBit(index)) expectedMissing.push_back(index);
    }
    // Equality also checks the order and that nothing which arrived is sent again: 0xA8 must give
    // exactly 0, 2, 4.
    EXPECT_EQ(expectedMissing, missing);
    EXPECT_EQ(c.dropFirstTime == 0, sender.Done());
    if (!missing.empty()) {
        for (uint8_t index : missing) {
            std::vector<uint8_t> datagram = Take(sender, index);
            EXPECT_EQ(2, datagram[13]) << "second attempt";
            assembler.OnDatagram(datagram.data(), datagram.size());
        }
        // The resent fragments complete the message, but a confirmed one is offered only on a
        // status request, so a second request is needed.
        request = Take(sender, c.count);
        action = assembler.OnDatagram(request.data(), request.size());
        ASSERT_TRUE(action.deliver);
        EXPECT_TRUE(sender.OnStatus(assembler.Status(request[13]), 3000).empty());
        EXPECT_TRUE(sender.Done());
    }
    ASSERT_EQ(message.size(), assembler.Length());
    EXPECT_EQ(message, Copy(assembler.Data(), assembler.Length()));
    EXPECT_EQ(9, assembler.Channel());
    EXPECT_EQ(3, assembler.SubChannel());
}

// The lengths sit on the edges: 1300 just fills one fragment, 1301 spills one byte into a second,
// and 10400 is the full 8 * 1300. The losses cover none, the last, the first, every other and all
// fragments.
INSTANTIATE_TEST_SUITE_P(Lengths, FragmentCarrier,
                         ::testing::Values(LossCase{1, 1, 1, 0}, LossCase{1300, 1, 1300, 0}, LossCase{1301, 2, 1, 0x40},
                                           LossCase{2600, 2, 1300, 0x80}, LossCase{5555, 5, 355, 0xA8},
                                           LossCase{10400, 8, 1300, 0xFF}));

TEST(FragmentCarrier, ARefusedMessageIsOfferedAgainAtTheNextStatusRequest) {
    std::vector<uint8_t> message(3000, 0x5A);
    CFragmentSender sender;
    CFragmentAssembler assembler;
    uint8_t count = sender.Begin(1, 0, message.data(), message.size(), true, 0);
    for (uint8_t index = 0; index < count; ++index) {
        std::vector<uint8_t> datagram = Take(sender, index);
        assembler.OnDatagram(datagram.data(), datagram.size());
    }
    // Leaving out MarkDelivered is what a refusal amounts to: the message stays complete and each
    // request offers it again.
    for (int ask = 0; ask < 2; ++ask) {
        std::vector<uint8_t> request = Take(sender, count);
        EXPECT_TRUE(assembler.OnDatagram(request.data(), request.size()).deliver) << "ask " << ask;
    }
    assembler.MarkDelivered();
    std::vector<uint8_t> request = Take(sender, count);
    EXPECT_FALSE(assembler.OnDatagram(request.data(), request.size()).deliver) << "taken once only";
}

TEST(FragmentCarrier, DatagramsThatDisagreeAreDropped) {
    std::vector<uint8_t> message(2000, 0x11);
    CFragmentSender sender;
    CFragmentAssembler assembler;
    // Sent unconfirmed, so the last missing fragment delivers at once without a status request.
    // 2000 bytes make fragments of 1300 and 700.
    sender.Begin(1, 0, message.data(), message.size(), false, 0);
    std::vector<uint8_t> first = Take(sender, 0);
    ASSERT_FALSE(assembler.OnDatagram(first.data(), first.size()).deliver);
    std::vector<uint8_t> second = Take(sender, 1);
    // Each entry overwrites one little-endian header field of width bytes at offset. A total of
    // 9000 would need 7 fragments, not the 2 the header states.
    struct Forgery {
        const char* what;
        size_t offset;
        uint32_t value;
        int width;
    } forgeries[] = {
        {"count above 8", 6, 9, 1},          {"count of no length", 6, 1, 1},
        {"index above count", 7, 3, 1},      {"total of another count", 16, 9000, 4},
        {"total above 10400", 16, 20000, 4}, {"other channel", 8, 2, 2},
    };
    for (const Forgery& forgery : forgeries) {
        // Starting from the genuine fragment each time leaves just one field wrong, so a drop is
        // down to that field.
        std::vector<uint8_t> forged = second;
        if (forgery.width == 1) forged[forgery.offset] = static_cast<uint8_t>(forgery.value);
        if (forgery.width == 2) PutLe16(forged.data() + forgery.offset, static_cast<uint16_t>(forgery.value));
        if (forgery.width == 4) PutLe32(forged.data() + forgery.offset, forgery.value);
        EXPECT_FALSE(assembler.OnDatagram(forged.data(), forged.size()).deliver) << forgery.what;
        // 0x80 means fragment 0 is still held and the forgery was neither counted nor allowed to
        // reset the message.
        EXPECT_EQ(0x80, assembler.Status(0).bitmap) << forgery.what;
    }
    std::vector<uint8_t> cut = second;
    EXPECT_FALSE(assembler.OnDatagram(cut.data(), cut.size() - 1).deliver) << "payload shorter than its total says";
    // The untouched fragment still completes the message, which shows the dropped ones left the
    // assembly usable.
    EXPECT_TRUE(assembler.OnDatagram(second.data(), second.size()).deliver);
}

}  // namespace
}  // namespace p2p
