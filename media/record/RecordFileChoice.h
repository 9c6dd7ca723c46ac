#pragma once
// The one rule that names a recording's file and picks its writer. The adapter
// whose stream is written and the chosen format decide both together, so a
// file's extension always tells what is inside: the adapters' recordings and
// the record downloads take their names and writers from here alone.
#include <initializer_list>
#include <string>

#include "common/ZevoExport.h"

// Formats a recording is asked in.
constexpr int kRecordFormatMatroska = 0;
constexpr int kRecordFormatAvi = 1;
constexpr int kRecordFormatRaw = 2;

enum class RecordWriterKind { kNone, kMatroska, kAvi, kRaw };

struct RecordFileChoice {
    RecordWriterKind writer = RecordWriterKind::kNone;
    std::string extension;  // with its dot; empty with kNone
};

// Streams of the vendor adapters (ZevoPlayCtrlHIK, DAH, HBN, XMT and TPS, the
// name compared without regard to case) are written raw as they came, named
// after the vendor (".hik", ".dah", ".hbn", ".xmt", ".tps"), whatever the
// format. The maker's frames (any other adapter): format 0 Matroska ".mkv",
// 1 AVI ".avi", 2 raw ".hbn"; any other format: kNone.
ZEVO_EXPORT RecordFileChoice ChooseRecordFile(const std::string& adapterName, int format);

// The choice of `adapterName` among `formats` whose extension ends `path`
// (compared without regard to case); kNone when none does.
ZEVO_EXPORT RecordFileChoice RecordFileOfPath(const std::string& adapterName, const std::string& path,
                                              std::initializer_list<int> formats);
