// Display items of HBMS headers from byte fixtures, on a simulated clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "playctrl/tav/OsdItems.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Builds HBMS headers byte by byte and checks which display items OsdItems keeps from them.
// HeaderBuilder chains Clock() and Text() items behind a 20-byte start, and Build() writes the
// total length last, optionally a wrong one. Each test passes the bytes to Update() and reads the
// slots back through Snapshot(). The fixture's simulated clock and fixed time zone make the clock
// texts predictable.
uint32_t ItemWord(uint32_t length, uint32_t type, bool show, uint32_t x, uint32_t y) {
    // The length fills the low 9 bits, the type starts at bit 9 and the show flag is bit 13.
    // Positions are stored in steps of 16 pixels: x = 32 becomes 2 at bit 18 and y = 48 becomes 3
    // at bit 25, so a position that is no multiple of 16 is rounded down.
    return length | type << 9 | uint32_t(show) << 13 | (x / 16) << 18 | (y / 16) << 25;
}

void Put32(Bytes& bytes, uint32_t value) {
    // The low byte goes first, whatever the byte order of the host.
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// An HBMS header with the given items; the header length is written at the end.
struct HeaderBuilder {
    Bytes bytes;
    explicit HeaderBuilder(uint32_t deviceSeconds) {
        bytes = {'H', 'B', 'M', 'S'};
        Put32(bytes, 0);
        Put32(bytes, 0);
        // The device time sits at offset 12, after the tag, the length word and one zero word.
        Put32(bytes, deviceSeconds);
        Put32(bytes, 0);
    }
    HeaderBuilder& Clock(uint32_t x, uint32_t y, bool show = true) {
        Put32(bytes, ItemWord(4, 1, show, x, y));
        return *this;
    }
    HeaderBuilder& Text(const std::string& text, uint32_t x, uint32_t y, bool terminated = true) {
        // The item length includes its own 4-byte word: "Gate 1" with its NUL gives 4 + 6 + 1 =
        // 11, and an unterminated "open" gives 8.
        uint32_t length = uint32_t(4 + text.size() + (terminated ? 1 : 0));
        Put32(bytes, ItemWord(length, 0, true, x, y));
        bytes.insert(bytes.end(), text.begin(), text.end());
        if (terminated) bytes.push_back(0);
        return *this;
    }
    Bytes Build(int extraLength = 0) {
        // extraLength changes the stated length but not the bytes, so a test can state a header
        // shorter or longer than its data. The sum is made in int so that a negative value works.
        uint32_t length = uint32_t(int(bytes.size()) + extraLength);
        std::memcpy(bytes.data() + 4, &length, 4);
        return bytes;
    }
};

std::string LocalTime(int64_t seconds) {
    char text[kOsdTextBytes];
    FormatClock(seconds, text);
    return text;
}

class OsdItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected clock text is spelled out below, so the zone must not depend on the
        // machine; tzset makes the C library take up the new TZ.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    SimulatedClock m_clock{5000};
    OsdItems m_items{m_clock};
};

TEST_F(OsdItemsTest, ClockShowsDeviceTimeAndAdvances) {
    Bytes header = HeaderBuilder(1000000000).Clock(32, 48).Build();
    ASSERT_TRUE(m_items.Update(header.data(), header.size(), false));
    OsdSlots slots = m_items.Snapshot();
    EXPECT_EQ(slots[0].tag, kOsdTagTime);
    // The shown time is the header's seconds less 8 hours: 1000000000 - 28800 = 999971200.
    EXPECT_EQ(std::string(slots[0].text), LocalTime(999971200));
    EXPECT_EQ(std::string(slots[0].text), "2001-09-08 17:46:40");
    EXPECT_EQ(slots[0].x, 32);
    EXPECT_EQ(slots[0].y, 48);
    EXPECT_TRUE(slots[0].Shown());

    // The simulated clock counts milliseconds, so 2000 moves the shown time by 2 seconds. The zero
    // device time in the next header must not reset the clock, as that header has no clock item.
    m_clock.Advance(2000);
    Bytes empty = HeaderBuilder(0).Build();  // no items: clocks only move on
    ASSERT_TRUE(m_items.Update(empty.data(), empty.size(), false));
    EXPECT_EQ(std::string(m_items.Snapshot()[0].text), LocalTime(999971202));
}

