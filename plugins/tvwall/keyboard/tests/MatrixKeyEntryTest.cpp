// Key sequences on a stepped clock: what the owner receives for what is keyed.
#include "platform/SimulatedClock.h"
#include "plugins/tvwall/keyboard/CMatrixKeyEntry.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {
// A comparable copy of one event given to the sink. The two lists run in parallel: codes[i] was
// stored together with numbers[i]. In the cases below, code equals the last entry of codes.
struct Sent {
    int code;
    std::vector<int> numbers;  // numbers[0..count-1]
    std::vector<int> codes;
    int x = 0, y = 0, z = 0;
    bool operator==(const Sent& other) const {
        return code == other.code && numbers == other.numbers && codes == other.codes && x == other.x && y == other.y &&
               z == other.z;
    }
};

// Lets a failed comparison print the events in readable form. It has to stay in the namespace of
// Sent for the test library to find it.
std::ostream& operator<<(std::ostream& out, const Sent& sent) {
    out << "{" << sent.code << " numbers";
    for (int n : sent.numbers) out << " " << n;
    out << " codes";
    for (int c : sent.codes) out << " " << c;
    return out << " axes " << sent.x << "," << sent.y << "," << sent.z << "}";
}

// Runs one code as if its frame had arrived; without axes it passes 0x80 for each, the value that
// the joystick cases read as 0.
void RunCode(CMatrixKeyEntry& entry, const std::string& code, const uint8_t axes[3] = nullptr) {
    static const uint8_t kRest[3] = {0x80, 0x80, 0x80};
    const MatrixKeyCode* key = FindMatrixKeyCode(code);
    // Guards the dereference below. It leaves only this function, so the script goes on after an
    // unknown code, with the failure recorded.
    ASSERT_NE(key, nullptr) << code;
    entry.Run(*key, axes ? axes : kRest);
}

// Tokens: a digit (its key pressed and released), a key name such as C2
// (pressed and released), +N (N ms pass), J:xx,yy,zz (a joystick frame).
void Play(CMatrixKeyEntry& entry, SimulatedClock& clock, const std::string& script) {
    std::istringstream tokens(script);
    std::string token;
    while (tokens >> token) {
        if (token[0] == '+') {
            clock.Advance(static_cast<uint32_t>(std::stoul(token.substr(1))));
        } else if (token.rfind("J:", 0) == 0) {
            uint8_t axes[3];
            // Each axis takes three characters, two hexadecimal digits and a comma, so in
            // "J:80,00,FF" the values start at offsets 2, 5 and 8.
            for (int i = 0; i < 3; ++i)
                axes[i] = static_cast<uint8_t>(std::stoul(token.substr(2 + 3 * i, 2), nullptr, 16));
            RunCode(entry, "DFFF", axes);
        } else {
            // The token "1" becomes key "A1" and runs "A101", then "A100". Press before release
            // matters for keys that act on both: D1 has to give 41 and then 42.
            const std::string key = token.size() == 1 ? "A" + token : token;
            RunCode(entry, key + "01");
            RunCode(entry, key + "00");
        }
    }
}

// Plays a script on a new entry and returns what its sink received. Clock and entry are made anew
// for each call, so no digits or elapsed time carry over between scripts.
std::vector<Sent> Keyed(const std::string& script, bool withSink = true) {
    SimulatedClock clock(1000);
    CMatrixKeyEntry entry(clock);
    std::vector<Sent> sent;
    if (withSink) {
        entry.SetSink([&](int code, const MatrixKeyEvent& event) {
            Sent one{code, {}, {}, event.x, event.y, event.z};
            // Copies only the first count positions, so whatever stands behind them in the event
            // does not affect the comparison.
            for (int i = 0; i < event.count; ++i) {
                one.numbers.push_back(event.numbers[i]);
                one.codes.push_back(event.codes[i]);
            }
            sent.push_back(one);
        });
    }
    Play(entry, clock, script);
    return sent;
}
}  // namespace

