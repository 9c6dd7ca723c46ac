/*
 * Ties record members to message elements as data: WriteFields, HasFields and ReadFields walk a
 * table and apply its rows at their offsets from the record pointer they are given. That pointer
 * is untyped, so the caller must pair a table with the record type named in its rows. Row order
 * decides the order of the elements written, not where values land. The optional flag decides
 * whether HasFields accepts an answer that lacks the element. Nested arrays and week schedules
 * have no rows here and need handling of their own.
 */
#pragma once
// The field tables of the configuration records: one row per field, read by
// the requests (device/config) and by the parameter pages, so a page's
// control and the wire use the same row (offset, width, conversion).
#include <cstddef>

#include "device/config/ConfigFields.h"
#include "device/config/ConfigRecords.h"

// ---- Device parameters (IZDevCfg) ----

inline const FieldRule kDeviceInfoFields[] = {
    ZEVO_TEXT(DeviceInfo, manuInfo), ZEVO_TEXT(DeviceInfo, releaseDate), ZEVO_TEXT(DeviceInfo, devVersion),
    ZEVO_INT(DeviceInfo, puType),    ZEVO_INT(DeviceInfo, puSubType),    ZEVO_TEXT(DeviceInfo, hwVersion),
    ZEVO_INT(DeviceInfo, diNum),     ZEVO_INT(DeviceInfo, doNum),        ZEVO_INT(DeviceInfo, channelNum),
    ZEVO_INT(DeviceInfo, RS485Num),  ZEVO_INT(DeviceInfo, RS232Num),
};
// The platform addresses travel unconverted; an empty element empties them.
inline const FieldRule kPlatformFields[] = {
    ZEVO_FIELD(PlatformInfo, cmsIp, FieldKind::Raw),
    ZEVO_INT(PlatformInfo, cmsPort),
    ZEVO_FIELD(PlatformInfo, mdsIp, FieldKind::Raw),
    ZEVO_INT(PlatformInfo, mdsPort),
    ZEVO_INT(PlatformInfo, protocol),
    ZEVO_INT(PlatformInfo, isConCms),
};
// Leaves out setFlag: with a row for it here, HasFields would turn down answers that lack it.
inline const FieldRule kGetTimeFields[] = {ZEVO_TEXT(DeviceTime, time), ZEVO_INT(DeviceTime, timeZone),
                                           ZEVO_INT(DeviceTime, syncEnable)};
// WriteFields appends in this order, so syncEnable goes ahead of time, unlike in the Get table,
// and setFlag comes last.
inline const FieldRule kSetTimeFields[] = {ZEVO_INT(DeviceTime, syncEnable), ZEVO_TEXT(DeviceTime, time),
                                           ZEVO_INT(DeviceTime, timeZone), ZEVO_INT(DeviceTime, setFlag)};
