/*
 * Decides a recording's extension and writer from the adapter name and format, and finds the
 * decision that fits a given path. The path lookup asks the same chooser once per format, so both
 * directions agree.
 */
#include "record/RecordFileChoice.h"

#include "common/StringUtil.h"

namespace {

struct VendorFile {
    const char* adapterName;
    const char* extension;
};

const VendorFile kVendorFiles[] = {
    {"ZevoPlayCtrlHIK", ".hik"}, {"ZevoPlayCtrlDAH", ".dah"}, {"ZevoPlayCtrlHBN", ".hbn"},
    {"ZevoPlayCtrlXMT", ".xmt"}, {"ZevoPlayCtrlTPS", ".tps"},
};

bool EndsWithNoCase(const std::string& text, const std::string& end) {
    // The size test comes first: without it the subtraction would wrap for a text shorter than
    // `end`.
    return text.size() >= end.size() && StrCompareNoCase(text.substr(text.size() - end.size()), end) == 0;
}

}  // namespace

RecordFileChoice ChooseRecordFile(const std::string& adapterName, int format) {
    // Vendor names are tried before the format, so ZevoPlayCtrlDAH with format 0 gives ".dah", not
    // ".mkv".
    for (const VendorFile& vendor : kVendorFiles)
        if (StrCompareNoCase(adapterName, vendor.adapterName) == 0) return {RecordWriterKind::kRaw, vendor.extension};
    switch (format) {
    case kRecordFormatMatroska:
        return {RecordWriterKind::kMatroska, ".mkv"};
    case kRecordFormatAvi:
        return {RecordWriterKind::kAvi, ".avi"};
    case kRecordFormatRaw:
        return {RecordWriterKind::kRaw, ".hbn"};
    default:
        return {};
    }
}

RecordFileChoice RecordFileOfPath(const std::string& adapterName, const std::string& path,
                                  std::initializer_list<int> formats) {
    for (int format : formats) {
        RecordFileChoice choice = ChooseRecordFile(adapterName, format);
        // kNone has an empty extension, which would end any path, so it is ruled out first.
        if (choice.writer != RecordWriterKind::kNone && EndsWithNoCase(path, choice.extension)) return choice;
    }
    return {};
}
