#include "plugins/rtvideo/view/MapPreviewRequest.h"

#include <cstring>

#include "common/StringUtil.h"
#include "device/DeviceRecords.h"

void FillMapPreviewRequest(MapPreviewRequest& request, uint32_t window, const GuMapLocation& location) {
    std::memset(&request, 0, sizeof(request));
    request.window = window;
    // The location comes from the CMS: read it only up to its width, and keep
    // every text terminated within its own field.
    CopyTextToField(request.guId, sizeof(request.guId), TextFromField(location.guId, sizeof(location.guId)).c_str());
    CopyTextToField(request.domainId, sizeof(request.domainId),
                    TextFromField(location.domainId, sizeof(location.domainId)).c_str());
}
