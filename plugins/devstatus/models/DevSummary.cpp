/*
 * Joins labels and counts into one line; off line is total less online, so 120 devices with 89 on
 * line show 31 and 74%.
 */
#include "plugins/devstatus/models/DevSummary.h"

// Multiplying first matters: online / total would round to 0.
int OnlineRate(int total, int online) { return total > 0 ? online * 100 / total : 0; }

std::wstring EmptySummary(const SummaryLabels& labels) {
    return labels.region + L"  " + labels.online + L"  " + labels.offline + L"  " + labels.rate + L"  ";
}

std::wstring SummaryText(const SummaryLabels& labels, const std::wstring& region, int total, int online) {
    return labels.region + L" " + region + L"  " + labels.online + L" " + std::to_wstring(online) + L"  " +
           labels.offline + L" " + std::to_wstring(total - online) + L"  " + labels.rate + L" " +
           std::to_wstring(OnlineRate(total, online)) + L"%";
}
