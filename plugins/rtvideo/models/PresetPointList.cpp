/*
 * Fetches a channel's presets by handing the PTZ interface a callback sink that copies matching
 * rows into the caller's vector.
 */
#include "plugins/rtvideo/models/PresetPointList.h"

#include "common/ReleasePtr.h"
#include "device/config/IPTZCfg.h"
#include "plugins/rtvideo/models/CDataLogCB.h"

namespace {

void CollectPoint(int32_t, int32_t kind, const void* row, int32_t size, void* user) {
    auto& points = *static_cast<std::vector<PresetPoint>*>(user);
    // A begin notice drops what came before, so a restarted answer leaves no duplicates.
    if (kind == kDataLogBegin) points.clear();
    // A row of another size is skipped, because reading it as a PresetPoint would misread its
    // bytes.
    if (kind == kDataLogRow && row && size == static_cast<int32_t>(sizeof(PresetPoint)))
        points.push_back(*static_cast<const PresetPoint*>(row));
}

}  // namespace

int ReadPresetPoints(IPTZCfg& ptz, const char* guId, const char* domainId, const char* route,
                     std::vector<PresetPoint>& points) {
    points.clear();
    const ReleasePtr<CDataLogCB> sink(CDataLogCB::Create());
    sink->handler = &CollectPoint;
    sink->user = &points;
    return ptz.GetPresetPointSet(guId, domainId, route, sink.get());
}
