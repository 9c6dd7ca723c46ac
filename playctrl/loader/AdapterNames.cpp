/*
 * Answers what the loader asks about an adapter by its name, from a fixed table and short lists,
 * ignoring case. Only names in the table yield a library path, so a caller's text never becomes
 * part of one.
 */
#include "playctrl/loader/AdapterNames.h"

#include "common/StringUtil.h"

namespace {

struct KnownAdapter {
    const char* name;
    int streamKind;
};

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

// Returns the table's spelling, not the caller's: "zevoplayctrltav" gives "ZevoPlayCtrlTav", which
// matters for paths on a case-sensitive file system.
std::string KnownAdapterName(const std::string& name) {
    const KnownAdapter* adapter = FindAdapter(name);
    return adapter != nullptr ? adapter->name : "";
}

int StreamKindOfAdapter(const std::string& name) {
    const KnownAdapter* adapter = FindAdapter(name);
    // No table entry uses 0, so it stands for an unknown adapter.
    return adapter != nullptr ? adapter->streamKind : 0;
}

bool AdapterWaitsForPictureSize(const std::string& name) {
    return IsOneOf(name, {"ZevoPlayCtrlHBN", "ZevoPlayCtrlBSM", "ZevoPlayCtrlTav", "ZevoPlayCtrlRWK"});
}

bool IsMakerAdapter(const std::string& name) { return StrCompareNoCase(name, "ZevoPlayCtrlTav") == 0; }

std::string DecodingAdapterName(const std::string& name) {
    if (IsOneOf(name, {"ZevoPlayCtrlHBN", "ZevoPlayCtrlBSM", "ZevoPlayCtrlRWK"})) return "ZevoPlayCtrlTav";
    // Other names, unknown ones included, come back as they were given.
    return name;
}

std::string AdapterLibraryPath(const std::string& folder, const std::string& name) {
    std::string known = KnownAdapterName(name);
    if (known.empty() || folder.empty()) return "";
    // The folder must end with a slash, as none is added after it.
    return folder + known + "/" + known + ".so";
}
