#pragma once
// A map layer's owner that does nothing with what the layer asks of it: the
// e-map benchmarks measure the layer alone.
#include <string>

#include "plugins/emap/view/IEMapLayerOwner.h"

class IdleMapLayerOwner : public IEMapLayerOwner {
public:
    std::string LoginDomainId() const override { return "1000"; }
    std::string CmsHost() const override { return "127.0.0.1"; }
    void ClearAlarm(const std::string&) override {}
    void GotoMap(int, const std::string&) override {}
    void OpenVideo(const MapVideoRequest&) override {}
    void MapPictureFailed() override {}
};