// An answer without reserve still passes HasFields, and the field keeps what the caller put there;
// one without dstEnable does not pass.
inline const FieldRule kNtpFields[] = {
    ZEVO_TEXT(DeviceNTPInfo, ntpServerIp), ZEVO_INT(DeviceNTPInfo, timeZone),
    ZEVO_INT(DeviceNTPInfo, timeInterval), ZEVO_INT(DeviceNTPInfo, ntpEnable),
    ZEVO_INT(DeviceNTPInfo, dstEnable),    ZEVO_OPTIONAL(DeviceNTPInfo, reserve, FieldKind::Text),
};
// serialNo is a required row too, so an answer has to carry it along with the four line settings.
inline const FieldRule kSerialFields[] = {
    ZEVO_INT(SerialParameter, serialNo), ZEVO_INT(SerialParameter, baudRate), ZEVO_INT(SerialParameter, dataBit),
    ZEVO_INT(SerialParameter, stopBit),  ZEVO_INT(SerialParameter, verify),
};
// Text rows keep the old value when an element comes without text. In a record that was not
// zero-filled, a path emptied on the device would still show the earlier ftpPath.
inline const FieldRule kFtpFields[] = {
    ZEVO_TEXT(FTPParameter, ftpIp),  ZEVO_INT(FTPParameter, ftpPort),  ZEVO_TEXT(FTPParameter, ftpUsr),
    ZEVO_TEXT(FTPParameter, ftpPwd), ZEVO_TEXT(FTPParameter, ftpPath),
};
// The three mailRctp rows are all required, so an answer with a single recipient must still carry
// the other two elements.
inline const FieldRule kSmtpFields[] = {
    ZEVO_TEXT(SMTPParameter, mailIp),    ZEVO_INT(SMTPParameter, mailPort),   ZEVO_TEXT(SMTPParameter, mailAddr),
    ZEVO_TEXT(SMTPParameter, mailUsr),   ZEVO_TEXT(SMTPParameter, mailPwd),   ZEVO_TEXT(SMTPParameter, mailRctp1),
    ZEVO_TEXT(SMTPParameter, mailRctp2), ZEVO_TEXT(SMTPParameter, mailRctp3), ZEVO_INT(SMTPParameter, SSLEnable),
};
// The two result ports are ordinary rows: WriteFields sends them along with the settings, and
// HasFields demands them in an answer.
inline const FieldRule kUpnpFields[] = {
    ZEVO_TEXT(UPNPParameter, upnpIp),           ZEVO_INT(UPNPParameter, upnpEnable),
    ZEVO_INT(UPNPParameter, upnpEthNo),         ZEVO_INT(UPNPParameter, upnpModel),
    ZEVO_INT(UPNPParameter, upnpRefreshTime),   ZEVO_INT(UPNPParameter, upnpDataPort),
    ZEVO_INT(UPNPParameter, upnpWebPort),       ZEVO_INT(UPNPParameter, upnpDataPortResult),
    ZEVO_INT(UPNPParameter, upnpWebPortResult),
};
// Widths come from the record's arrays: 128 bytes for pppoeIp and 64 each for the account and the
// password, the final zero included.
inline const FieldRule kPppoeFields[] = {
    ZEVO_INT(PPPOEInfo, pppoeEnable),  ZEVO_TEXT(PPPOEInfo, pppoeIp),       ZEVO_TEXT(PPPOEInfo, pppoeAccount),
    ZEVO_TEXT(PPPOEInfo, pppoePasswd), ZEVO_INT(PPPOEInfo, pppoeInterface),
};
// TextOrEmpty lets an answer clear a text: if account holds "abc", an element without text empties
// it, where a Text row would leave "abc" standing.
inline const FieldRule kDdnsFields[] = {
    ZEVO_INT(DdnsConfig, open),
    ZEVO_INT(DdnsConfig, type),
    ZEVO_INT(DdnsConfig, port),
    ZEVO_INT(DdnsConfig, times),
    ZEVO_FIELD(DdnsConfig, account, FieldKind::TextOrEmpty),
    ZEVO_FIELD(DdnsConfig, userName, FieldKind::TextOrEmpty),
    ZEVO_FIELD(DdnsConfig, password, FieldKind::TextOrEmpty),
};
// Offsets count from one NetworkEntry, so pass the address of entries[t]. The address of the whole
// NetworkInfo would send the values of any type into entry 0.
inline const FieldRule kNetworkEntryFields[] = {
    ZEVO_TEXT(NetworkEntry, ip),        ZEVO_TEXT(NetworkEntry, netmask), ZEVO_TEXT(NetworkEntry, gateway),
    ZEVO_INT(NetworkEntry, dhcpEnable), ZEVO_TEXT(NetworkEntry, mac),
};
// Offsets count from the start of NetworkInfo, beyond its three entries: mainDns is at 3 * 516 =
// 1548. Pass the whole record here, not the address of mainDns.
inline const FieldRule kDnsFields[] = {
    ZEVO_TEXT(NetworkInfo, mainDns), ZEVO_TEXT(NetworkInfo, backupDns), ZEVO_INT(NetworkInfo, autoDnsEnable),
    ZEVO_INT(NetworkInfo, cmdPort),  ZEVO_INT(NetworkInfo, dataPort),   ZEVO_INT(NetworkInfo, webPort),
};
// Describes a single disk, so disk i needs the address of disks[i]. The wire order differs from
// the member order, which the offsets absorb.
inline const FieldRule kDiskFields[] = {
    ZEVO_INT(DiskEntry, totalSize),  ZEVO_INT(DiskEntry, freeSize), ZEVO_INT(DiskEntry, isBackup),
    ZEVO_INT(DiskEntry, diskStatus), ZEVO_INT(DiskEntry, diskType), ZEVO_INT(DiskEntry, sysFileType),
};

