#pragma once
// Whether this process has a shared library of the given name (without
// ".so") mapped: what a test checks to see that a module was loaded or let go.
#include <fstream>
#include <string>

inline bool ModuleMapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name + ".so") != std::string::npos) return true;
    return false;
}
