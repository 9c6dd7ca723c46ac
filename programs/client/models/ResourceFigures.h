#pragma once
// Processor load and memory figures from /proc, and the look they give the
// logo button of the host view.
#include <cstdint>
#include <string>

// Idle and total jiffies of all processors, from the "cpu" line of /proc/stat.
struct CpuSample {
    uint64_t idle = 0;
    uint64_t total = 0;
};
// False when the text has no usable "cpu" line.
bool ParseProcStat(const std::string& text, CpuSample& sample);
// Load in percent between two samples (rounded); false when no time passed.
bool CpuLoadBetween(const CpuSample& first, const CpuSample& second, int& percent);

// Total and used (total less available) physical memory in MiB from
// /proc/meminfo; false when MemTotal or MemAvailable is missing.
bool ParseMemInfo(const std::string& text, uint64_t& totalMiB, uint64_t& usedMiB);

// The whole file, "" when it cannot be read.
std::string ReadProcFile(const char* path);

// Warning when the load or the memory in use is at 80 % or more. A total of 0
// never warns for memory (the pass is skipped by the caller).
bool IsResourceWarning(int cpuPercent, uint64_t usedMiB, uint64_t totalMiB);

// Whether a display pass may show figures: a load within 0..100, a non-zero
// total and no more in use than the total.
bool FiguresUsable(int cpuPercent, uint64_t usedMiB, uint64_t totalMiB);

// The text "sys_info" filled with (load, used, total); only %d and %% are
// honoured, so a changed language file cannot read stray arguments.
std::wstring FormatSysInfo(const std::wstring& format, int cpuPercent, uint64_t usedMiB, uint64_t totalMiB);
