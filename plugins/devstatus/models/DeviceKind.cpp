/*
 * Walks the marks and the DeviceKind values in step, so kMarks must keep the enum's order from
 * kDeviceIpc on.
 */
#include "plugins/devstatus/models/DeviceKind.h"

#include "plugins/devstatus/models/RegionRecords.h"

int DevTypeFromId(const std::string& puId) {
    static const char* const kMarks[] = {"IPC", "DEC", "DVR", "NVR", "DVS"};
    int kind = kDeviceIpc;
    for (const char* mark : kMarks) {
        if (puId.find(mark) != std::string::npos) return kind;
        ++kind;
    }
    return kDeviceUnknown;
}
