#pragma once
// MD5 (RFC 1321) as RTSP Digest authorisation needs it: the hex digest of a text.
#include <string>

namespace rtsp {

std::string Md5Hex(const std::string& data);

}  // namespace rtsp
