/*
 * Exercises the string helpers with fixed inputs and exact expected results. The conversions are
 * held against iconv as an independent reference, then against malformed input that has one agreed
 * answer. The other tests pin down what happens at the edges: out-of-range numbers and positions,
 * the 4095-byte cut of formatted text, empty list items, and fixed-size fields that must end in
 * zero. Several helpers change or append to the caller's string or list, so those tests check the
 * argument as well as the return value.
 */
#include "common/StringUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iconv.h>

namespace {

// The system's converter, as a reference.
std::wstring IconvToWide(const std::string& utf8) {
    iconv_t cd = iconv_open("WCHAR_T", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // A UTF-8 character takes at least one byte, so one wide character per input byte is always
    // enough room; the extra one keeps out[0] a real slot for the empty sample.
    std::wstring out(utf8.size() + 1, L'\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outp = reinterpret_cast<char*>(&out[0]);
    size_t outLeft = out.size() * sizeof(wchar_t);
    EXPECT_NE(iconv(cd, &in, &inLeft, &outp, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    // iconv lowers outLeft by the bytes it writes. The empty sample leaves all 4 bytes of a 4-byte
    // wchar_t, so 1 - 4/4 gives length 0.
    out.resize(out.size() - outLeft / sizeof(wchar_t));
    return out;
}

// Each sample must be well-formed UTF-8, because the test also converts back and expects the same
// bytes. The last one holds the first and last code points of the encoded lengths, such as U+0080
// and U+07FF for two bytes.
const char* const kSamples[] = {
    "",
    "plain ASCII 123",
    "\xE5\xAE\x8B\xE4\xBD\x93",                                                      // 宋体
    "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA5",                                     // café € 🎥
    "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",  // range edges
};

}  // namespace

TEST(StringUtil, ConversionsAgreeWithIconv) {
    for (const char* sample : kSamples) {
        std::wstring wide = IconvToWide(sample);
        EXPECT_EQ(Utf8ToWide(sample), wide) << sample;
        // The "Ansi" functions are held to the same results as the UTF-8 ones, so narrow text is
        // UTF-8 throughout.
        EXPECT_EQ(AnsiToWide(sample), wide) << sample;
        EXPECT_EQ(WideToUtf8(wide), sample) << sample;
        EXPECT_EQ(WideToAnsi(wide), sample) << sample;
        EXPECT_EQ(AnsiToUtf8(sample), sample);
        EXPECT_EQ(Utf8ToAnsi(sample), sample);
    }
}

TEST(StringUtil, ConversionsStopAtNulAndReplaceMalformedInput) {
    // The explicit length 5 puts the zero inside the string; built from the bare literal, it would
    // already end at "ab" and prove nothing.
    EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(WideToUtf8(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(AnsiToUtf8(std::string("ab\0cd", 5)), "ab");

    // "\xFF" and "b" are separate literals because b is a hex digit and would join the escape.
    // Bytes that begin a valid character share one replacement, as E5 AE does; C0 can begin none
    // and A0 may not follow ED, so there each byte gets its own.
    struct Case {
        const char* input;
        const wchar_t* expected;
    } cases[] = {
        {"a\xFF"
         "b",
         L"a\xFFFD"
         L"b"},                                   // byte never valid
        {"\xC0\xAF", L"\xFFFD\xFFFD"},            // overlong form
        {"\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},  // encoded surrogate
        {"\xE5\xAE"
         "x",
         L"\xFFFD"
         L"x"},                                             // truncated sequence is one replacement
        {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},  // beyond U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.input), c.expected) << c.input;

    std::wstring pair = {wchar_t(0xD83C), wchar_t(0xDFA5)};  // a UTF-16 pair is joined
    // D83C and DFA5 give 0x10000 + (0x3C << 10) + 0x3A5 = U+1F3A5, which is these four bytes.
    EXPECT_EQ(WideToUtf8(pair), "\xF0\x9F\x8E\xA5");
    std::wstring lone = {wchar_t(0xDC00), L'x'};
    EXPECT_EQ(WideToUtf8(lone), "\xEF\xBF\xBDx");
}

TEST(StringUtil, IntegerTexts) {
    // The magnitude of INT32_MIN does not fit in an int32_t, so negating the value before printing
    // would overflow.
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToStr(0), "0");
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {{"abc", 0},
                 {" 42x", 42},
                 {"-7", -7},
                 {"+5", 5},
                 {"", 0},
                 {"-", 0},
                 {"\t\n12", 12},
                 {"99999999999", INT32_MAX},
                 {"-99999999999", INT32_MIN}};
    // Leading white space is skipped and reading stops at the first character that is no digit; no
    // digits give 0, and values out of range stop at the nearest limit.
    for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StringUtil, PiecesOfStrings) {
    EXPECT_EQ(StrLeft("abc", 5), "abc");
    EXPECT_EQ(StrLeft("abc", 2), "ab");
    EXPECT_EQ(StrRight("abc", 3), "abc");
    EXPECT_EQ(StrRight("abc", 2), "bc");
    EXPECT_EQ(StrMid("abcdef", 2, 3), "cde");
    EXPECT_EQ(StrMid("abcdef", 4, 10), "ef");
    EXPECT_EQ(StrMid("abc", 5, 1), "");
    // The position returned counts from the start of the whole string, not from where the search
    // began.
    EXPECT_EQ(StrFind("abcabc", "c", 3), 5);
    EXPECT_EQ(StrFind("abc", "x", 0), -1);
    EXPECT_EQ(StrFind("abc", "a", 10), -1);
    EXPECT_EQ(StrCompareNoCase("IPC", "ipc"), 0);
    // A plain byte comparison would give the opposite sign, since 'a' is 97 and 'A' is 65.
    EXPECT_LT(StrCompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(StrCompareNoCase("b", "A"), 0);
}

TEST(StringUtil, FormatCutsAt4095Bytes) {
    std::string s = "old";
    EXPECT_EQ(StrFormat(s, "%s-%d", "x", 7), "x-7");
    EXPECT_EQ(s, "x-7");

    std::string exact(4095, 'e');
    EXPECT_EQ(StrFormat(s, "%s", exact.c_str()), exact);
    std::string longer(5000, 'l');
    EXPECT_EQ(StrFormat(s, "%s", longer.c_str()), longer.substr(0, 4095));

    // 4094 ASCII bytes then a 3-byte character: the character is dropped whole.
    std::string split = std::string(4094, 'a') + "\xE5\xAE\x8B";
    EXPECT_EQ(StrFormat(s, "%s", split.c_str()), std::string(4094, 'a'));
}

TEST(StringUtil, SemicolonList) {
    std::string list = "1;3;4";
    EXPECT_TRUE(IsInSemicolonList(list, "3"));
    // The call rewrites the caller's list with a semicolon at both ends, so that an item can be
    // matched whole.
    EXPECT_EQ(list, ";1;3;4;");
    EXPECT_FALSE(IsInSemicolonList(list, "13"));
    EXPECT_FALSE(IsInSemicolonList(list, nullptr));
    std::string empty;
    EXPECT_FALSE(IsInSemicolonList(empty, "1"));
    EXPECT_EQ(empty, "");
    std::string gap = "1;;2";
    // A null item counts as an empty one: it is found between the two semicolons here, but not in
    // "1;3;4".
    EXPECT_TRUE(IsInSemicolonList(gap, nullptr));
    std::string ended = "0;5;";
    EXPECT_TRUE(IsInSemicolonList(ended, "0"));
    EXPECT_EQ(ended, ";0;5;");
}

TEST(StringUtil, BackslashList) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {}},           {"abc", {"abc"}},   {"\\", {"", ""}},           {"a\\b", {"a", "b"}},
        {"\\a", {"", "a"}}, {"a\\", {"a", ""}}, {"a\\\\b", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        // An entry already in the list shows that the pieces are appended and that the count
        // returned covers only the new ones.
        std::vector<std::string> list = {"kept"};
        EXPECT_EQ(SplitBackslashList(list, c.text), static_cast<int>(c.pieces.size())) << c.text;
        EXPECT_EQ(list.size(), c.pieces.size() + 1) << c.text;
        EXPECT_EQ(std::vector<std::string>(list.begin() + 1, list.end()), c.pieces) << c.text;
    }
}

TEST(StringUtil, FieldCopyKeepsZeroAndWholeCharacters) {
    struct Case {
        const char* text;
        size_t size;
        const char* expected;
    } cases[] = {
        {"abc", 8, "abc"},
        {"abcdefgh", 8, "abcdefg"},
        {nullptr, 4, ""},
        {"", 4, ""},
        {"ab\xE5\xAE\x8B", 5, "ab"},              // a 3-byte character needs 4 more bytes
        {"ab\xE5\xAE\x8B", 6, "ab\xE5\xAE\x8B"},  // fits with its zero
        {"\xE5\xAE\x8B\xE4\xBD\x93", 6, "\xE5\xAE\x8B"},
        {"x", 1, ""},
    };
    for (const Case& c : cases) {
        char field[16];
        // The filler makes visible both a byte of the field left unwritten and a write past its
        // end.
        std::memset(field, 'Z', sizeof field);
        CopyTextToField(field, c.size, c.text);
        EXPECT_STREQ(field, c.expected);
        for (size_t i = std::strlen(c.expected); i < c.size; ++i) EXPECT_EQ(field[i], '\0') << "stale byte at " << i;
        EXPECT_EQ(field[c.size], 'Z') << "wrote past the field";
    }
    // There is no closing zero here, so the length can only come from the size passed.
    const char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(TextFromField(full, sizeof full), "abcd");
    EXPECT_EQ(TextOrEmpty(nullptr), "");
}
