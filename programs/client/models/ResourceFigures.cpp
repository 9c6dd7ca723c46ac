/*
 * Turns the text of /proc/stat and /proc/meminfo into a processor load and MiB figures, then
 * judges and formats them. The parsers take text, not a path, so ReadProcFile supplies live data
 * while a test can pass a string. A load needs two samples from ParseProcStat taken at different
 * times, which CpuLoadBetween compares; memory needs a single reading. No state is kept between
 * calls.
 */
#include "client/models/ResourceFigures.h"

#include "language/TextTemplate.h"

#include <fstream>
#include <sstream>

bool ParseProcStat(const std::string& text, CpuSample& sample) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The blank after "cpu" picks the line that sums all processors; "cpu0" and the like fail
        // on their fourth character.
        if (line.compare(0, 4, "cpu ") != 0) continue;
        std::istringstream fields(line.substr(4));
        uint64_t values[10] = {};
        int count = 0;
        while (count < 10 && fields >> values[count]) ++count;
        // Idle is the fourth field, so a shorter line gives no load.
        if (count < 4) return false;
        // user nice system idle iowait irq softirq steal; guest times are inside user and nice.
        sample.total = 0;
        for (int i = 0; i < count && i < 8; ++i) sample.total += values[i];
        sample.idle = values[3] + (count > 4 ? values[4] : 0);
        return true;
    }
    return false;
}

bool CpuLoadBetween(const CpuSample& first, const CpuSample& second, int& percent) {
    // Also keeps the division below from a zero divisor and the unsigned differences from
    // wrapping.
    if (second.total <= first.total || second.idle < first.idle) return false;
    const double total = static_cast<double>(second.total - first.total);
    const double idle = static_cast<double>(second.idle - first.idle);
    // Total up by 600 and idle by 300 gives 50.5, cut to 50.
    percent = static_cast<int>(100.0 - idle * 100.0 / total + 0.5);
    return true;
}

bool ParseMemInfo(const std::string& text, uint64_t& totalMiB, uint64_t& usedMiB) {
    std::istringstream lines(text);
    std::string line;
    uint64_t totalKiB = 0, availableKiB = 0;
    bool haveTotal = false, haveAvailable = false;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        uint64_t value = 0;
        if (!(fields >> name >> value)) continue;
        if (name == "MemTotal:") {
            totalKiB = value;
            haveTotal = true;
        } else if (name == "MemAvailable:") {
            availableKiB = value;
            haveAvailable = true;
        }
    }
    if (!haveTotal || !haveAvailable) return false;
    totalMiB = totalKiB / 1024;
    // In use: total less available, each in whole MiB as the figures are shown.
    const uint64_t availableMiB = availableKiB / 1024;
    usedMiB = totalMiB >= availableMiB ? totalMiB - availableMiB : 0;
    return true;
}

std::string ReadProcFile(const char* path) {
    std::ifstream file(path);
    if (!file) return std::string();
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool IsResourceWarning(int cpuPercent, uint64_t usedMiB, uint64_t totalMiB) {
    if (cpuPercent >= 80) return true;
    // Whole-number division rounds down: 799 of 1000 gives 79 and does not warn.
    return totalMiB != 0 && usedMiB * 100 / totalMiB >= 80;
}

bool FiguresUsable(int cpuPercent, uint64_t usedMiB, uint64_t totalMiB) {
    return cpuPercent >= 0 && cpuPercent <= 100 && totalMiB != 0 && usedMiB <= totalMiB;
}

std::wstring FormatSysInfo(const std::wstring& format, int cpuPercent, uint64_t usedMiB, uint64_t totalMiB) {
    return FillTemplate(format, {}, {cpuPercent, static_cast<long long>(usedMiB), static_cast<long long>(totalMiB)});
}
