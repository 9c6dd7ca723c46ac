// The one rule that names a recording's file and picks its writer, as a table
// of adapters and formats, and the file a name stands for.
#include <gtest/gtest.h>

#include "record/RecordFileChoice.h"

namespace {

using Kind = RecordWriterKind;

// Checks writer and extension from one call, so the two cannot drift apart. For adapters without a
// vendor file the format decides, and unknown formats 3 and -1 give no writer and an empty
// extension. For vendor adapters even format 7 gives the raw writer, and the lower-case name
// matches as well.
TEST(RecordFileChoice, TheAdapterAndTheFormatPickNameAndWriterTogether) {
    struct Case {
        const char* adapter;
        int format;
        Kind writer;
        const char* extension;
    } cases[] = {
        {"ZevoPlayCtrlTav", kRecordFormatMatroska, Kind::kMatroska, ".mkv"},
        {"ZevoPlayCtrlTav", kRecordFormatAvi, Kind::kAvi, ".avi"},
        {"ZevoPlayCtrlTav", kRecordFormatRaw, Kind::kRaw, ".hbn"},
        {"ZevoPlayCtrlTav", 3, Kind::kNone, ""},
        {"ZevoPlayCtrlTav", -1, Kind::kNone, ""},
        {"ZevoPlayCtrlBSM", kRecordFormatAvi, Kind::kAvi, ".avi"},
        {"", kRecordFormatMatroska, Kind::kMatroska, ".mkv"},
        // A vendor's stream is raw in its vendor's file whatever the format.
        {"ZevoPlayCtrlHIK", kRecordFormatMatroska, Kind::kRaw, ".hik"},
        {"zevoplayctrlhik", kRecordFormatAvi, Kind::kRaw, ".hik"},
        {"ZevoPlayCtrlDAH", kRecordFormatMatroska, Kind::kRaw, ".dah"},
        {"ZevoPlayCtrlHBN", kRecordFormatAvi, Kind::kRaw, ".hbn"},
        {"ZevoPlayCtrlXMT", kRecordFormatRaw, Kind::kRaw, ".xmt"},
        {"ZevoPlayCtrlTPS", 7, Kind::kRaw, ".tps"},
    };
    for (const Case& c : cases) {
        const RecordFileChoice choice = ChooseRecordFile(c.adapter, c.format);
        EXPECT_EQ(choice.writer, c.writer) << c.adapter << " " << c.format;
        EXPECT_EQ(choice.extension, c.extension) << c.adapter << " " << c.format;
    }
}

// The reverse lookup depends on the formats offered as well as on the adapter. Upper and lower
// case in the extension make no difference, and a bare "mkv" without a dot names nothing.
TEST(RecordFileChoice, ANameStandsForTheChoiceWhoseExtensionEndsIt) {
    // Raw is left out, so ".hbn" finds no writer in the loop below. A vendor adapter still gets
    // its raw file, because its choice does not depend on the format. Being a named object, the
    // list keeps its array alive for the whole test.
    const std::initializer_list<int> downloadFormats = {kRecordFormatMatroska, kRecordFormatAvi};
    struct Case {
        const char* adapter;
        const char* path;
        Kind writer;
    } cases[] = {
        {"ZevoPlayCtrlTav", "/d/rec.mkv", Kind::kMatroska},
        {"ZevoPlayCtrlTav", "/d/rec.Avi", Kind::kAvi},
        {"ZevoPlayCtrlTav", "/d/rec.hbn", Kind::kNone},
        {"ZevoPlayCtrlTav", "/d/rec.hik", Kind::kNone},
        {"ZevoPlayCtrlTav", "mkv", Kind::kNone},
        {"ZevoPlayCtrlHIK", "/d/rec.HIK", Kind::kRaw},
        {"ZevoPlayCtrlHIK", "/d/rec.mkv", Kind::kNone},
        {"ZevoPlayCtrlDAH", "/d/rec.dav", Kind::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordFileOfPath(c.adapter, c.path, downloadFormats).writer, c.writer) << c.adapter << " " << c.path;
    // The same ".hbn" name is accepted once raw is among the formats offered.
    EXPECT_EQ(RecordFileOfPath("ZevoPlayCtrlTav", "/d/rec.hbn", {kRecordFormatRaw}).writer, Kind::kRaw);
}

}  // namespace
