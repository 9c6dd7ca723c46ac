#pragma once
// What the stream-header and media-information queries read from the SDP.
#include <string>

#include "stream/KolStream.h"

// The whole SDP text with its terminating zero: 0, or -3 when it does not fit.
int32_t CopySdpHeader(const std::string& sdp, ZStreamHeaderBuffer& buffer);
// The first Base64 item of "decode-header=" in the SDP: a 4-byte big-endian
// length followed by the header bytes. 0, -1 (missing or unusable), -3 (too small).
int32_t CopyDecodeHeader(const std::string& sdp, ZStreamHeaderBuffer& buffer);
// Picture size from the first sequence parameter set of "sprop-parameter-sets".
bool PictureSizeFromSprop(const std::string& spropParameterSets, ZStreamMediaInfo& info);
