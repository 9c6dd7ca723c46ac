/*
 * Builds the recording's URL and opens it; a URL that cannot be built is an argument error, while
 * a failing Open becomes ZDEV_ERR_RECORD_OPEN whatever its own code.
 */
#include "device/CVideoStreamBase.h"

#include "device/DeviceErrors.h"
#include "device/RecordUrl.h"

int32_t CVideoStreamBase::OpenRecord(const char* url, int recordType, const char* startTime, const char* endTime,
                                     IStreamCB* sink, const char* property) {
    std::optional<std::string> recordUrl = BuildRecordUrl(url, recordType, startTime, endTime, property);
    if (!recordUrl) return ZDEV_ERR_ARGUMENT;
    return Open(recordUrl->c_str(), sink, kRecordTransport, kRecordSessionOption) == 0 ? ZDEV_OK : ZDEV_ERR_RECORD_OPEN;
}
