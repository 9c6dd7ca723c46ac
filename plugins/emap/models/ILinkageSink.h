#pragma once
// What the linkage queue asks of the windows while it moves records: rows of
// the alarm linkage list and blinking on the shown map. Called on the
// user-interface thread; a sink never calls back into the queue. A drain
// hands its rows and blink orders over after it released the queue's lock
// (a pop-up opened for them may wait for the CMS while the command worker
// pushes on); the other calls come with the lock held and open no pop-up.
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/emap/models/AlarmLinkRecord.h"

// One element of the shown map to blink (or to stop blinking: resetOnly).
struct BlinkOrder {
    std::string guId;
    std::string domainId;
    uint32_t start = 0;     // tick in milliseconds
    uint32_t duration = 0;  // seconds; 0xFFFFFFFF until cleared
    bool resetOnly = false;
    bool openVideo = false;
    int streamKind = 0;  // -1 the element's own stream
};

class ILinkageSink {
public:
    virtual void AddLinkageRow(const AlarmLinkRecord& record) = 0;
    virtual void RemoveLinkageRow(int seq) = 0;
    // A drain's rows in one call: the removed ones go, then the added ones
    // (oldest first) come, so the list changes once.
    virtual void ApplyLinkageRows(const std::vector<int>& removed, const std::vector<AlarmLinkRecord>& added) {
        for (int seq : removed) RemoveLinkageRow(seq);
        for (const AlarmLinkRecord& record : added) AddLinkageRow(record);
    }
    virtual void Blink(const BlinkOrder& order) = 0;
    // A drain's blink orders, in the order they were made, in one call.
    virtual void BlinkAll(const std::vector<BlinkOrder>& orders) {
        for (const BlinkOrder& order : orders) Blink(order);
    }

protected:
    virtual ~ILinkageSink() = default;
};

// What is shown when records are applied: the area of the linkage list (and
// its domain) and the map open on the layer.
struct LinkageScene {
    int areaId = -1;  // -1 when no map was shown yet
    std::string areaDomainId;
    int mapId = -1;  // -1 when no map is open
    bool tabShown = false;
    uint32_t now = 0;
};
