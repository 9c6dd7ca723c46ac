/*
 * Converts between port numbers and ttyS device paths, which count from 1 and from 0, and prefers
 * a stored path over the number.
 */
#include "plugins/tvwall/models/SerialPortPath.h"

#include <cstdlib>

namespace {
constexpr const char* kTtyS = "/dev/ttyS";
}  // namespace

std::string SerialPathOfNumber(int number) { return number >= 1 ? kTtyS + std::to_string(number - 1) : std::string(); }

int SerialNumberOfPath(const std::string& path) {
    const std::string prefix = kTtyS;
    if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()) return 0;
    const std::string digits = path.substr(prefix.size());
    // Four digits at most keep atoi within int; "/dev/ttyS12" gives 13.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 4) return 0;
    return std::atoi(digits.c_str()) + 1;
}

std::string StoredSerialPath(const std::string& storedPath, int number) {
    return storedPath.empty() ? SerialPathOfNumber(number) : storedPath;
}
