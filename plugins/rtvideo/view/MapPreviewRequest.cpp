#include "plugins/rtvideo/view/MapPreviewRequest.h"

#include <cstring>

#include "common/StringUtil.h"
#include "device/DeviceRecords.h"

void FillMapPreviewRequest(MapPreviewRequest& request, uint32_t window, const GuMapLocation& location) {
    std::memset(&request, 0, sizeof(request));
    request.window = window;
    // The location comes from the CMS: read it only up to its width, and keep
    // every text terminated within its own field.
    CopyField(request.guId, location.guId);
    CopyField(request.domainId, location.domainId);
}
