#pragma once
// The writers the adapters record with, each opened for one RecordRequest.
// Both return 0 with `file` filled, or the adapters' error code; a failed
// start leaves no open file behind.
#include <cstdint>
#include <vector>

#include "playctrl/record/RecordingFile.h"
#include "record/RecordFileChoice.h"

// The maker's adapter, named and written as record/RecordFileChoice.h rules for
// it: the main recording and format 0 in Matroska (".mkv", given the picture
// size and 8000 Hz audio), format 1 in AVI (".avi"), format 2 raw (".hbn": the
// vendor header, when there is one, then the payloads). Any other format, a
// writer that cannot be made or opened, or a header that cannot be written
// gives -3008.
int32_t OpenMakerRecording(const RecordRequest& request, int32_t width, int32_t height,
                           const std::vector<uint8_t>& vendorHeader, RecordingFile& file);

// The vendor adapters (`adapterName`, "ZevoPlayCtrlHIK", ...): raw files named
// by the same rule (".hik", ".hbn", ".xmt" or ".dah"), created anew over any
// old file. With `header` its bytes come first (all of them, or the file is
// deleted and the result is -3008). A file that cannot be created gives the
// system's error number (positive).
int32_t OpenVendorRecording(const RecordRequest& request, const char* adapterName, const std::vector<uint8_t>* header,
                            RecordingFile& file);
