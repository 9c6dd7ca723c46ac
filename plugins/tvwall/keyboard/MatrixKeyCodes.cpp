/*
 * Answers which action and value belong to a frame's code text, from one constant table that is
 * searched by halving. The search works only while the table stays in strcmp order, so a new row
 * must go in at its sorted place. Results point into the table itself, so they stay valid for the
 * whole run and must not be freed.
 */
#include "plugins/tvwall/keyboard/MatrixKeyCodes.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
using A = MatrixKeyAction;

// Sorted by code text.
constexpr MatrixKeyCode kCodes[] = {
    {"A000", A::Digit, 0},
    {"A001", A::None, 0},
    {"A100", A::Digit, 1},
    {"A101", A::None, 0},
    {"A200", A::Digit, 2},
    {"A201", A::None, 0},
    {"A300", A::Digit, 3},
    {"A301", A::None, 0},
    {"A400", A::Digit, 4},
    {"A401", A::None, 0},
    {"A500", A::Digit, 5},
    {"A501", A::None, 0},
    {"A600", A::Digit, 6},
    {"A601", A::None, 0},
    {"A700", A::Digit, 7},
    {"A701", A::None, 0},
    {"A800", A::Digit, 8},
    {"A801", A::None, 0},
    // The 9 key counts on press, unlike the other digits.
    {"A900", A::None, 0},
    {"A901", A::Digit, 9},
    {"B100", A::EventWhenNumbered, 20},
    {"B101", A::None, 0},
    {"B200", A::EventWhenNumbered, 21},
    {"B201", A::None, 0},
    {"C100", A::EventWhenNumbered, 30},
    {"C101", A::None, 0},
    {"C200", A::EventWhenNumbered, 31},
    {"C201", A::None, 0},
    {"C300", A::EventWhenNumbered, 32},
    {"C301", A::None, 0},
    {"C400", A::Event, 33},
    {"C401", A::None, 0},
    {"C500", A::EventWhenNumbered, 34},
    {"C501", A::None, 0},
    {"D100", A::Event, 42},
    {"D101", A::Event, 41},
    {"D200", A::Event, 44},
    {"D201", A::Event, 43},
    {"D300", A::Event, 46},
    {"D301", A::Event, 45},
    {"D400", A::Event, 48},
    {"D401", A::Event, 47},
    {"D500", A::None, 0},
    {"D501", A::None, 0},
    {"D600", A::Event, 52},
    {"D601", A::None, 0},
    {"D700", A::ClearEntry, 0},
    {"D701", A::None, 0},
    {"DFFF", A::Joystick, 53},
    {"E100", A::Event, 70},
    {"E101", A::None, 0},
    {"E200", A::Event, 71},
    {"E201", A::None, 0},
    {"E300", A::Event, 72},
    {"E301", A::None, 0},
    {"E400", A::StoreQuery, 73},
    {"E401", A::None, 0},
    {"E500", A::Event, 54},
    {"E501", A::None, 0},
    {"E600", A::Event, 55},
    {"E601", A::None, 0},
    {"E700", A::Event, 74},
    {"E701", A::None, 0},
    {"E800", A::None, 0},
    {"E801", A::None, 0},
    {"E900", A::None, 0},
    {"E901", A::None, 0},
    {"EA00", A::None, 0},
    {"EA01", A::None, 0},
    {"EB00", A::None, 0},
    {"EB01", A::None, 0},
};
}  // namespace

// Finds the first row not below the wanted text, then checks that it really is the wanted one. For
// "A002" the search stops at "A100", which differs, so the result is null.
const MatrixKeyCode* FindMatrixKeyCode(const std::string& code) {
    const auto found = std::lower_bound(std::begin(kCodes), std::end(kCodes), code,
                                        [](const MatrixKeyCode& entry, const std::string& wanted) {
                                            // Compares the text, not the pointers. The match is
                                            // case-sensitive: "a100" sorts after every row and is
                                            // not found.
                                            return std::strcmp(entry.code, wanted.c_str()) < 0;
                                        });
    // The end test must come first, because a code past the last row, such as "EC00", leaves no
    // entry to read.
    if (found == std::end(kCodes) || code != found->code) return nullptr;
    return found;
}

// Hands out the table without copying it; the count is taken from the array, so it follows added
// rows.
const MatrixKeyCode* MatrixKeyCodes(size_t& count) {
    count = std::size(kCodes);
    return kCodes;
}