// ---- Channel video parameters (IZVideoCfg) ----

inline const FieldRule kEncodeFields[] = {
    ZEVO_INT(EncodeParameter, videoFormat),    ZEVO_INT(EncodeParameter, frameRate),
    ZEVO_INT(EncodeParameter, iFrameInterval), ZEVO_INT(EncodeParameter, videoType),
    ZEVO_INT(EncodeParameter, resolution),     ZEVO_INT(EncodeParameter, bitRateType),
    ZEVO_INT(EncodeParameter, QpValue),        ZEVO_INT(EncodeParameter, codeRate),
    ZEVO_INT(EncodeParameter, framePriority),  ZEVO_INT(EncodeParameter, audioType),
    ZEVO_INT(EncodeParameter, audioEnable),    ZEVO_INT(EncodeParameter, encodeLevel),
    ZEVO_INT(EncodeParameter, audioInputMode),
};
// All five are required: an answer that lacks only sharpness fails HasFields as a whole.
inline const FieldRule kDisplayFields[] = {
    ZEVO_INT(DisplayParameter, contrast),   ZEVO_INT(DisplayParameter, bright),    ZEVO_INT(DisplayParameter, hue),
    ZEVO_INT(DisplayParameter, saturation), ZEVO_INT(DisplayParameter, sharpness),
};
// Wire order: the colour comes fourth in each group, the text after the maxima.
inline const FieldRule kOsdFields[] = {
    ZEVO_INT(OSDParameter, displayTimeEnable), ZEVO_INT(OSDParameter, timeDisplayX),
    ZEVO_INT(OSDParameter, timeDisplayY),      ZEVO_INT(OSDParameter, timeDisplayColor),
    ZEVO_INT(OSDParameter, displayTextEnable), ZEVO_INT(OSDParameter, textDisplayX),
    ZEVO_INT(OSDParameter, textDisplayY),      ZEVO_INT(OSDParameter, textDisplayColor),
    ZEVO_INT(OSDParameter, maxWidth),          ZEVO_INT(OSDParameter, maxHeight),
    ZEVO_TEXT(OSDParameter, textDisplayData),  ZEVO_INT(OSDParameter, displayStreamEnable),
    ZEVO_INT(OSDParameter, timeDisplayW),      ZEVO_INT(OSDParameter, timeDisplayH),
    ZEVO_INT(OSDParameter, textDisplayW),      ZEVO_INT(OSDParameter, textDisplayH),
};
// With all rows optional, HasFields accepts an answer that has none of them. A zero in the record
// can then mean that the element was absent, not only that the device sent 0.
inline const FieldRule kRecordFields[] = {
    ZEVO_OPTIONAL(RecordParameter, autoCover, FieldKind::Int),
    ZEVO_OPTIONAL(RecordParameter, preRecord, FieldKind::Int),
    ZEVO_OPTIONAL(RecordParameter, allDayEnable, FieldKind::Int),
};
// areaCount, areas and schedule have no rows, so a message built from this table alone carries no
// rectangles and no schedule.
inline const FieldRule kMotionFields[] = {
    ZEVO_OPTIONAL(MoveAlarmParameter, moveEnable, FieldKind::Int),
    ZEVO_OPTIONAL(MoveAlarmParameter, sensitiveLevel, FieldKind::Int),
    ZEVO_OPTIONAL(MoveAlarmParameter, detectInterval, FieldKind::Int),
    ZEVO_OPTIONAL(MoveAlarmParameter, maxWidth, FieldKind::Int),
    ZEVO_OPTIONAL(MoveAlarmParameter, maxHeight, FieldKind::Int),
};
// hideNum goes out as a plain number, so it has to match the areas before WriteFields runs. The
// wire order puts it ahead of hideColor and the maxima, while the record keeps it after them.
inline const FieldRule kSetHideFields[] = {
    ZEVO_INT(HideParameter, hideEnable), ZEVO_INT(HideParameter, hideNum),   ZEVO_INT(HideParameter, hideColor),
    ZEVO_INT(HideParameter, maxWidth),   ZEVO_INT(HideParameter, maxHeight),
};
// The answer's count of areas comes from its rectangles, never from an element.
inline const FieldRule kGetHideFields[] = {
    ZEVO_OPTIONAL(HideParameter, hideEnable, FieldKind::Int),
    ZEVO_OPTIONAL(HideParameter, hideColor, FieldKind::Int),
    ZEVO_OPTIONAL(HideParameter, maxWidth, FieldKind::Int),
    ZEVO_OPTIONAL(HideParameter, maxHeight, FieldKind::Int),
};
// The element detectInterval occurs in several tables, each with its own record's offset: 4 here,
// 8 in MoveAlarmParameter.
inline const FieldRule kVideoLostFields[] = {
    ZEVO_OPTIONAL(VideoLostAlarmParameter, lostEnable, FieldKind::Int),
    ZEVO_OPTIONAL(VideoLostAlarmParameter, detectInterval, FieldKind::Int),
};
// A table of one row needs no special case, as FieldList takes the count, here 1, from the array's
// type.
inline const FieldRule kResolutionFields[] = {ZEVO_INT(ResolutionInfo, resolution)};

