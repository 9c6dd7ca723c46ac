/*
 * Lists serial ports by scanning a device folder for known name prefixes followed by a number.
 * Names that pass SplitPortName, and for ttyS the hardware check, are sorted by prefix and number
 * and returned as full paths.
 */
#include "platform/serial/SerialPortList.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {
constexpr const char* kPrefixes[] = {"ttyS", "ttyUSB", "ttyACM"};

// The prefix of a serial port name and its number; false for any other name.
bool SplitPortName(const std::string& name, std::string& prefix, long& number) {
    for (const char* candidate : kPrefixes) {
        const std::string start(candidate);
        // A bare prefix such as "ttyUSB" has no number and is passed over.
        if (name.size() <= start.size() || name.compare(0, start.size(), start) != 0) continue;
        const std::string digits = name.substr(start.size());
        // Six digits at most keep the number well within a long.
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 6) continue;
        prefix = start;
        number = std::strtol(digits.c_str(), nullptr, 10);
        return true;
    }
    return false;
}

// A ttyS port the kernel reserved but found no chip for reports type 0.
bool HasNoHardware(const std::string& ttyClassFolder, const std::string& name) {
    std::ifstream typeFile(ttyClassFolder + "/" + name + "/type");
    int type = -1;
    // When the type file is absent or unreadable the port counts as real and stays listed.
    return typeFile >> type && type == 0;
}

struct PortName {
    std::string prefix;
    long number;
    std::string name;
};
}  // namespace

std::vector<std::string> ListSerialPorts(const std::string& deviceFolder, const std::string& ttyClassFolder) {
    std::vector<PortName> found;
    // closedir runs on every way out, but not for a null folder.
    std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(deviceFolder.c_str()), closedir);
    if (!folder) return {};
    while (const dirent* entry = readdir(folder.get())) {
        PortName port{{}, 0, entry->d_name};
        if (!SplitPortName(port.name, port.prefix, port.number)) continue;
        if (port.prefix == "ttyS" && HasNoHardware(ttyClassFolder, port.name)) continue;
        found.push_back(port);
    }
    std::sort(found.begin(), found.end(), [](const PortName& a, const PortName& b) {
        // Comparing numbers rather than text puts ttyS2 before ttyS10; the prefixes give ttyACM,
        // ttyS, ttyUSB.
        return a.prefix != b.prefix ? a.prefix < b.prefix : a.number < b.number;
    });
    std::vector<std::string> paths;
    for (const PortName& port : found) paths.push_back(deviceFolder + "/" + port.name);
    return paths;
}
