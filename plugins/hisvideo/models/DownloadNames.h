#pragma once
// Names of downloaded records. Channel names come from the CMS, so a name made
// from one is cleaned before it becomes part of a path; partial files and
// reservation markers are found again only by their exact names.
#include <string>

#include "record/RecordFileChoice.h"

// `text` made safe as one file name: path separators, wildcards, quotes,
// control characters and other characters no file name should hold become
// "_", a name of dots only becomes "_", and it is cut to `maxBytes` without
// splitting a UTF-8 character. Never empty.
std::string SanitiseFileName(const std::string& text, size_t maxBytes = 120);

// The file of a download of the named adapter with the download format
// setting (0 Matroska, any other AVI), by the one recording rule: ".mkv" or
// ".avi" for the maker's frames, the vendor's raw file for vendor streams.
RecordFileChoice DownloadFileChoice(const std::string& adapterName, int fileFormat);

// What a download target stands for: the choice of either format whose
// extension ends `targetPath` (without regard to case); kNone when neither does.
RecordFileChoice DownloadFileOfPath(const std::string& adapterName, const std::string& targetPath);

// "<stem>[<prefix><percent>%]<ext>": the name a stopped download keeps
// (a.mkv at 45 % with prefix "P" becomes a[P45%].mkv).
std::string PartialDownloadName(const std::string& targetPath, const std::string& prefix, int percent);

// The reservation marker of a target: "<cache folder><target's file name>.temp".
std::string ReservationMarkerPath(const std::string& cacheFolder, const std::string& targetPath);

// The file name part of a path (after the last "/").
std::string FileNameOf(const std::string& path);
