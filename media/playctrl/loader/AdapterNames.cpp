/*
 * Answers what the loader and sessions ask about an adapter from its name alone, and picks an
 * adapter for a recording from its path. Names are looked up without regard to case in one fixed
 * table, whose own spelling is what goes into library paths. Nothing here touches the disk or
 * keeps state, so the functions can be called in any order.
 */
#include "playctrl/loader/AdapterNames.h"

#include <cctype>
#include <cstring>

#include "common/StringUtil.h"

namespace {

struct KnownAdapter {
    const char* name;
    int streamKind;
};

// Kinds start at 1, which leaves 0 free to mean that the name is unknown.
const KnownAdapter kAdapters[] = {
    {"ZevoPlayCtrlTav", 1}, {"ZevoPlayCtrlHIK", 2}, {"ZevoPlayCtrlDAH", 3}, {"ZevoPlayCtrlHBN", 4},
    {"ZevoPlayCtrlBSM", 6}, {"ZevoPlayCtrlRWK", 7}, {"ZevoPlayCtrlXMT", 8}, {"ZevoPlayCtrlTPS", 9},
};

const KnownAdapter* FindAdapter(const std::string& name) {
    for (const KnownAdapter& adapter : kAdapters)
        if (StrCompareNoCase(name, adapter.name) == 0) return &adapter;
    return nullptr;
}

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* candidate : names)
        if (StrCompareNoCase(name, candidate) == 0) return true;
    return false;
}

}  // namespace

std::string KnownAdapterName(const std::string& name) {
    const KnownAdapter* adapter = FindAdapter(name);
    return adapter != nullptr ? adapter->name : "";
}

int StreamKindOfAdapter(const std::string& name) {
    const KnownAdapter* adapter = FindAdapter(name);
    return adapter != nullptr ? adapter->streamKind : 0;
}

bool AdapterWaitsForPictureSize(const std::string& name) {
    return IsOneOf(name, {"ZevoPlayCtrlHBN", "ZevoPlayCtrlBSM", "ZevoPlayCtrlTav", "ZevoPlayCtrlRWK"});
}

bool IsMakerAdapter(const std::string& name) { return StrCompareNoCase(name, "ZevoPlayCtrlTav") == 0; }

// A name outside the list comes back as given, known or not, so this is no check of the name.
std::string DecodingAdapterName(const std::string& name) {
    if (IsOneOf(name, {"ZevoPlayCtrlHBN", "ZevoPlayCtrlBSM", "ZevoPlayCtrlRWK"})) return "ZevoPlayCtrlTav";
    return name;
}

std::string AdapterLibraryPath(const std::string& folder, const std::string& name) {
    std::string known = KnownAdapterName(name);
    // An empty folder is refused too, or the result would be a relative path.
    if (known.empty() || folder.empty()) return "";
    return folder + known + "/" + known + ".so";
}

namespace {

bool EndsWithNoCase(const std::string& text, const char* tail) {
    size_t length = std::strlen(tail);
    return text.size() >= length && StrCompareNoCase(text.substr(text.size() - length), tail) == 0;
}

const char* const kContainerExtensions[] = {".MKV", ".AVI", ".MP4"};

}  // namespace

// Marks are tried in table order and the first hit wins: "a_DAH_b.HIK" gives the HIK adapter. They
// count anywhere in the path, folder names included, while the container extensions count only at
// its end.
std::string AdapterOfRecordingPath(const std::string& path) {
    std::string upper = path;
    // toupper is undefined for negative values, which bytes above 127 would be where char is
    // signed.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    const struct {
        const char* mark;
        const char* adapter;
    } kMarks[] = {
        {"HIK", "ZevoPlayCtrlHIK"}, {"DAH", "ZevoPlayCtrlDAH"}, {"HBN", "ZevoPlayCtrlHBN"}, {"XMT", "ZevoPlayCtrlXMT"}};
    for (const auto& mark : kMarks) {
        const std::string kind = mark.mark;
        if (upper.find("_" + kind + "_") != std::string::npos || upper.find("." + kind) != std::string::npos)
            return mark.adapter;
    }
    for (const char* extension : kContainerExtensions)
        if (EndsWithNoCase(upper, extension)) return "ZevoPlayCtrlHBN";
    return "";
}

// Stricter than AdapterOfRecordingPath: "clip_HIK_1.dat" has an adapter there but is refused here,
// since only the ending counts.
bool IsPlayableRecordingName(const std::string& path) {
    for (const char* extension : {".HIK", ".DAH", ".HBN", ".XMT"})
        if (EndsWithNoCase(path, extension)) return true;
    for (const char* extension : kContainerExtensions)
        if (EndsWithNoCase(path, extension)) return true;
    return false;
}
