/*
 * Refuses the main and the per-window start alike: only the name is read, to pick the error code,
 * and no state changes.
 */
#include "playctrl/vendor/VendorRecordings.h"

#include "playctrl/IZevoPlayCtrl.h"

int32_t VendorRecordings::StartMain(const char* name, int32_t, int32_t) {
    if (name == nullptr || name[0] == '\0') return kPlayCtrlBadArgument;
    return kPlayCtrlRecordFailed;
}

int32_t VendorRecordings::StartWindow(const char* name, int32_t, int32_t, HWND) {
    if (name == nullptr || name[0] == '\0') return kPlayCtrlBadArgument;
    return kPlayCtrlRecordFailed;
}
