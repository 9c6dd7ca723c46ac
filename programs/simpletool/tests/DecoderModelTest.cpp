// The decoder list and the checks of the parameter pages, on records made by
// the fake decoder (which writes them by its own byte offsets).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakeDecoder.h"
#include "simpletool/models/DecoderEdit.h"
#include "simpletool/models/DecoderList.h"

namespace {

// Copies raw bytes over the struct, so the struct's members are tested against the fake's byte
// offsets. The vector must hold at least sizeof(DecoderRecord) bytes, since nothing here checks
// it.
DecoderRecord RecordOf(const std::vector<uint8_t>& bytes) {
    DecoderRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    return record;
}

// One list is carried through the whole test: the row added first is still there when the flood
// starts, and counts toward the bound.
TEST(DecoderList, OneRowPerDecoderAndABoundOnRows) {
    DecoderList list;
    const auto first = FakeDecoder::DefaultRecord(1);
    EXPECT_EQ(list.Add("decoder-1", first.data(), 316), DecoderList::Added::kRow);
    // Another source with a known id: the id decides, and the row keeps the source of the first
    // reply, as checked below.
    EXPECT_EQ(list.Add("spoofed", first.data(), 316), DecoderList::Added::kDuplicate) << "the same decoder id";
    // The id is already listed, yet the answer is kNotARecord, because the length is tested before
    // the ids are compared.
    EXPECT_EQ(list.Add("decoder-1", first.data(), 315), DecoderList::Added::kNotARecord);
    EXPECT_EQ(list.Add("decoder-1", nullptr, 316), DecoderList::Added::kNotARecord);
    ASSERT_EQ(list.Rows().size(), 1u);
    EXPECT_EQ(list.Rows()[0].source, "decoder-1");

    // Ids 2 to 1074 make 1073 more records. With id 1 listed there is room for 1023 of them, so
    // the last 50 are refused.
    for (int id = 2; id <= static_cast<int>(DecoderList::kMaxRows) + 50; ++id) {
        const auto record = FakeDecoder::DefaultRecord(id);
        list.Add("decoder-" + std::to_string(id), record.data(), 316);
    }
    EXPECT_EQ(list.Rows().size(), DecoderList::kMaxRows);
    list.Clear();
    EXPECT_TRUE(list.Rows().empty());
}

TEST(DecoderList, ColumnTexts) {
    auto bytes = FakeDecoder::DefaultRecord(7);
    EXPECT_EQ(DecoderList::ColumnTexts(RecordOf(bytes)),
              (std::vector<std::string>{"7", "hardware", "4", "Decoder 7", "PLAT-7", "10.0.0.9", "5060"}));
    // Offset 4 is decodingType; 1 equals kSoftwareDecoding, while the default record's value reads
    // as hardware.
    FakeDecoder::PutWord(bytes, 4, 1);
    EXPECT_EQ(DecoderList::ColumnTexts(RecordOf(bytes))[1], "software");
}

// Runs each edit on fresh page values of one listed record, then compares whole records to show
// that a single edit leaves the other bytes alone.
TEST(DecoderEdit, ValuesAreCheckedBeforeTheyReachTheRecord) {
    const DecoderRecord listed = RecordOf(FakeDecoder::DefaultRecord(3));
    struct Case {
        const char* name;
        void (*edit)(NetworkValues&, RegisterValues&);
        bool accepted;
        const char* errorPart;
    } cases[] = {
        {"untouched", [](NetworkValues&, RegisterValues&) {}, true, ""},
        {"decoder number 03", [](NetworkValues& n, RegisterValues&) { n.decoderNumber = 2; }, true, ""},
        {"port of letters", [](NetworkValues&, RegisterValues& r) { r.platformPort = "abc"; }, false,
         "bad_platform_port"},
        {"port too big", [](NetworkValues&, RegisterValues& r) { r.platformPort = "65536"; }, false,
         "bad_platform_port"},
        {"platform address", [](NetworkValues&, RegisterValues& r) { r.platformIp = "10.0.0"; }, false,
         "bad_platform_ip"},
        {"platform host name", [](NetworkValues&, RegisterValues& r) { r.platformIp = "cms-2.site.lan"; }, true, ""},
        {"platform host with a space", [](NetworkValues&, RegisterValues& r) { r.platformIp = "cms 2"; }, false,
         "bad_platform_ip"},
        {"platform host with an empty label", [](NetworkValues&, RegisterValues& r) { r.platformIp = "cms..lan"; },
         false, "bad_platform_ip"},
        {"platform host ending in a hyphen", [](NetworkValues&, RegisterValues& r) { r.platformIp = "cms-.lan"; },
         false, "bad_platform_ip"},
        {"platform host past its field",
         [](NetworkValues&, RegisterValues& r) { r.platformIp = std::string(60, 'a') + ".lan"; }, false,
         "bad_platform_ip"},
        {"platform address past 255", [](NetworkValues&, RegisterValues& r) { r.platformIp = "10.0.0.256"; }, false,
         "bad_platform_ip"},
        {"decoder address", [](NetworkValues& n, RegisterValues&) { n.ip = "192.168.1.300"; }, false, "bad_ip"},
        {"mask", [](NetworkValues& n, RegisterValues&) { n.mask = "mask"; }, false, "bad_mask"},
        {"gateway", [](NetworkValues& n, RegisterValues&) { n.gateway = "192.168.1"; }, false, "bad_gateway"},
        {"no gateway", [](NetworkValues& n, RegisterValues&) { n.gateway = ""; }, true, ""},
        {"MAC", [](NetworkValues& n, RegisterValues&) { n.mac = "00:11:22:33:44"; }, false, "bad_mac"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // Read anew for each case, so a malformed value from one case cannot fail the next.
        NetworkValues network = NetworkValuesOf(listed);
        RegisterValues registration = RegisterValuesOf(listed);
        one.edit(network, registration);
        DecoderRecord edited;
        std::string error;
        EXPECT_EQ(BuildEditedRecord(listed, &network, &registration, edited, error), one.accepted);
        EXPECT_NE(error.find(one.errorPart), std::string::npos) << error;
    }

    // Only what changed changes: the decoder number at offset 312, nothing else.
    NetworkValues network = NetworkValuesOf(listed);
    // Zero-based: 2 is the decoder shown as "03".
    network.decoderNumber = 2;
    DecoderRecord edited;
    std::string error;
    ASSERT_TRUE(BuildEditedRecord(listed, &network, nullptr, edited, error));
    // Expected bytes come from the fake, not from the code under test. The registration page is
    // passed as null above, so its fields must match as well.
    std::vector<uint8_t> expected = FakeDecoder::DefaultRecord(3);
    FakeDecoder::PutWord(expected, 312, 2);
    EXPECT_EQ(std::memcmp(&edited, expected.data(), 316), 0);
    EXPECT_FALSE(ChangesAddress(listed, edited));

    // No selection (a software decoder's hidden number) keeps the listed one.
    network.decoderNumber = -1;
    // The record in edited still holds number 2 from the build before. Getting the listed number
    // back shows that each build starts from the listed record, not from what the output held.
    network.ip = "192.168.9.9";
    ASSERT_TRUE(BuildEditedRecord(listed, &network, nullptr, edited, error));
    EXPECT_EQ(edited.decoderNumber, listed.decoderNumber);
    EXPECT_TRUE(ChangesAddress(listed, edited));
}

// Records as decoders send them beyond the fake's tidy ones: a decoder
// without gateway, an unzeroed C record with bytes after each text's
// terminator, a DHCP decoder reporting no address with a MAC without colons,
// a name that is no UTF-8. An untouched sheet leaves every byte as listed; a
// rename changes the name's field alone.
TEST(DecoderEdit, OnlyWhatTheOperatorChangedIsCheckedAndWritten) {
    struct Listed {
        const char* name;
        void (*shape)(std::vector<uint8_t>&);
    } records[] = {
        {"fake's record", [](std::vector<uint8_t>&) {}},
        {"empty gateway", [](std::vector<uint8_t>& r) { FakeDecoder::PutText(r, 280, 32, ""); }},
        {"bytes after terminators",
         [](std::vector<uint8_t>& r) {
             // name, platform id and address, MAC, address, mask, gateway: after each text's zero
             for (const auto& [offset, width] :
                  {std::pair<size_t, size_t>{8, 32}, {44, 32}, {80, 64}, {152, 32}, {184, 64}, {248, 32}, {280, 32}}) {
                 // First byte after the terminator: a nine-byte name at offset 8 has its zero at
                 // 17, so the filling runs from 18 to 39. A text that fills its width leaves
                 // nothing to fill.
                 const size_t end = offset + FakeDecoder::Text(r, offset, width).size() + 1;
                 // The filler varies with the offset, so a tail that was zeroed or rebuilt from
                 // the text shows up in the byte comparison.
                 for (size_t i = end; i < offset + width; ++i) r[i] = static_cast<uint8_t>(0xA5 ^ i);
             }
         }},
        {"DHCP without address, MAC without colons",
         [](std::vector<uint8_t>& r) {
             // Offset 148 is dhcp and 152 the MAC. The empty address and colonless MAC would be
             // refused if typed, but pass here because they are as listed.
             FakeDecoder::PutWord(r, 148, 1);
             FakeDecoder::PutText(r, 152, 32, "001A2B3C0003");
             // Address, mask and gateway; the address field is 64 bytes wide, the other two 32.
             for (size_t offset : {184, 248, 280}) FakeDecoder::PutText(r, offset, offset == 184 ? 64 : 32, "");
         }},
        {"name that is no UTF-8", [](std::vector<uint8_t>& r) { FakeDecoder::PutText(r, 8, 32, "Hall \xff\xfe 2"); }},
    };
    for (const Listed& one : records) {
        SCOPED_TRACE(one.name);
        std::vector<uint8_t> bytes = FakeDecoder::DefaultRecord(3);
        one.shape(bytes);
        const DecoderRecord listed = RecordOf(bytes);
        NetworkValues network = NetworkValuesOf(listed);
        RegisterValues registration = RegisterValuesOf(listed);
        DecoderRecord edited;
        std::string error;
        ASSERT_TRUE(BuildEditedRecord(listed, &network, &registration, edited, error)) << error;
        // Comparing the whole struct is sound because its members fill the 316 bytes without
        // padding.
        EXPECT_EQ(std::memcmp(&edited, &listed, sizeof edited), 0) << "an untouched sheet changes no byte";
        EXPECT_FALSE(ChangesAddress(listed, edited));

        // The other page values stay as read from the listed record, so the name is the one
        // difference the build can find.
        registration.name = "Lobby";
        ASSERT_TRUE(BuildEditedRecord(listed, &network, &registration, edited, error)) << error;
        EXPECT_EQ(std::string(edited.name), "Lobby");
        // "Lobby" takes 5 of 32 bytes; the other 27 must be zero, so no remains of the old name or
        // its tail go out behind the new one.
        EXPECT_EQ(std::vector<char>(edited.name + 5, edited.name + 32), std::vector<char>(27, 0));
        // Covers the 276 bytes from offset 40, right behind the name, to the end of the record.
        EXPECT_EQ(
            std::memcmp(&edited.screenCount, &listed.screenCount, sizeof listed - offsetof(DecoderRecord, screenCount)),
            0)
            << "only the name's field changed";
        EXPECT_FALSE(ChangesAddress(listed, edited));
    }
}

TEST(DecoderEdit, DecoderTextsReadAsAnsiTextsWithReplacementCharacters) {
    std::vector<uint8_t> bytes = FakeDecoder::DefaultRecord(4);
    // The byte 0xFF cannot occur in UTF-8, so it becomes one replacement character and the text
    // around it survives.
    FakeDecoder::PutText(bytes, 8, 32, "Hall \xff 2");
    // The first three bytes form a character; the last two begin another three-byte one and
    // together become a single replacement character.
    FakeDecoder::PutText(bytes, 44, 32, "\xe5\xa4\xa7\xe5\x8e");  // a whole character, then a cut one
    const std::vector<std::string> texts = DecoderList::ColumnTexts(RecordOf(bytes));
    EXPECT_EQ(texts[3], "Hall \uFFFD 2");
    EXPECT_EQ(texts[4], "大\uFFFD");
    // The page reads the name as the list does, so both show the operator the same text.
    EXPECT_EQ(RegisterValuesOf(RecordOf(bytes)).name, "Hall \uFFFD 2");
}

// The listed address is empty and the page leaves it so. An unchanged field normally goes
// unchecked, but switching DHCP off makes the address required.
TEST(DecoderEdit, SwitchingDhcpOffAsksForAnAddress) {
    std::vector<uint8_t> bytes = FakeDecoder::DefaultRecord(5);
    FakeDecoder::PutWord(bytes, 148, 1);
    FakeDecoder::PutText(bytes, 184, 64, "");
    const DecoderRecord listed = RecordOf(bytes);
    NetworkValues network = NetworkValuesOf(listed);
    network.dhcp = false;
    DecoderRecord edited;
    std::string error;
    EXPECT_FALSE(BuildEditedRecord(listed, &network, nullptr, edited, error));
    EXPECT_EQ(error, "bad_ip");
    // With the address given, the mask as listed is enough for the build to pass.
    network.ip = "192.168.1.40";
    ASSERT_TRUE(BuildEditedRecord(listed, &network, nullptr, edited, error)) << error;
    EXPECT_EQ(edited.dhcp, 0);
    EXPECT_TRUE(ChangesAddress(listed, edited));
}

TEST(DecoderEdit, LongTextsAreCutWithinTheirFieldsAndCharacters) {
    const DecoderRecord listed = RecordOf(FakeDecoder::DefaultRecord(3));
    RegisterValues registration = RegisterValuesOf(listed);
    // The field keeps 31 bytes and a terminator. After 20 letters 11 bytes remain: three
    // characters of 3 bytes bring it to 29, and a fourth would need 32, so the cut falls before
    // it.
    registration.name = std::string(20, 'a') + "解码器名称";  // 20 + 15 bytes
    DecoderRecord edited;
    std::string error;
    ASSERT_TRUE(BuildEditedRecord(listed, nullptr, &registration, edited, error));
    EXPECT_EQ(std::string(edited.name), std::string(20, 'a') + "解码器");
    // The port text was not edited, so the listed number stays.
    EXPECT_EQ(edited.platformPort, 5060);
}

}  // namespace
