/*
 * Builds the name under which a played record's cache is kept and decides at playback start
 * whether that cache can be played again. The folder text goes into the base name, and the base
 * name goes through the check into the writer. The check leaves the writer closed with either
 * result, so the caller opens the files itself afterwards.
 */
#include "record/RecordCache.h"

#include <sys/stat.h>

#include <cstdio>

namespace {

std::string FileNameSafe(const std::string& text) {
    std::string safe = text;
    for (char& c : safe) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) c = '_';
    }
    return safe;
}

}  // namespace

std::string RecordCacheFolder(const std::string& moduleDir) {
    std::string folder = moduleDir;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += "cache";
    ::mkdir(folder.c_str(), 0755);
    // A folder that exists makes mkdir fail without harm. It creates one level, so `moduleDir`
    // must already exist.
    return folder + "/";
}

std::string RecordCacheBaseName(const std::string& folder, const std::string& beginTime, int recordType,
                                const std::string& channelId, int storeType) {
    std::string name = folder;
    if (!name.empty() && name.back() != '/') name += '/';
    name += FileNameSafe(beginTime) + "-" + std::to_string(recordType) + "-" + FileNameSafe(channelId) + "-" +
            std::to_string(storeType) + "-P";
    return name;
}

CacheReuse CheckCacheReuse(CFileEdit& writer, const std::string& baseName, uint64_t endTime) {
    writer.SetFileName(baseName);
    bool bufOpen = writer.OpenBufFile(CFileEdit::OPEN_EXISTING) != 0;
    // The index is tried only after the data file opened, so a lone ".cue" ends in kFresh too.
    bool cueOpen = bufOpen && writer.OpenCueFile(CFileEdit::OPEN_EXISTING) != 0;
    CacheIndexEntry last{};
    if (cueOpen && writer.ReadLastEntry(&last) != 0 && last.type == kCacheTypeEnd && last.time == endTime) {
        writer.CloseFiles(0);
        return CacheReuse::kReused;
    }
    // Also a ".cue" left without its ".buf": its CREATE_NEW would fail forever.
    writer.CloseFiles(1);
    return CacheReuse::kFresh;
}
