// Device parameters: one request per operation; the regular ones are rows of
// the operation table below.
#include "device/config/CZDevCfg.h"

#include "common/StringUtil.h"
#include "device/CDeviceConfig.h"
#include "device/DeviceErrors.h"
#include "device/DeviceRequest.h"
#include "device/config/ConfigCall.h"
#include "device/config/ConfigErrors.h"
#include "device/config/ConfigTables.h"
#include "xml/IZXmlParser.h"

namespace {


// Builds a row for an operation that addresses a device: the id element is always puId and the
// timeout always kConfigTimeoutMs. The two codes are separate so that a row can tell a request
// that got no answer from one the device turned down.
ConfigOp DeviceOp(const char* type, FieldList fields, int32_t noAnswer, int32_t refused) {
    ConfigOp op{type, "puId", fields, kConfigTimeoutMs, noAnswer, refused};
    return op;
}

const ConfigOp kGetDeviceInfo = DeviceOp("GetDeviceInfo", kDeviceInfoFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_DEVICE_INFO);
const ConfigOp kGetPlatform = DeviceOp("GetPlatformInfo", kPlatformFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_PLATFORM);
// Both codes are the same here, so a caller can't tell a lost answer from a refusal, unlike with
// the other rows.
const ConfigOp kSetPlatform =
    DeviceOp("SetPlatformInfo", kPlatformFields, ZDEV_ERR_SET_PLATFORM, ZDEV_ERR_SET_PLATFORM);
const ConfigOp kGetTime = DeviceOp("GetDeviceTime", kGetTimeFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_TIME);
const ConfigOp kSetTime = DeviceOp("SetDeviceTime", kSetTimeFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_TIME);
const ConfigOp kGetNtp = DeviceOp("GetDeviceNTPInfo", kNtpFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_NTP);
const ConfigOp kSetNtp = DeviceOp("SetDeviceNTPInfo", kNtpFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_NTP);
const ConfigOp kGetSerial = DeviceOp("GetSerialParameter", kSerialFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_SERIAL);
const ConfigOp kSetSerial = DeviceOp("SetSerialParameter", kSerialFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_SERIAL);
const ConfigOp kGetFtp = DeviceOp("GetFTPParameter", kFtpFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_FTP);
const ConfigOp kSetFtp = DeviceOp("SetFTPParameter", kFtpFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_FTP);
const ConfigOp kGetSmtp = DeviceOp("GetSMTPParameter", kSmtpFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_SMTP);
const ConfigOp kSetSmtp = DeviceOp("SetSMTPParameter", kSmtpFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_SMTP);
const ConfigOp kGetUpnp = DeviceOp("GetUPNPParameter", kUpnpFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_UPNP);
const ConfigOp kSetUpnp = DeviceOp("SetUPNPParameter", kUpnpFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_UPNP);
const ConfigOp kGetPppoe = DeviceOp("GetPPPOEInfo", kPppoeFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_PPPOE);
const ConfigOp kSetPppoe = DeviceOp("SetPPPOEInfo", kPppoeFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_PPPOE);
const ConfigOp kGetDdns = DeviceOp("GetDdnsConfig", kDdnsFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_DDNS);
const ConfigOp kSetDdns = DeviceOp("SetDdnsConfig", kDdnsFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_DDNS);

// Valid numbers run from 0 to kMaxDisks - 1; kMaxDisks itself is refused. The same test guards
// numbers passed in by a caller and numbers found in a device's answer.
bool ValidDiskNo(int diskNo) { return diskNo >= 0 && diskNo < kMaxDisks; }

}  // namespace

// The pattern of the table-driven getters: refuse a null record before any request is made, then
// leave the exchange to RunGet with the row that holds type, fields and error codes. puId,
// domainId and route are passed on as they come.
int32_t CZDevCfg::GetDeviceInfo(const char* puId, const char* domainId, const char* route, DeviceInfo* info) {
    if (!info) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetDeviceInfo, puId, domainId, route, info);
}

int32_t CZDevCfg::GetPlatformInfo(const char* puId, const char* domainId, const char* route, PlatformInfo* info) {
    if (!info) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetPlatform, puId, domainId, route, info);
}

int32_t CZDevCfg::SetPlatformInfo(const char* puId, const char* domainId, const char* route, const PlatformInfo* info) {
    if (!info) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetPlatform, puId, domainId, route, info);
}

