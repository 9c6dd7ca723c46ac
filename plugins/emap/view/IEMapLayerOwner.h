#pragma once
// What the map layer needs of the map manager that owns it.
#include <string>

#include "plugins/emap/models/MapVideoRequest.h"

class IZevoCommand;

class IEMapLayerOwner {
public:
    virtual std::string LoginDomainId() const = 0;
    // The CMS server's address: the map server of maps without their own.
    virtual std::string CmsHost() const = 0;
    // The operator cleared the blinking of a GU: its kept linkage records are marked cleared.
    virtual void ClearAlarm(const std::string& guId) = 0;
    // A hot spot was double-clicked: show map `mapId` of `domainId`.
    virtual void GotoMap(int mapId, const std::string& domainId) = 0;
    // Open (or bring forward and re-aim) the live pop-up of a video element.
    virtual void OpenVideo(const MapVideoRequest& request) = 0;
    // The picture of the map loaded last could not be fetched or decoded: its
    // fetch has ended, the layer shows the "not found" picture and no elements.
    virtual void MapPictureFailed() = 0;

protected:
    virtual ~IEMapLayerOwner() = default;
};
