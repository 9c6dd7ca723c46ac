// The decoder list and the checks of the parameter pages, on records made by
// the fake decoder (which writes them by its own byte offsets).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakeDecoder.h"
#include "simpletool/models/DecoderEdit.h"
#include "simpletool/models/DecoderList.h"

namespace {

// The vector must hold at least sizeof(DecoderRecord) bytes, which memcpy reads without a check.
DecoderRecord RecordOf(const std::vector<uint8_t>& bytes) {
    DecoderRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    return record;
}

TEST(DecoderList, OneRowPerDecoderAndABoundOnRows) {
    DecoderList list;
    const auto first = FakeDecoder::DefaultRecord(1);
    EXPECT_EQ(list.Add("decoder-1", first.data(), 316), DecoderList::Added::kRow);
    // Rows are told apart by the id in the record, not by the sender; the first source stays, as
    // checked below.
    EXPECT_EQ(list.Add("spoofed", first.data(), 316), DecoderList::Added::kDuplicate) << "the same decoder id";
    // One byte short, and then no data with the right length: both are refused and add no row.
    EXPECT_EQ(list.Add("decoder-1", first.data(), 315), DecoderList::Added::kNotARecord);
    EXPECT_EQ(list.Add("decoder-1", nullptr, 316), DecoderList::Added::kNotARecord);
    ASSERT_EQ(list.Rows().size(), 1u);
    EXPECT_EQ(list.Rows()[0].source, "decoder-1");

    // With id 1 already listed, kMaxRows + 50 different ids are offered in all, so the last 50
    // must be turned away.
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
              (std::vector<std::string>{"7", "硬解码", "4", "Decoder 7", "PLAT-7", "10.0.0.9", "5060"}));
    // The word at offset 4 holds the decoding type; 1 makes the type column read as software
    // decoding.
    FakeDecoder::PutWord(bytes, 4, 1);
    EXPECT_EQ(DecoderList::ColumnTexts(RecordOf(bytes))[1], "软解码");
}

TEST(DecoderEdit, ValuesAreCheckedBeforeTheyReachTheRecord) {
    const DecoderRecord listed = RecordOf(FakeDecoder::DefaultRecord(3));
    // Each refused case changes one value of an otherwise acceptable set, so the refusal can come
    // only from that value. errorPart must occur in the message, which ties the refusal to the
    // right field.
    struct Case {
        const char* name;
        void (*edit)(NetworkValues&, RegisterValues&);
        bool accepted;
        const char* errorPart;
    } cases[] = {
        {"untouched", [](NetworkValues&, RegisterValues&) {}, true, ""},
        {"decoder number 03", [](NetworkValues& n, RegisterValues&) { n.decoderNumber = 2; }, true, ""},
        {"port of letters", [](NetworkValues&, RegisterValues& r) { r.platformPort = "abc"; }, false, "平台端口"},
        {"port too big", [](NetworkValues&, RegisterValues& r) { r.platformPort = "65536"; }, false, "平台端口"},
        {"platform address", [](NetworkValues&, RegisterValues& r) { r.platformIp = "10.0.0"; }, false, "平台IP"},
        {"decoder address", [](NetworkValues& n, RegisterValues&) { n.ip = "192.168.1.300"; }, false, "解码器IP地址"},
        {"mask", [](NetworkValues& n, RegisterValues&) { n.mask = "mask"; }, false, "子网掩码"},
        {"gateway", [](NetworkValues& n, RegisterValues&) { n.gateway = ""; }, false, "网关"},
        {"MAC", [](NetworkValues& n, RegisterValues&) { n.mac = "00:11:22:33:44"; }, false, "MAC"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // Both sets are read afresh for each case, so no edit carries over to the next.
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
    network.decoderNumber = 2;
    DecoderRecord edited;
    std::string error;
    // The null registration skips that half, so its fields keep the listed bytes.
    ASSERT_TRUE(BuildEditedRecord(listed, &network, nullptr, edited, error));
    std::vector<uint8_t> expected = FakeDecoder::DefaultRecord(3);
    FakeDecoder::PutWord(expected, 312, 2);
    // All 316 bytes are compared, so this also shows that writing the same texts back leaves the
    // bytes behind their terminators as they were.
    EXPECT_EQ(std::memcmp(&edited, expected.data(), 316), 0);
    EXPECT_FALSE(ChangesAddress(listed, edited));

    // No selection (a software decoder's hidden number) keeps the listed one.
    network.decoderNumber = -1;
    network.ip = "192.168.9.9";
    ASSERT_TRUE(BuildEditedRecord(listed, &network, nullptr, edited, error));
    EXPECT_EQ(edited.decoderNumber, listed.decoderNumber);
    EXPECT_TRUE(ChangesAddress(listed, edited));
}

TEST(DecoderEdit, LongTextsAreCutWithinTheirFieldsAndCharacters) {
    const DecoderRecord listed = RecordOf(FakeDecoder::DefaultRecord(3));
    RegisterValues registration = RegisterValuesOf(listed);
    registration.name = std::string(20, 'a') + "解码器名称";  // 20 + 15 bytes
    DecoderRecord edited;
    std::string error;
    ASSERT_TRUE(BuildEditedRecord(listed, nullptr, &registration, edited, error));
    // Three characters of three bytes each end at byte 29. A fourth would end at 32 and leave no
    // room for the terminator, so it is dropped whole rather than split.
    EXPECT_EQ(std::string(edited.name), std::string(20, 'a') + "解码器");
    EXPECT_EQ(edited.platformPort, 5060);
}

}  // namespace
