/*
 * Makes and takes apart the names of download files. Text is cleaned character by character, then
 * cut, then checked for being empty or all dots, so the last check also catches what the cut left
 * over. The file choices are passed on to the shared recording rule, and the other functions work
 * on the path text alone without touching the disk.
 */
#include "plugins/hisvideo/models/DownloadNames.h"

#include <cstdio>
#include <cstring>

#include "common/StringUtil.h"

namespace {

// Bytes from 0x80 up are let through, which keeps UTF-8 characters whole.
bool Unwanted(unsigned char c) { return c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr; }

// Cuts to at most `maxBytes` at a character boundary of UTF-8.
std::string CutUtf8(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // Steps back while the first byte to be dropped is a continuation byte. Cutting a two-byte
    // character to 1 byte therefore ends at 0 and gives an empty string.
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

std::string SanitiseFileName(const std::string& text, size_t maxBytes) {
    std::string clean;
    for (char c : text) clean += Unwanted(static_cast<unsigned char>(c)) ? '_' : c;
    clean = CutUtf8(clean, maxBytes == 0 ? 1 : maxBytes);
    // An empty string has no character other than a dot either, so it becomes "_" too.
    if (clean.find_first_not_of('.') == std::string::npos) clean = "_";
    return clean;
}

RecordFileChoice DownloadFileChoice(const std::string& adapterName, int fileFormat) {
    return ChooseRecordFile(adapterName, fileFormat != 0 ? kRecordFormatAvi : kRecordFormatMatroska);
}

RecordFileChoice DownloadFileOfPath(const std::string& adapterName, const std::string& targetPath) {
    return RecordFileOfPath(adapterName, targetPath, {kRecordFormatMatroska, kRecordFormatAvi});
}

std::string PartialDownloadName(const std::string& targetPath, const std::string& prefix, int percent) {
    // The last four characters count as the extension, which fits ".mkv" and ".avi"; for a shorter
    // path the bracket comes first.
    size_t cut = targetPath.size() >= 4 ? targetPath.size() - 4 : 0;
    std::string name = targetPath.substr(0, cut);
    StrFormat(name, "%s[%s%d%%]%s", targetPath.substr(0, cut).c_str(), prefix.c_str(), percent,
              targetPath.substr(cut).c_str());
    return name;
}

std::string FileNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ReservationMarkerPath(const std::string& cacheFolder, const std::string& targetPath) {
    return cacheFolder + FileNameOf(targetPath) + ".temp";
}
