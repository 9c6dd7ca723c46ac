#pragma once
// The serial ports a machine has, by device path, for the operator to choose
// from. Any other path (a pseudo-terminal, say) can be typed and opened too.
#include <string>
#include <vector>

// /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* in natural order (ttyS2 before
// ttyS10). A ttyS entry whose kernel port type is 0 has no hardware behind it
// and is left out. The folders are parameters so tests can give their own.
std::vector<std::string> ListSerialPorts(const std::string& deviceFolder = "/dev",
                                         const std::string& ttyClassFolder = "/sys/class/tty");