// Done by hand rather than through RunGet because the answer holds a list. A bad entry in the
// middle returns an error with diskNum and the earlier entries already written, so info is
// meaningful only after ZDEV_OK.
int32_t CZDevCfg::GetDiskInfo(const char* puId, const char* domainId, const char* route, DiskInfo* info) {
    if (!info) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "GetDiskInfo");
    AddEnvelope(m_owner, request, domainId, route, "puId", puId);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "GetDiskInfo") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (AnswerResult(m_owner.Parser(), message) != 0) return ZDEV_ERR_DISK_INFO;
    IZXmlElement* list = message->FirstChildElement("diskInfo");
    if (!list) return ZDEV_ERR_DISK_INFO;
    // This is the count the device announces; it isn't recomputed from the entries stored below,
    // which can be fewer when some are skipped.
    info->diskNum = StrToInt(TextOrEmpty(list->GetAttribute("diskNum")));
    int entry = 0;
    for (IZXmlElement* disk = list->FirstChildElement("disk"); disk; disk = disk->NextSiblingElement()) {
        int32_t diskNo = StrToInt(TextOrEmpty(disk->GetAttribute("diskNo")));
        // A number out of range fails the whole call, while an entry that merely lacks fields is
        // skipped. This check comes first, so it also applies to entries that would be skipped.
        if (!ValidDiskNo(diskNo)) return ZDEV_ERR_DISK_INFO;
        if (!HasFields(disk, kDiskFields) || entry >= kMaxDisks) continue;
        // Entries are packed in answer order, not indexed by disk number: disks 0 and 3 land in
        // disks[0] and disks[1], and diskNo tells which is which. Slots after the last one stored
        // keep the caller's contents.
        DiskEntry& target = info->disks[entry++];
        target.diskNo = diskNo;
        ReadFields(disk, &target, kDiskFields);
    }
    return ZDEV_OK;
}

// ZDEV_OK means that the device answered the order with result 0. How far the format has come is
// asked separately, through GetFormatProgress with the same disk number.
int32_t CZDevCfg::FormatDisk(const char* puId, int diskNo, const char* domainId, const char* route) {
    if (!ValidDiskNo(diskNo)) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "FormatDisk");
    AddEnvelope(m_owner, request, domainId, route, "puId", puId);
    request.AddInt("diskNo", diskNo);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "FormatDisk") != 0) return ZDEV_ERR_NO_ANSWER;
    if (AnswerResult(m_owner.Parser(), request.AnswerMessage()) != 0) return ZDEV_ERR_FORMAT_DISK;
    return ZDEV_OK;
}

// Asks once and doesn't poll, so a caller that wants to follow a format calls it repeatedly.
// *progress is written only on success; on an error it keeps its old value.
int32_t CZDevCfg::GetFormatProgress(const char* puId, int diskNo, const char* domainId, const char* route,
                                    int* progress) {
    if (!ValidDiskNo(diskNo) || !progress) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "GetFormatProgress");
    AddEnvelope(m_owner, request, domainId, route, "puId", puId);
    request.AddInt("diskNo", diskNo);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "GetFormatProgress") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (AnswerResult(m_owner.Parser(), message) != 0) return ZDEV_ERR_FORMAT_PROGRESS;
    const char* text = ChildText(message, "fmtProgress");
    if (!text) return ZDEV_ERR_FORMAT_PROGRESS;
    int32_t value = StrToInt(text);
    // The value has to be a percentage: 0 and 100 pass, while -1 or 101 count as a bad answer and
    // never reach the caller.
    if (value < 0 || value > 100) return ZDEV_ERR_FORMAT_PROGRESS;
    *progress = value;
    return ZDEV_OK;
}

