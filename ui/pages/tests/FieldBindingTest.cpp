// The texts of a page's fields and the checks of its edits, without pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "device/config/ConfigTables.h"
#include "pages/FieldBinding.h"

// Only the plain form passes: four numbers of 0 to 255 without leading zeros, signs, blanks or
// trailing characters. The empty text fails too, so a field with this check cannot be left blank.
TEST(FieldBinding, IpTextsFollowThePrintBackRule) {
    const struct {
        const wchar_t* text;
        bool valid;
    } cases[] = {
        {L"192.168.1.1", true},    {L"255.255.255.255", true}, {L"0.0.0.0", true},    {L"", false},
        {L"192.168.001.1", false}, {L" 1.2.3.4", false},       {L"1.2.3.4 ", false},  {L"256.1.1.1", false},
        {L"-1.2.3.4", false},      {L"1.2.3", false},          {L"1.2.3.4.5", false}, {L"+1.2.3.4", false},
        {L"1.2.3.4x", false},      {L"a.b.c.d", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidIpText(c.text), c.valid) << std::wstring(c.text).size();
        // The binding's check has to agree with the predicate: a null key exactly for the valid
        // texts.
        EXPECT_EQ(FailedCheckKey(FieldCheck::IpText, c.text) == nullptr, c.valid);
    }
    EXPECT_STREQ(FailedCheckKey(FieldCheck::IpText, L"1.2.3"), "p_ip_illegal");
}

// Ports are judged more loosely than addresses: " 80" and "80abc" pass on their leading number 80,
// which has to lie in 1 to 65535.
TEST(FieldBinding, PortsRunFromOneTo65535) {
    const struct {
        const wchar_t* text;
        bool valid;
    } cases[] = {{L"0", false}, {L"1", true},   {L"65535", true}, {L"65536", false},
                 {L"", false},  {L"-5", false}, {L" 80", true},   {L"80abc", true}};
    for (const auto& c : cases) EXPECT_EQ(IsValidPortText(c.text), c.valid) << c.text[0];
    EXPECT_STREQ(FailedCheckKey(FieldCheck::Port, L"0"), "p_port_illegal");
    EXPECT_EQ(FailedCheckKey(FieldCheck::None, L"anything"), nullptr);
}

// Leading blanks and a sign are accepted, a text with no number gives 0, and a value beyond 32
// bits is held at the nearest limit instead of wrapping.
TEST(FieldBinding, LeadingNumbersStopAtTheFirstOtherCharacter) {
    const struct {
        const wchar_t* text;
        int32_t value;
    } cases[] = {{L"42", 42},
                 {L"  -7x", -7},
                 {L"+3", 3},
                 {L"abc", 0},
                 {L"", 0},
                 {L"99999999999", INT32_MAX},
                 {L"-99999999999", INT32_MIN}};
    for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value);
}

TEST(FieldBinding, FieldsShowAndStoreThroughTheirWireRow) {
    const FieldRule& ip = *WireField(kPlatformFields, "cmsIp");
    const FieldRule& port = *WireField(kPlatformFields, "cmsPort");
    PlatformInfo record;
    // Clears padding as well as fields, which the whole-record comparison below depends on.
    std::memset(&record, 0, sizeof record);

    StoreFieldText(&record, port, L"8000");
    EXPECT_EQ(record.cmsPort, 8000);
    EXPECT_EQ(FieldText(&record, port), L"8000");

    StoreFieldText(&record, ip, L"10.1.2.3");
    EXPECT_STREQ(record.cmsIp, "10.1.2.3");
    EXPECT_EQ(FieldText(&record, ip), L"10.1.2.3");

    // A text longer than its field is cut to the width less one byte, without splitting a character.
    const std::wstring longText(300, L'\u00e9');
    StoreFieldText(&record, ip, longText);
    // Each accented letter takes two bytes here, so 126 bytes hold 63 whole characters; a 127th
    // would be half of one.
    EXPECT_EQ(std::strlen(record.cmsIp), 126u);
    EXPECT_EQ(FieldText(&record, ip), std::wstring(63, L'\u00e9'));

    // A shorter text leaves no byte of the longer one behind.
    StoreFieldText(&record, ip, L"1.1.1.1");
    PlatformInfo expected;
    std::memset(&expected, 0, sizeof expected);
    std::strcpy(expected.cmsIp, "1.1.1.1");
    // The port stored at the start must have survived the text stores into the other field.
    expected.cmsPort = 8000;
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);

    // Byte fields keep their low eight bits.
    const FieldRule& presetNo = *WireField(kPresetListFields, "presetNo");
    PresetPoint point;
    std::memset(&point, 0, sizeof point);
    StoreFieldText(&point, presetNo, L"258");
    // 258 is 256 + 2, so 2 is left.
    EXPECT_EQ(FieldNumber(&point, presetNo), 2);
}

// EXPECT_DEATH runs the lookup in a child process and matches the second argument against its
// error output, so the message has to name the missing field.
TEST(FieldBindingDeathTest, AnUnknownWireNameStopsTheProgram) {
    EXPECT_DEATH(WireField(kPlatformFields, "noSuchField"), "noSuchField");
}
