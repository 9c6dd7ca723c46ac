#pragma once
// Which device the keyboard's stored port means. The settings keep the
// chosen device path ("serial_path") beside the port number ("serial_port"),
// so any path can be chosen, a pseudo-terminal too. Settings without a path
// name the port by number alone: number n is /dev/ttyS(n-1), as the first
// serial port is port 1. A path that is no /dev/ttyS device is stored with
// number 0.
#include <string>

std::string SerialPathOfNumber(int number);
int SerialNumberOfPath(const std::string& path);
// The stored path when there is one, else the port by its number.
std::string StoredSerialPath(const std::string& storedPath, int number);
