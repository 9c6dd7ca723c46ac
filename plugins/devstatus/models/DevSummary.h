#pragma once
// The summary line under the device list: the region, how many of its devices
// are on line and off line, and the online rate in whole per cent.
#include <string>

struct SummaryLabels {
    std::wstring region;   // "cur_reg"
    std::wstring online;   // "dev_online"
    std::wstring offline;  // "dev_offline"
    std::wstring rate;     // "online_rate"
};

// online * 100 / total, rounded down; 0 when there are no devices.
int OnlineRate(int total, int online);
// The labels alone, each followed by two spaces (before a region is chosen).
std::wstring EmptySummary(const SummaryLabels& labels);
std::wstring SummaryText(const SummaryLabels& labels, const std::wstring& region, int total, int online);
