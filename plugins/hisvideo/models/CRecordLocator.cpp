/*
 * Turns a row of the record list into a playable channel record and finds the P2P id of a device.
 * Both requests go through a device configuration object built from the command object and session
 * id that SetSession stored, so the session has to be set first. The media request reads the
 * channel's ids and writes the answer back into the same record; the P2P lookup tries its map
 * before it asks the device.
 */
#include "plugins/hisvideo/models/CRecordLocator.h"

#include <cstring>

#include "command/IZevoCommand.h"
#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "device/config/IZDevCfg.h"
#include "plugins/hisvideo/models/RecordChannel.h"
#include "record/RecordTime.h"

namespace {

constexpr int32_t kMediaRecord = 3;
constexpr uint32_t kConnectFromUrl = 3;

// "YYYY-MM-DD hh:mm:ss" as the channel record's "YYYYMMDDhhmmss" ("" when unreadable).
std::string CompactTime(const char* field, size_t size) {
    // A negative result marks a time that could not be parsed, and becomes an empty string.
    const int64_t seconds = ParseRecordTime(TextFromField(field, size).c_str());
    return seconds >= 0 ? FormatRecordTimeCompact(seconds) : std::string();
}

}  // namespace

DeviceConfigPtr CRecordLocator::DeviceOf(const std::string& deviceId, const char* domainId) const {
    // The domain id arrives as a bare pointer, so its width is taken from the struct member;
    // sizeof on the parameter would give the size of a pointer.
    return DeviceConfigFor(
        {m_command, deviceId, TextFromField(domainId, sizeof ZPlayChannelInfo::domainId), m_sessionId});
}

void CRecordLocator::SetSession(IZevoCommand* command, const std::string& sessionId) {
    m_command = command;
    m_sessionId = sessionId;
}

int CRecordLocator::LocateRecord(const ZStoreLogQuery& search, const ZStoreLogRecord& row, uint8_t connectType,
                                 ZPlayChannelInfo& channel) {
    ZMediaUrlRequest request{};
    request.media = kMediaRecord;
    CopyField(request.mssId, search.mssId);
    request.connectMode = connectType == kConnectTypeP2P ? 1 : 0;
    CopyField(request.guId, channel.channelId);
    CopyField(request.domainId, channel.domainId);
    CopyField(request.route, channel.domainRoute);
    if (m_command) m_command->GetServer(request.cmsIp, sizeof request.cmsIp);

    const DeviceConfigPtr config = DeviceOf(TextFromField(channel.deviceId, sizeof channel.deviceId), channel.domainId);
    if (!config) return -8001;
    ZMediaUrlAnswer answer{};
    const int result = config->GetMediaURL(&request, &answer);
    if (result != 0) return result;
    const std::string url = TextFromField(answer.url, sizeof answer.url);
    const std::string decoder = TextFromField(answer.decodeName, sizeof answer.decodeName);
    // Both lengths are tested before the first write, so a refusal leaves the channel as it was.
    // The test is >= because the terminator needs one place: a field of 256 bytes holds at most
    // 255 characters.
    if (url.size() >= sizeof channel.url || decoder.size() >= sizeof channel.decoder) return kRecordUrlTooLong;

    // From here on nothing can fail, so the channel is filled completely.
    channel.connectMode = kConnectFromUrl;
    CopyTextToField(channel.url, sizeof channel.url, url.c_str());
    CopyTextToField(channel.decoder, sizeof channel.decoder, decoder.c_str());
    channel.recordType = row.recType;
    CopyTextToField(channel.startTime, sizeof channel.startTime, CompactTime(row.begTime, sizeof row.begTime).c_str());
    // The compact form has 14 digits, so the limit of 16 leaves room for the terminator.
    CopyTextToField(channel.endTime, 16, CompactTime(row.endTime, sizeof row.endTime).c_str());
    SetRecordFileSize(channel, static_cast<uint32_t>(row.fileSize));
    CopyField(channel.property, row.property);
    SetRecordStoreType(channel, static_cast<uint8_t>(search.storeType));
    channel.connectType = connectType;
    return 0;
}

bool CRecordLocator::FindCachedP2PId(const std::string& deviceId, char (&p2pId)[32]) const {
    // On a miss the caller's buffer is not touched.
    auto found = m_p2pIds.find(deviceId);
    if (found == m_p2pIds.end()) return false;
    CopyTextToField(p2pId, sizeof p2pId, found->second.c_str());
    return true;
}

int CRecordLocator::GetP2PId(ZPlayChannelInfo& channel) {
    std::string deviceId = TextFromField(channel.deviceId, sizeof channel.deviceId);
    const std::string channelId = TextFromField(channel.channelId, sizeof channel.channelId);
    // A channel record without a device id still carries it inside its channel id. The id found
    // here is also the key of the cache.
    if (deviceId.empty() && !channelId.empty()) deviceId = GetGuIdField(channelId, kGuIdDeviceId);
    if (FindCachedP2PId(deviceId, channel.p2pId)) return 0;
    const DeviceConfigPtr config = DeviceOf(deviceId, channel.domainId);
    if (!config) return -8001;
    if (IZDevCfg* device = config->GetDevCfg()) {
        char id[33] = {};
        const int result = device->GetP2PID(deviceId.c_str(), id);
        // The object is released before the result is looked at, so the failure return gives up
        // its reference as well.
        device->Release();
        // A failed request leaves the cache without an entry, so the next call asks again.
        if (result != 0) return result;
        CopyTextToField(channel.p2pId, sizeof channel.p2pId, id);
    }
    // The text is read back from the field, so a later cache hit gives the same, possibly
    // shortened, id.
    m_p2pIds[deviceId] = TextFromField(channel.p2pId, sizeof channel.p2pId);
    return 0;
}
