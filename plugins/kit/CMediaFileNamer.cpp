/*
 * Builds a stem from the time, the tag and the channel, then tries _1, _2 and so on until neither
 * m_given nor the disk knows it. Next records each stem it gives out, because the file may be
 * written much later. Nothing here locks, so calls on one object must not overlap.
 */
#include "plugins/kit/CMediaFileNamer.h"

#include <sys/stat.h>

#include <cstdio>

namespace {
bool PathExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// What the adapters append to a recording's name.
const char* const kRecordingExtensions[] = {".mkv", ".avi", ".hbn", ".hik", ".xmt", ".dah"};
// A JPEG snapshot passes through a BMP file of the same stem.
const char* const kSnapshotExtensions[] = {".jpg", ".bmp"};
}  // namespace

CMediaFileNamer::CMediaFileNamer(Exists exists) : m_exists(exists ? std::move(exists) : Exists(PathExists)) {}

bool CMediaFileNamer::Taken(const std::string& stem, const std::string& extension) const {
    if (m_given.count(stem) != 0) return true;
    if (extension.empty()) {
        for (const char* recorded : kRecordingExtensions)
            if (m_exists(stem + recorded)) return true;
        return false;
    }
    if (m_exists(stem + extension)) return true;
    // Both snapshot extensions count whatever was asked for, so an existing BMP also blocks a JPEG
    // of the same stem.
    for (const char* snapshot : kSnapshotExtensions)
        if (m_exists(stem + snapshot)) return true;
    return false;
}

std::string CMediaFileNamer::Next(const std::string& folder, const std::tm& local, const char* tag, int channel,
                                  const std::string& extension) {
    char base[64];
    // tm_year counts from 1900 and tm_mon from 0: 5 March 2024, 14:07:09, tag REC and channel 3
    // give 20240305140709_REC_03. A second request within that second gets
    // 20240305140709_REC_03_1.
    std::snprintf(base, sizeof(base), "%04d%02d%02d%02d%02d%02d_%s_%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, tag, channel);
    // Names of earlier seconds cannot come again (the disk check covers a clock set back).
    std::string second(base, 14);
    if (second != m_second) {
        m_given.clear();
        m_second = second;
    }
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::string dotted = extension.empty() ? std::string() : "." + extension;
    std::string stem = prefix + base;
    for (int n = 1; Taken(stem, dotted); ++n) stem = prefix + base + "_" + std::to_string(n);
    m_given.insert(stem);
    return stem + dotted;
}