// Each network element carries its interface type, which serves as the index into entries: type 1
// goes to entries[1] wherever it stands in the list. Interfaces the answer omits keep what the
// caller put there, and a repeated type overwrites the earlier one.
int32_t CZDevCfg::GetNetworkInfo(const char* puId, const char* domainId, const char* route, NetworkInfo* info) {
    if (!info) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "GetNetworkInfo");
    AddEnvelope(m_owner, request, domainId, route, "puId", puId);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "GetNetworkInfo") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (AnswerResult(m_owner.Parser(), message) != 0) return ZDEV_ERR_GET_NETWORK;
    for (IZXmlElement* network = message->FirstChildElement("network"); network;
         network = network->NextSiblingElement()) {
        // The first interface type beyond the record ends the list.
        int32_t type = StrToInt(TextOrEmpty(network->GetAttribute("type")));
        // The bound must be tested before type is used as an index. Stopping here isn't an error:
        // entries already read stay, and the DNS fields are still looked for.
        if (type < 0 || type >= kNetworkInterfaces) break;
        if (!HasFields(network, kNetworkEntryFields)) continue;
        ReadFields(network, &info->entries[type], kNetworkEntryFields);
    }
    // The DNS fields sit on the message itself, beside the network elements, and are optional:
    // without them the call still succeeds and info's DNS members stay unchanged.
    if (HasFields(message, kDnsFields)) ReadFields(message, info, kDnsFields);
    return ZDEV_OK;
}

// Sends all interfaces at once, whether or not the caller changed them. To alter one, read the
// record with GetNetworkInfo, change the entry and send the whole record back; otherwise unset
// entries go out as they are.
int32_t CZDevCfg::SetNetworkInfo(const char* puId, const char* domainId, const char* route, const NetworkInfo* info) {
    if (!info) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "SetNetworkInfo");
    AddEnvelope(m_owner, request, domainId, route, "puId", puId);
    for (int type = 0; type < kNetworkInterfaces; ++type) {
        IZXmlElement* network = request.Add("network", "");
        if (!network) continue;
        network->SetAttribute("type", IntToStr(type).c_str());
        WriteFields(m_owner.Parser(), network, &info->entries[type], kNetworkEntryFields);
    }
    // DNS goes to the request's root, not into a network element, matching where the getter reads
    // it.
    WriteFields(m_owner.Parser(), request.Root(), info, kDnsFields);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "SetNetworkInfo") != 0) return ZDEV_ERR_NO_ANSWER;
    if (AnswerResult(m_owner.Parser(), request.AnswerMessage()) != 0) return ZDEV_ERR_SET_NETWORK;
    return ZDEV_OK;
}

int32_t CZDevCfg::GetDeviceTime(const char* puId, const char* domainId, const char* route, DeviceTime* time) {
    if (!time) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetTime, puId, domainId, route, time);
}

int32_t CZDevCfg::SetDeviceTime(const char* puId, const char* domainId, const char* route, const DeviceTime* time) {
    if (!time) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetTime, puId, domainId, route, time);
}

int32_t CZDevCfg::GetDeviceNTPInfo(const char* puId, const char* domainId, const char* route, DeviceNTPInfo* info) {
    if (!info) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetNtp, puId, domainId, route, info);
}

int32_t CZDevCfg::SetDeviceNTPInfo(const char* puId, const char* domainId, const char* route,
                                   const DeviceNTPInfo* info) {
    if (!info) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetNtp, puId, domainId, route, info);
}

// Goes through the exchange by hand because the request must also carry serialNo, which is sent as
// given. Only the type comes from the kGetSerial row; fields, timeout and error codes are spelled
// out here, so a change to the row needs the same change below.
int32_t CZDevCfg::GetSerialParameter(const char* puId, int serialNo, const char* domainId, const char* route,
                                     SerialParameter* parameter) {
    if (!parameter) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), kGetSerial.type);
    AddEnvelope(m_owner, request, domainId, route, "puId", puId);
    request.AddInt("serialNo", serialNo);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, kGetSerial.type) != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    // A refusal and an answer with missing fields give the same code. Both are ruled out before
    // the first field is read, so neither touches the caller's record.
    if (AnswerResult(m_owner.Parser(), message) != 0 || !HasFields(message, kSerialFields)) return ZDEV_ERR_GET_SERIAL;
    ReadFields(message, parameter, kSerialFields);
    return ZDEV_OK;
}

// Unlike the getter it has no serialNo argument, so only the record itself can say which port is
// meant.
int32_t CZDevCfg::SetSerialParameter(const char* puId, const char* domainId, const char* route,
                                     const SerialParameter* parameter) {
    if (!parameter) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetSerial, puId, domainId, route, parameter);
}

