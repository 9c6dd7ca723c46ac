#pragma once
// What an adapter asks for when a recording starts, and the opened file it
// hands back to CAdapterRecorder.
#include <cstdint>
#include <string>

#include "common/WinTypes.h"
#include "playctrl/record/RecordWriterPtr.h"

struct RecordRequest {
    std::string name;       // path without extension
    int32_t format = 0;     // window recordings: 0 Matroska, 1 AVI, 2 raw
    bool main = false;      // the object's main recording
    HWND window = nullptr;  // the window recorded (the play window for the main one)
};

struct RecordingFile {
    RecordWriterPtr writer;    // opened, header written
    std::string fileName;      // full name with extension, as events carry it
    uint32_t headerBytes = 0;  // counted towards a size limit
};

// Longest recording name with its extension (the adapters' 324-byte buffer).
constexpr size_t kRecordNameMax = 322;

// `name` + `extension` into `fileName`; false when it would be longer than
// kRecordNameMax (the name is never cut, which would change its extension).
bool FormatRecordName(const std::string& name, const char* extension, std::string& fileName);
