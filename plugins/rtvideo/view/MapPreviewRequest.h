#pragma once
// The record the live view hands to the e-map table through the host
// (HostViewMessage 101): the view names the window and the channel, the e-map
// draws the channel's map into that window and names the map and its area.
// Little-endian, NUL-terminated texts; the sender clears it before filling.
#include <cstddef>
#include <cstdint>

struct GuMapLocation;

#pragma pack(push, 1)
struct MapPreviewRequest {
    uint32_t window;    // handle of the window the map is drawn into
    char guId[32];      // channel id, at most 31 characters
    char domainId[32];  // the channel's domain from the map location, at most 31 characters
    char mapName[64];   // filled by the e-map
    char areaName[64];  // filled by the e-map
};
#pragma pack(pop)

static_assert(sizeof(MapPreviewRequest) == 196 && offsetof(MapPreviewRequest, domainId) == 36 &&
                  offsetof(MapPreviewRequest, mapName) == 68 && offsetof(MapPreviewRequest, areaName) == 132,
              "the record the e-map table reads");

// Clears the record and fills the view's side from the channel's map location.
void FillMapPreviewRequest(MapPreviewRequest& request, uint32_t window, const GuMapLocation& location);