// ---- Alarm parameters (IAlarmCfg) ----

inline const FieldRule kIoFields[] = {
    ZEVO_OPTIONAL(IoAlarmParameter, ioEnable, FieldKind::Int),
    ZEVO_OPTIONAL(IoAlarmParameter, detectInterval, FieldKind::Int),
    ZEVO_OPTIONAL(IoAlarmParameter, ioType, FieldKind::Int),
};
// Shares three element names with kGetHideFields but not the layout: offset 4 is detectInterval
// here and hideColor in HideParameter. Swapping the two tables would store one as the other.
inline const FieldRule kHideAlarmFields[] = {
    ZEVO_OPTIONAL(HideAlarmParameter, hideEnable, FieldKind::Int),
    ZEVO_OPTIONAL(HideAlarmParameter, detectInterval, FieldKind::Int),
    ZEVO_OPTIONAL(HideAlarmParameter, maxWidth, FieldKind::Int),
    ZEVO_OPTIONAL(HideAlarmParameter, maxHeight, FieldKind::Int),
};
// The linkage groups, in the order they travel; the channel texts go unconverted.
inline const FieldRule kJointRecord[] = {ZEVO_FIELD(JointParameter, recordEnableChannel, FieldKind::Raw),
                                         ZEVO_INT(JointParameter, recordSecond)};
// All optional, so a group without beep or output elements passes HasFields. A missing
// outputEnableChannel keeps its value, while one present without text is emptied.
inline const FieldRule kJointIo[] = {
    ZEVO_OPTIONAL(JointParameter, beepEnable, FieldKind::Int),
    ZEVO_OPTIONAL(JointParameter, beepSecond, FieldKind::Int),
    ZEVO_OPTIONAL(JointParameter, outputEnableChannel, FieldKind::Raw),
    ZEVO_OPTIONAL(JointParameter, outputTimes, FieldKind::Int),
};
// Runs in the reverse of the member order. Offsets still count from the start of JointParameter,
// so the four linkage tables all take the same record pointer.
inline const FieldRule kJointSnap[] = {
    ZEVO_OPTIONAL(JointParameter, snapTimes, FieldKind::Int),
    ZEVO_OPTIONAL(JointParameter, snapInterval, FieldKind::Int),
    ZEVO_OPTIONAL(JointParameter, snapEnableChannel, FieldKind::Raw),
};
// Required, like both rows of kJointRecord; the beep, output and snapshot rows may be missing.
inline const FieldRule kJointEmail[] = {ZEVO_INT(JointParameter, emailEnable)};
// Alarm rows: every one of these must be there for the row to count.
inline const FieldRule kAlarmRowFields[] = {
    ZEVO_TEXT(AlarmRecord, alarmId),
    ZEVO_TEXT(AlarmRecord, puId),
    ZEVO_TEXT(AlarmRecord, guId),
    ZEVO_TEXT(AlarmRecord, puName),
    ZEVO_TEXT(AlarmRecord, guName),
    ZEVO_INT(AlarmRecord, alarmType),
    ZEVO_INT(AlarmRecord, state),
    ZEVO_TEXT(AlarmRecord, alarmTime),
    ZEVO_OPTIONAL(AlarmRecord, data, FieldKind::Text),
};
// The first row is written out because its element is called operator, a C++ keyword that cannot
// name a member; the macros would send operatorName instead. dealTime skips the code-page
// conversion that the other two go through. All three fields are emptied by an element without
// text.
inline const FieldRule kDealFields[] = {
    FieldRule{"operator", offsetof(AlarmDealInfo, operatorName), sizeof(AlarmDealInfo::operatorName),
              FieldKind::TextOrEmpty, false},
    ZEVO_FIELD(AlarmDealInfo, dealTime, FieldKind::Raw),
    ZEVO_FIELD(AlarmDealInfo, description, FieldKind::TextOrEmpty),
};

