#pragma once
// The devices of the area shown, in list order: online notices change their
// state and mark the summary stale; the summary is redrawn at most once per
// tick, however many notices came in between.
#include <string>
#include <unordered_map>
#include <vector>

#include "plugins/devstatus/models/RegionRecords.h"

class CDeviceRoster {
public:
    void Replace(std::vector<DeviceRecord> devices);
    void Clear() { Replace({}); }

    // The first device with this id takes the state: its index, or -1 when
    // the device is not shown (nothing changes then).
    int Apply(const std::string& puId, int state);
    // Whether a notice changed a device since the last call (and clears the mark).
    bool TakeStale();

    int OnlineCount() const;
    const std::vector<DeviceRecord>& Devices() const { return m_devices; }
    const DeviceRecord* BySeq(int seq) const;

private:
    std::vector<DeviceRecord> m_devices;
    std::unordered_map<std::string, int> m_firstById;
    bool m_stale = false;
};
