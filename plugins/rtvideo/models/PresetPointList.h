#pragma once
// A channel's preset points read into the caller's list. The rows land in
// a sink made for this one request, so a page that closes while the request
// waits for the CMS leaves the request nothing freed to write into.
#include <vector>

#include "device/config/ConfigRecords.h"

class IPTZCfg;

// The request's result; `points` holds the list the CMS gave when it is 0.
int ReadPresetPoints(IPTZCfg& ptz, const char* guId, const char* domainId, const char* route,
                     std::vector<PresetPoint>& points);
