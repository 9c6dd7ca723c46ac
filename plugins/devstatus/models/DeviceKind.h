#pragma once
// The kind of a device, read from its id: the first of "IPC", "DEC", "DVR",
// "NVR", "DVS" (in this order, case counts) that the id contains.
#include <string>

int DevTypeFromId(const std::string& puId);
