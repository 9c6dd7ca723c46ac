#include "tests/support/cms/SimDeviceDefaults.h"

#include "tests/support/cms/SimDeviceState.h"

namespace cmssim {

SimElement DefaultDeviceInfo(const std::string& puId) {
    SimElement fields;
    fields.Add("manuInfo", "Zevo Vision");
    fields.Add("releaseDate", "2024-03-18");
    fields.Add("devVersion", "V2.4.1 " + puId);
    fields.Add("puType", 3);
    fields.Add("puSubType", 12);
    fields.Add("hwVersion", "HW-B2");
    fields.Add("channelNum", 4);
    fields.Add("diNum", 2);
    fields.Add("doNum", 1);
    fields.Add("RS485Num", 1);
    fields.Add("RS232Num", 1);
    return fields;
}

SimElement DefaultPlatformInfo() {
    SimElement fields;
    fields.Add("cmsIp", "127.0.0.1");
    fields.Add("cmsPort", 7000);
    fields.Add("mdsIp", "127.0.0.1");
    fields.Add("mdsPort", 7100);
    fields.Add("protocol", 0);
    fields.Add("isConCms", 1);
    return fields;
}

SimElement DefaultNetworkInfo(int deviceNumber) {
    SimElement fields;
    const std::string host = std::to_string(10 + deviceNumber % 200);
    for (int type = 0; type < 3; ++type) {
        SimElement& network = fields.Add("network");
        network.SetAttribute("type", std::to_string(type));
        network.Add("ip", "192.168." + std::to_string(type + 1) + "." + host);
        network.Add("netmask", "255.255.255.0");
        network.Add("gateway", "192.168." + std::to_string(type + 1) + ".1");
        network.Add("dhcpEnable", type == 0 ? 0 : 1);
        network.Add("mac", "00:1A:2B:3C:" + std::to_string(10 + type) + ":" + host);
    }
    fields.Add("mainDns", "192.168.1.1");
    fields.Add("backupDns", "8.8.8.8");
    fields.Add("autoDnsEnable", 0);
    fields.Add("cmdPort", 5000);
    fields.Add("dataPort", 5001);
    fields.Add("webPort", 80);
    return fields;
}

SimElement DefaultPppoeInfo() {
    SimElement fields;
    fields.Add("pppoeEnable", 0);
    fields.Add("pppoeIp", "");
    fields.Add("pppoeAccount", "dialup");
    fields.Add("pppoePasswd", "dial-secret");
    fields.Add("pppoeInterface", 0);
    return fields;
}

SimElement DefaultDdnsConfig() {
    SimElement fields;
    fields.Add("open", 1);
    fields.Add("type", 0);
    fields.Add("port", 30000);
    fields.Add("times", 24);
    fields.Add("account", "camera.dyndns.org");
    fields.Add("userName", "owner");
    fields.Add("password", "ddns-secret");
    return fields;
}

SimElement DefaultUpnpParameter() {
    SimElement fields;
    fields.Add("upnpIp", "192.168.1.1");
    fields.Add("upnpEnable", 1);
    fields.Add("upnpEthNo", 0);
    fields.Add("upnpModel", 0);
    fields.Add("upnpRefreshTime", 60);
    fields.Add("upnpDataPort", 5001);
    fields.Add("upnpWebPort", 80);
    fields.Add("upnpDataPortResult", 1);
    fields.Add("upnpWebPortResult", 1);
    return fields;
}

SimElement DefaultFtpParameter() {
    SimElement fields;
    fields.Add("ftpIp", "ftp.example.com");
    fields.Add("ftpPort", 21);
    fields.Add("ftpUsr", "uploader");
    fields.Add("ftpPwd", "ftp-secret");
    fields.Add("ftpPath", "/snapshots");
    return fields;
}

SimElement DefaultSmtpParameter() {
    SimElement fields;
    fields.Add("mailIp", "smtp.example.com");
    fields.Add("mailPort", 25);
    fields.Add("mailAddr", "camera@example.com");
    fields.Add("mailUsr", "camera");
    fields.Add("mailPwd", "mail-secret");
    fields.Add("mailRctp1", "guard@example.com");
    fields.Add("mailRctp2", "");
    fields.Add("mailRctp3", "");
    fields.Add("SSLEnable", 0);
    return fields;
}

// Two disks: number 1 in use, number 2 not formatted.
SimElement DefaultDiskInfo() {
    SimElement fields;
    SimElement& list = fields.Add("diskInfo");
    list.SetAttribute("diskNum", "2");
    const int sizes[][2] = {{500, 120}, {1000, 0}};
    for (int i = 0; i < 2; ++i) {
        SimElement& disk = list.Add("disk");
        disk.SetAttribute("diskNo", std::to_string(i + 1));
        disk.Add("totalSize", sizes[i][0]);
        disk.Add("freeSize", sizes[i][1]);
        disk.Add("isBackup", 0);
        disk.Add("diskStatus", i);
        disk.Add("diskType", 0);
        disk.Add("sysFileType", 0);
    }
    return fields;
}

// Port kind 0 (RS-485) at 9600 8N1, kind 1 (RS-232) at 115200 8N1.
SimElement DefaultSerialParameter(int serialNo) {
    SimElement fields;
    fields.Add("serialNo", serialNo);
    fields.Add("baudRate", serialNo == 0 ? 9600 : 115200);
    fields.Add("dataBit", 8);
    fields.Add("stopBit", 1);
    fields.Add("verify", 0);
    return fields;
}

// The device keeps its time with an NTP server, in zone +8.
SimElement DefaultDeviceTime() {
    SimElement fields;
    fields.Add("time", "2026-01-02 03:04:05");
    fields.Add("timeZone", 8);
    fields.Add("syncEnable", 0);
    return fields;
}

SimElement DefaultDeviceNtpInfo() {
    SimElement fields;
    fields.Add("ntpServerIp", "pool.ntp.org");
    fields.Add("timeZone", 8);
    fields.Add("timeInterval", 24);
    fields.Add("ntpEnable", 1);
    fields.Add("dstEnable", 0);
    fields.Add("reserve", "");
    return fields;
}

SimElement DefaultDisplayParameter() {
    // Mid-range on the 0..255 scale: every slider can move both ways.
    SimElement fields;
    fields.Add("contrast", 128);
    fields.Add("bright", 128);
    fields.Add("hue", 128);
    fields.Add("saturation", 128);
    fields.Add("sharpness", 128);
    return fields;
}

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
    for (int serialNo = 0; serialNo < 2; ++serialNo)
        state.Store("SerialParameter", puId + "|" + std::to_string(serialNo), DefaultSerialParameter(serialNo));
}

void StoreVideoChannelDefaults(SimDeviceState& state, const std::string& guId) {
    state.Store("DisplayParameter", guId, DefaultDisplayParameter());
    state.Store("DefDisplayParameter", guId, DefaultDisplayParameter());
}

}  // namespace cmssim