TEST_F(OsdItemsTest, TextItemsComeWithKeyFramesOnly) {
    Bytes header = HeaderBuilder(1000000000).Clock(0, 0).Text("Gate 1", 16, 32).Build();
    ASSERT_TRUE(m_items.Update(header.data(), header.size(), true));
    OsdSlots slots = m_items.Snapshot();
    EXPECT_EQ(slots[1].tag, kOsdTagText);
    EXPECT_EQ(std::string(slots[1].text), "Gate 1");
    EXPECT_EQ(slots[1].TextLength(), 6u);

    ASSERT_TRUE(m_items.Update(header.data(), header.size(), false));
    slots = m_items.Snapshot();
    EXPECT_EQ(slots[0].tag, kOsdTagTime);
    EXPECT_EQ(slots[1].tag, 0u) << "a P-frame header clears the texts";
}

TEST_F(OsdItemsTest, AtMostTenItemsAreKept) {
    HeaderBuilder builder(1000000000);
    for (int i = 0; i < 11; ++i) builder.Text("T" + std::to_string(i), 0, uint32_t(16 * i));
    Bytes header = builder.Build();
    ASSERT_TRUE(m_items.Update(header.data(), header.size(), true));
    OsdSlots slots = m_items.Snapshot();
    EXPECT_EQ(std::string(slots[9].text), "T9");
    for (const OsdItem& item : slots) EXPECT_NE(std::string(item.text), "T10");
}

TEST_F(OsdItemsTest, TextsAreCutAndNeverReadPastTheirItem) {
    std::string longText(100, 'x');
    Bytes header = HeaderBuilder(1).Text(longText, 0, 0).Text("open", 0, 16, false).Build();
    ASSERT_TRUE(m_items.Update(header.data(), header.size(), true));
    OsdSlots slots = m_items.Snapshot();
    // The text is cut to 63 characters, but the walk still steps over the whole item of 4 + 100 +
    // 1 = 105 bytes, or the next text would not be found.
    EXPECT_EQ(std::string(slots[0].text), std::string(63, 'x'));
    EXPECT_EQ(std::string(slots[1].text), "open") << "a text without NUL ends with its item";
}

TEST_F(OsdItemsTest, ItemsBeyondTheHeaderAreNotRead) {
    // The header length stops 3 bytes inside the text item: the walk ends there.
    Bytes header = HeaderBuilder(1).Clock(0, 0).Text("hidden", 0, 16).Build(-3);
    ASSERT_TRUE(m_items.Update(header.data(), header.size(), true));
    OsdSlots slots = m_items.Snapshot();
    EXPECT_EQ(slots[0].tag, kOsdTagTime);
    EXPECT_EQ(slots[1].tag, 0u);

    // The header has 20 + 4 = 24 bytes but states 64.
    Bytes tooLong = HeaderBuilder(1).Clock(0, 0).Build(40);
    EXPECT_FALSE(m_items.Update(tooLong.data(), tooLong.size(), true)) << "a header longer than its payload";
    EXPECT_EQ(m_items.Snapshot()[0].tag, kOsdTagTime) << "leaves the items as they were";

    Bytes zero = HeaderBuilder(1).Build();
    Put32(zero, 0);  // an item length of 0 ends the walk
    Put32(zero, ItemWord(4, 1, true, 0, 0));
    // The two words were added after Build(), so the length is written again as 28. With the old
    // length of 20 the walk would end before the zero word and the test would prove nothing.
    uint32_t length = uint32_t(zero.size());
    std::memcpy(zero.data() + 4, &length, 4);
    ASSERT_TRUE(m_items.Update(zero.data(), zero.size(), true));
    // The clock item behind the zero word was not read, and the clock kept from the earlier header
    // is gone as well.
    EXPECT_EQ(m_items.Snapshot()[0].tag, 0u);
}

}  // namespace