// ---- PTZ parameters (IPTZCfg) ----

inline const FieldRule kPtzFields[] = {
    ZEVO_INT(PTZParameter, baudRate), ZEVO_INT(PTZParameter, dataBit), ZEVO_INT(PTZParameter, stopBit),
    ZEVO_INT(PTZParameter, verify),   ZEVO_INT(PTZParameter, ptzProt), ZEVO_INT(PTZParameter, ptzAddr),
};
// Names are the message's UTF-8 bytes, unconverted.
inline const FieldRule kPresetListFields[] = {ZEVO_BYTE(PresetPoint, presetNo),
                                              ZEVO_FIELD(PresetPoint, presetName, FieldKind::Raw)};
// Reverses kPresetListFields, so WriteFields puts the name ahead of the number. speed and
// dwellTime have no rows and are not written with this table.
inline const FieldRule kSetPresetFields[] = {ZEVO_FIELD(PresetPoint, presetName, FieldKind::Raw),
                                             ZEVO_BYTE(PresetPoint, presetNo)};
// Byte rows keep the low eight bits of a number: 300 is stored as 300 - 256 = 44. presetName has
// no row and stays as it was. Offsets count from one point, so pass the address of points[i].
inline const FieldRule kCruisePointFields[] = {ZEVO_BYTE(PresetPoint, presetNo), ZEVO_BYTE(PresetPoint, speed),
                                               ZEVO_BYTE(PresetPoint, dwellTime)};
// Covers the name and number of a way only; flag, pointCount and the points themselves are left
// untouched.
inline const FieldRule kCruiseNameFields[] = {ZEVO_FIELD(CruiseWay, cruiseName, FieldKind::Raw),
                                              ZEVO_BYTE(CruiseWay, cruiseNo)};
// Int rows carry signed decimals, so negative offsets keep their sign; a Byte row could not hold
// them.
inline const FieldRule k3DFields[] = {ZEVO_INT(Control3DParameter, xOffset), ZEVO_INT(Control3DParameter, yOffset),
                                      ZEVO_INT(Control3DParameter, amplify)};
// An answer may lack maxWayNum, which then stays 0 in a zero-filled record. As a separate table,
// this can be tested with HasFields without demanding the eight required rows of
// kCapabilityCruise.
inline const FieldRule kCapabilityHead[] = {ZEVO_BYTE(CruiseCapability, suppMask),
                                            ZEVO_OPTIONAL(CruiseCapability, maxWayNum, FieldKind::Byte)};
// Takes the same CruiseCapability pointer as kCapabilityHead. The four Int rows lie at offsets 6,
// 10, 14 and 18, none a multiple of four, so code that applies them must cope with unaligned
// integers. Making the record unpacked would shift these offsets and trip its asserts.
inline const FieldRule kCapabilityCruise[] = {
    ZEVO_BYTE(CruiseCapability, maxNameLen),  ZEVO_BYTE(CruiseCapability, maxPresetNum),
    ZEVO_BYTE(CruiseCapability, minPresetNo), ZEVO_BYTE(CruiseCapability, maxPresetNo),
    ZEVO_INT(CruiseCapability, minSpeed),     ZEVO_INT(CruiseCapability, maxSpeed),
    ZEVO_INT(CruiseCapability, minDwelltime), ZEVO_INT(CruiseCapability, maxDwelltime),
};
