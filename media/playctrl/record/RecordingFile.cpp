/*
 * Builds a recording's file name, refusing an embedded NUL, at which C file functions would cut
 * it.
 */
#include "playctrl/record/RecordingFile.h"

bool FormatRecordName(const std::string& name, const char* extension, std::string& fileName) {
    std::string full = name + extension;
    if (full.size() > kRecordNameMax || full.find('\0') != std::string::npos) return false;
    fileName = full;
    return true;
}