// The FTP, SMTP, UPnP and PPPoE pairs differ only in record type and row; another such pair takes
// a field list, two rows and two wrappers like these.
int32_t CZDevCfg::GetFTPParameter(const char* puId, const char* domainId, const char* route, FTPParameter* parameter) {
    if (!parameter) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetFtp, puId, domainId, route, parameter);
}

int32_t CZDevCfg::SetFTPParameter(const char* puId, const char* domainId, const char* route,
                                  const FTPParameter* parameter) {
    if (!parameter) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetFtp, puId, domainId, route, parameter);
}

int32_t CZDevCfg::GetSMTPParameter(const char* puId, const char* domainId, const char* route,
                                   SMTPParameter* parameter) {
    if (!parameter) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetSmtp, puId, domainId, route, parameter);
}

int32_t CZDevCfg::SetSMTPParameter(const char* puId, const char* domainId, const char* route,
                                   const SMTPParameter* parameter) {
    if (!parameter) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetSmtp, puId, domainId, route, parameter);
}

int32_t CZDevCfg::GetUPNPParameter(const char* puId, const char* domainId, const char* route,
                                   UPNPParameter* parameter) {
    if (!parameter) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetUpnp, puId, domainId, route, parameter);
}

int32_t CZDevCfg::SetUPNPParameter(const char* puId, const char* domainId, const char* route,
                                   const UPNPParameter* parameter) {
    if (!parameter) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetUpnp, puId, domainId, route, parameter);
}

int32_t CZDevCfg::GetPPPOEInfo(const char* puId, const char* domainId, const char* route, PPPOEInfo* info) {
    if (!info) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetPppoe, puId, domainId, route, info);
}

int32_t CZDevCfg::SetPPPOEInfo(const char* puId, const char* domainId, const char* route, const PPPOEInfo* info) {
    if (!info) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetPppoe, puId, domainId, route, info);
}

// Returns the device's own result code instead of one fixed code for refusals, so a failure value
// may be a local error or a code the device chose. The command is passed on without a range check.
int32_t CZDevCfg::ControlDevice(const char* puId, int command, const char* domainId, const char* route) {
    DeviceRequest request(m_owner.Parser(), "ControlDevice");
    AddEnvelope(m_owner, request, domainId, route, "puId", puId);
    request.AddInt("command", command);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "ControlDevice") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (!message) return ZDEV_ERR_CONTROL_DEVICE;
    return AnswerResult(m_owner.Parser(), message);
}

int32_t CZDevCfg::GetDdnsConfig(const char* puId, const char* domainId, const char* route, DdnsConfig* config) {
    if (!config) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetDdns, puId, domainId, route, config);
}

int32_t CZDevCfg::SetDdnsConfig(const char* puId, const char* domainId, const char* route, const DdnsConfig* config) {
    if (!config) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetDdns, puId, domainId, route, config);
}

// The id buffer must hold at least kIdWidth (32) bytes, since no length is passed in. The request
// carries just session and device, without domain or route, so AddEnvelope isn't used. id is
// written only on the success path.
int32_t CZDevCfg::GetP2PID(const char* puId, char* id) {
    constexpr size_t kIdWidth = 32;
    if (!puId || !id) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "GetP2PID");
    request.Add("sessionId", m_owner.SessionId());
    request.Add("puId", puId);
    int result = m_owner.SendRequest(request, kConfigTimeoutMs, "GetP2PID");
    // The send result is returned as it is, whereas the other requests built by hand here turn it
    // into ZDEV_ERR_NO_ANSWER.
    if (result != 0) return result;
    IZXmlElement* message = request.AnswerMessage();
    if (!message) return ZDEV_ERR_ANSWER_INCOMPLETE;
    // A refusal carries no id: its own code tells more than the missing id.
    int32_t resultCode = AnswerResult(m_owner.Parser(), message);
    if (resultCode != 0) return resultCode;
    const char* text = ChildText(message, "id");
    if (!text) return ZDEV_ERR_ANSWER_INCOMPLETE;
    // An id that is present but empty gets its own code, so a caller can tell it from an answer
    // without the element.
    if (!*text) return ZDEV_ERR_P2P_ID_EMPTY;
    CopyTextToField(id, kIdWidth, Utf8ToAnsi(text).c_str());
    return ZDEV_OK;
}