TEST(MatrixKeyEntryTest, SequencesSentForWhatIsKeyed) {
    struct Case {
        const char* script;
        std::vector<Sent> sent;
    };
    // The rows give code, numbers, codes and then the axes. In "1 2 C1 3 E3 5 C2", C1 stores 12
    // with 30, E3 stores 3 with 72, and C2 adds 5 with 31 and sends all three as one event. "1 2 3
    // 4 C2" gives 234 because only the last three digits count. C1 without a number leaves nothing
    // behind, while C4 is stored with 0. Axis bytes arrive less 128, so 01 becomes -127 and FE
    // becomes 126.
    const Case cases[] = {
        {"1 2 3 4 C2", {{31, {234}, {31}}}},
        {"1 2 3 C2", {{31, {123}, {31}}}},
        {"9 9 9 9 C2", {{31, {999}, {31}}}},
        {"0 C2", {}},
        {"1 2 C1 3 E3 5 C2", {{31, {12, 3, 5}, {30, 72, 31}}}},
        {"C1 5 C2", {{31, {5}, {31}}}},
        {"C4 5 C2", {{31, {0, 5}, {33, 31}}}},
        {"E3 E3", {{72, {0, 0}, {72, 72}}}},
        {"4 E4 C2", {}},
        {"4 E4 2 C2", {{31, {4, 2}, {73, 31}}}},
        {"5 D7 C2", {}},
        {"D1", {{41, {0}, {41}}, {42, {0}, {42}}}},
        {"7 D4", {{47, {7}, {47}}, {48, {0}, {48}}}},
        {"2 E1 E2 E7 D6 E5 E6", {{70, {2}, {70}}, {71, {0}, {71}}, {74, {0}, {74}}}},
        {"3 B1 4 B2 5 C3 6 C5 7 C2", {{31, {3, 4, 5, 6, 7}, {20, 21, 32, 34, 31}}}},
        // A sixth code clears the entry instead of being stored.
        {"1 C1 1 C1 1 C1 1 C1 1 C1 1 C2 7 C2", {{31, {7}, {31}}}},
        {"1 C1 1 C1 1 C1 1 C1 1 C1 C2 7 C2", {{31, {7}, {31}}}},
        // Digits 10 s or more apart start a new entry.
        {"1 +9999 2 C2", {{31, {12}, {31}}}},
        {"1 +10000 2 C2", {{31, {2}, {31}}}},
        {"1 C1 +10000 5 C2", {{31, {5}, {31}}}},
        {"J:80,00,FF", {{53, {0}, {53}, 0, 0, 127}}},
        {"J:01,FE,80 J:80,80,80", {{53, {0}, {53}, -127, 126, 0}, {53, {0}, {53}, 0, 0, 0}}},
        {"5 J:90,80,80 C2", {{53, {0}, {53}, 16, 0, 0}, {31, {5}, {31}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Keyed(c.script), c.sent) << c.script;
}

// The script stores codes with C1 and E4 before D1, which would send them if there were a sink.
// The count must still return to 0, or stale codes would be left for a later sequence.
TEST(MatrixKeyEntryTest, WithoutAnOwnerNothingIsSentAndEntriesClear) {
    SimulatedClock clock;
    CMatrixKeyEntry entry(clock);
    Play(entry, clock, "1 2 C1 E4 D1 C2 J:00,00,00");
    EXPECT_EQ(entry.Entry().count, 0);
}

TEST(MatrixKeyEntryTest, APortErrorIsSentWithItsNumberEvenOverAFullEntry) {
    // An empty entry, one stored code, and five stored codes, the number after which the cases
    // above show a sixth clearing the entry.
    for (const char* before : {"", "3 C1", "1 C1 1 C1 1 C1 1 C1 1 C1"}) {
        SimulatedClock clock;
        CMatrixKeyEntry entry(clock);
        std::vector<std::pair<int, int>> sent;
        entry.SetSink([&](int code, const MatrixKeyEvent& event) { sent.emplace_back(code, event.numbers[0]); });
        Play(entry, clock, before);
        entry.PostKeyEvent(kMatrixPortErrorEvent, 5);
        // Exactly one event, and its first number is the error's 5, not the 3 or 1 keyed before
        // it.
        EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{kMatrixPortErrorEvent, 5}})) << before;
        EXPECT_EQ(entry.Entry().count, 0) << before;
    }
}

// Pins the number of rows, so adding or removing a key means changing this count too. Comparing
// addresses shows that the search reaches each row itself and not another with the same text.
TEST(MatrixKeyCodesTest, TableHoldsEveryKeyOnce) {
    size_t count = 0;
    const MatrixKeyCode* codes = MatrixKeyCodes(count);
    EXPECT_EQ(count, 71u);
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(FindMatrixKeyCode(codes[i].code), &codes[i]) << codes[i].code;
        if (i > 0) {
            // Strictly rising order rules out duplicates and is what the binary search relies on.
            // The strings are needed because comparing the bare pointers would compare addresses.
            EXPECT_LT(std::string(codes[i - 1].code), std::string(codes[i].code));
        }
    }
    // These miss in different ways: between two rows, past the last one, in lower case, empty, and
    // as a mere prefix of "A100".
    for (const char* absent : {"A002", "DF00", "EC00", "a100", "", "A10"})
        EXPECT_EQ(FindMatrixKeyCode(absent), nullptr);
}
