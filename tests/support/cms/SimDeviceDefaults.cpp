/*
 * Builds the settings a simulated device starts out with and puts them into a SimDeviceState. Each
 * Default function returns a new element tree and keeps no state; flat records go through the
 * Fields helper, while the network and disk records are nested and built by hand.
 * StoreDeviceDefaults files the device's records under its puId, with a longer key for each serial
 * port, and StoreVideoChannelDefaults files a channel's records under its guId. The name given to
 * Store and the key together pick out a record, so requests must use the same pair.
 */
#include "tests/support/cms/SimDeviceDefaults.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "tests/support/cms/SimDeviceState.h"

namespace cmssim {
namespace {

// One element of a stored setting: its name and its text (a number as its digits).
struct Field {
    // Keeps only the pointer to the name, so the name must outlive the Field, as the string
    // literals below do. The text is owned.
    Field(const char* name, std::string text) : name(name), text(std::move(text)) {}
    // A literal 0 lands here and not in the text constructor, because a conversion between integer
    // types ranks above building a std::string.
    Field(const char* name, long long number) : name(name), text(std::to_string(number)) {}
    const char* name;
    std::string text;
};

// A setting of plain elements, in their order.
SimElement Fields(std::initializer_list<Field> fields) {
    SimElement setting;
    for (const Field& field : fields) setting.Add(field.name, field.text);
    return setting;
}

}  // namespace

// Only devVersion differs between devices: for PU-1 it reads "V2.4.1 PU-1", which shows whose
// record an answer carries.
SimElement DefaultDeviceInfo(const std::string& puId) {
    return Fields({
        {"manuInfo", "Zevo Vision"},
        {"releaseDate", "2024-03-18"},
        {"devVersion", "V2.4.1 " + puId},
        {"puType", 3},
        {"puSubType", 12},
        {"hwVersion", "HW-B2"},
        {"channelNum", 4},
        {"diNum", 2},
        {"doNum", 1},
        {"RS485Num", 1},
        {"RS232Num", 1},
    });
}

SimElement DefaultPlatformInfo() {
    return Fields({
        {"cmsIp", "127.0.0.1"},
        {"cmsPort", 7000},
        {"mdsIp", "127.0.0.1"},
        {"mdsPort", 7100},
        {"protocol", 0},
        {"isConCms", 1},
    });
}

SimElement DefaultNetworkInfo(int deviceNumber) {
    SimElement fields;
    // For numbers from 0 up this stays within 10..209, a valid last part that cannot meet the
    // gateway's 1. Device 5 gets 15; device 200 gets 10 again, like device 0.
    const std::string host = std::to_string(10 + deviceNumber % 200);
    for (int type = 0; type < 3; ++type) {
        SimElement& network = fields.Add("network");
        network.SetAttribute("type", std::to_string(type));
        network.Add("ip", "192.168." + std::to_string(type + 1) + "." + host);
        network.Add("netmask", "255.255.255.0");
        network.Add("gateway", "192.168." + std::to_string(type + 1) + ".1");
        // Type 0 has a fixed address; the other two have DHCP on.
        network.Add("dhcpEnable", type == 0 ? 0 : 1);
        network.Add("mac", "00:1A:2B:3C:" + std::to_string(10 + type) + ":" + host);
    }
    // The same address as the gateway of network type 0.
    fields.Add("mainDns", "192.168.1.1");
    fields.Add("backupDns", "8.8.8.8");
    fields.Add("autoDnsEnable", 0);
    fields.Add("cmdPort", 5000);
    fields.Add("dataPort", 5001);
    fields.Add("webPort", 80);
    return fields;
}

// Switched off and without an address, though the account fields are filled.
SimElement DefaultPppoeInfo() {
    return Fields({
        {"pppoeEnable", 0},
        {"pppoeIp", ""},
        {"pppoeAccount", "dialup"},
        {"pppoePasswd", "dial-secret"},
        {"pppoeInterface", 0},
    });
}

SimElement DefaultDdnsConfig() {
    return Fields({
        {"open", 1},
        {"type", 0},
        {"port", 30000},
        {"times", 24},
        {"account", "camera.dyndns.org"},
        {"userName", "owner"},
        {"password", "ddns-secret"},
    });
}

// The router address and the data and web ports repeat those in DefaultNetworkInfo; change them
// together to keep the two records in agreement.
SimElement DefaultUpnpParameter() {
    return Fields({
        {"upnpIp", "192.168.1.1"},
        {"upnpEnable", 1},
        {"upnpEthNo", 0},
        {"upnpModel", 0},
        {"upnpRefreshTime", 60},
        {"upnpDataPort", 5001},
        {"upnpWebPort", 80},
        {"upnpDataPortResult", 1},
        {"upnpWebPortResult", 1},
    });
}

SimElement DefaultFtpParameter() {
    return Fields({
        {"ftpIp", "ftp.example.com"},
        {"ftpPort", 21},
        {"ftpUsr", "uploader"},
        {"ftpPwd", "ftp-secret"},
        {"ftpPath", "/snapshots"},
    });
}

// Only the first of the three recipients is set; the others are present as empty elements, not
// missing.
SimElement DefaultSmtpParameter() {
    return Fields({
        {"mailIp", "smtp.example.com"},
        {"mailPort", 25},
        {"mailAddr", "camera@example.com"},
        {"mailUsr", "camera"},
        {"mailPwd", "mail-secret"},
        {"mailRctp1", "guard@example.com"},
        {"mailRctp2", ""},
        {"mailRctp3", ""},
        {"SSLEnable", 0},
    });
}

// Two disks: number 1 in use, number 2 not formatted.
SimElement DefaultDiskInfo() {
    SimElement fields;
    SimElement& list = fields.Add("diskInfo");
    // Written out separately from the table and the loop bound below, so a further disk means
    // changing all three.
    list.SetAttribute("diskNum", "2");
    // Each row holds a disk's total and free size.
    const int sizes[][2] = {{500, 120}, {1000, 0}};
    for (int i = 0; i < 2; ++i) {
        SimElement& disk = list.Add("disk");
        disk.SetAttribute("diskNo", std::to_string(i + 1));
        disk.Add("totalSize", sizes[i][0]);
        disk.Add("freeSize", sizes[i][1]);
        disk.Add("isBackup", 0);
        // Taken from the index, so disk 1 gets status 0 and disk 2 gets status 1. Another row
        // would get 2.
        disk.Add("diskStatus", i);
        disk.Add("diskType", 0);
        disk.Add("sysFileType", 0);
    }
    return fields;
}

// Port kind 0 (RS-485) at 9600 8N1, kind 1 (RS-232) at 115200 8N1.
SimElement DefaultSerialParameter(int serialNo) {
    return Fields({
        {"serialNo", serialNo},
        {"baudRate", serialNo == 0 ? 9600 : 115200},
        {"dataBit", 8},
        {"stopBit", 1},
        {"verify", 0},
    });
}

// The device keeps its time with an NTP server, in zone +8.
SimElement DefaultDeviceTime() {
    return Fields({
        {"time", "2026-01-02 03:04:05"},
        {"timeZone", 8},
        {"syncEnable", 0},
    });
}

// The empty reserve element is still part of the record.
SimElement DefaultDeviceNtpInfo() {
    return Fields({
        {"ntpServerIp", "pool.ntp.org"},
        {"timeZone", 8},
        {"timeInterval", 24},
        {"ntpEnable", 1},
        {"dstEnable", 0},
        {"reserve", ""},
    });
}

SimElement DefaultDisplayParameter() {
    // Mid-range on the 0..255 scale: every slider can move both ways.
    return Fields({
        {"contrast", 128},
        {"bright", 128},
        {"hue", 128},
        {"saturation", 128},
        {"sharpness", 128},
    });
}

// deviceNumber affects only the network record. Apart from it and the version text, devices start
// out alike.
void StoreDeviceDefaults(SimDeviceState& state, const std::string& puId, int deviceNumber) {
    state.Store("DeviceInfo", puId, DefaultDeviceInfo(puId));
    state.Store("PlatformInfo", puId, DefaultPlatformInfo());
    state.Store("NetworkInfo", puId, DefaultNetworkInfo(deviceNumber));
    state.Store("PPPOEInfo", puId, DefaultPppoeInfo());
    state.Store("DdnsConfig", puId, DefaultDdnsConfig());
    state.Store("UPNPParameter", puId, DefaultUpnpParameter());
    state.Store("FTPParameter", puId, DefaultFtpParameter());
    state.Store("SMTPParameter", puId, DefaultSmtpParameter());
    state.Store("DiskInfo", puId, DefaultDiskInfo());
    state.Store("DeviceTime", puId, DefaultDeviceTime());
    state.Store("DeviceNTPInfo", puId, DefaultDeviceNtpInfo());
    // Each port has its own record, because the port number is part of the key: PU-1 gets "PU-1|0"
    // and "PU-1|1". A reader has to build the key the same way.
    for (int serialNo = 0; serialNo < 2; ++serialNo)
        state.Store("SerialParameter", puId + "|" + std::to_string(serialNo), DefaultSerialParameter(serialNo));
}

// Stores two separately built records with equal values, so storing a new DisplayParameter leaves
// DefDisplayParameter at the starting values.
void StoreVideoChannelDefaults(SimDeviceState& state, const std::string& guId) {
    state.Store("DisplayParameter", guId, DefaultDisplayParameter());
    state.Store("DefDisplayParameter", guId, DefaultDisplayParameter());
}

}  // namespace cmssim
