// The device-parameter interface against the simulated CMS: one table row per
// operation, then the operations' own rules.
#include <array>

#include "device/DeviceErrors.h"
#include "device/config/ConfigErrors.h"
#include "device/tests/ConfigTestSupport.h"

using cmssim::SimElement;
using cmssim::SimMessage;

namespace {

constexpr const char* kPu = "PU-7";

}  // namespace

TEST_F(ConfigTest, DeviceParametersTable) {
    auto platform = std::make_shared<Pair<PlatformInfo>>();
    Put(platform->sent.cmsIp, "10.0.0.1");
    platform->sent.cmsPort = 5060;
    Put(platform->sent.mdsIp, "10.0.0.2");
    platform->sent.mdsPort = 6000;
    platform->sent.protocol = 1;
    platform->sent.isConCms = 1;
    auto network = std::make_shared<Pair<NetworkInfo>>();
    for (int t = 0; t < kNetworkInterfaces; ++t) {
        NetworkEntry& e = network->sent.entries[t];
        Put(e.ip, ("192.168.1." + std::to_string(10 + t)).c_str());
        Put(e.netmask, "255.255.255.0");
        Put(e.gateway, "192.168.1.1");
        e.dhcpEnable = t;
        Put(e.mac, "00:11:22:33:44:55");
    }
    Put(network->sent.mainDns, "8.8.8.8");
    Put(network->sent.backupDns, "8.8.4.4");
    network->sent.autoDnsEnable = 1;
    network->sent.cmdPort = 3000;
    network->sent.dataPort = 3001;
    network->sent.webPort = 80;
    auto time = std::make_shared<Pair<DeviceTime>>();
    Put(time->sent.time, "2026-03-04 05:06:07");
    time->sent.timeZone = 8;
    time->sent.syncEnable = 1;
    auto ntp = std::make_shared<Pair<DeviceNTPInfo>>();
    Put(ntp->sent.ntpServerIp, "pool.ntp.org");
    ntp->sent.timeZone = 8;
    ntp->sent.timeInterval = 60;
    ntp->sent.ntpEnable = 1;
    ntp->sent.dstEnable = 1;
    Put(ntp->sent.reserve, "r");
    auto serial = std::make_shared<Pair<SerialParameter>>();
    serial->sent = {2, 9600, 8, 1, 0};
    auto ftp = std::make_shared<Pair<FTPParameter>>();
    Put(ftp->sent.ftpIp, "10.0.0.9");
    ftp->sent.ftpPort = 21;
    Put(ftp->sent.ftpUsr, "user");
    Put(ftp->sent.ftpPwd, "ftp-secret");
    Put(ftp->sent.ftpPath, "/up");
    auto smtp = std::make_shared<Pair<SMTPParameter>>();
    Put(smtp->sent.mailIp, "smtp.example");
    smtp->sent.mailPort = 25;
    Put(smtp->sent.mailAddr, "cam@example");
    Put(smtp->sent.mailUsr, "cam");
    Put(smtp->sent.mailPwd, "mail-secret");
    Put(smtp->sent.mailRctp1, "a@example");
    Put(smtp->sent.mailRctp2, "b@example");
    Put(smtp->sent.mailRctp3, "c@example");
    smtp->sent.SSLEnable = 1;
    auto upnp = std::make_shared<Pair<UPNPParameter>>();
    Put(upnp->sent.upnpIp, "10.0.0.3");
    upnp->sent.upnpEnable = 1;
    upnp->sent.upnpEthNo = 2;
    upnp->sent.upnpModel = 3;
    upnp->sent.upnpRefreshTime = 4;
    upnp->sent.upnpDataPort = 5;
    upnp->sent.upnpWebPort = 6;
    upnp->sent.upnpDataPortResult = 7;
    upnp->sent.upnpWebPortResult = 8;
    auto pppoe = std::make_shared<Pair<PPPOEInfo>>();
    pppoe->sent.pppoeEnable = 1;
    Put(pppoe->sent.pppoeIp, "100.64.0.1");
    Put(pppoe->sent.pppoeAccount, "acct");
    Put(pppoe->sent.pppoePasswd, "pppoe-secret");
    pppoe->sent.pppoeInterface = 1;
    auto ddns = std::make_shared<Pair<DdnsConfig>>();
    ddns->sent = {1, 2, 8080, 30, "account", "name", "ddns-secret"};

    SimElement info;
    for (const char* text : {"manuInfo", "releaseDate", "devVersion", "hwVersion"})
        info.Add(text, std::string(text) + "-v");
    for (const char* number : {"puType", "puSubType", "diNum", "doNum", "channelNum", "RS485Num", "RS232Num"})
        info.Add(number, 3);
    state->Store("DeviceInfo", kPu, info);
    SimElement p2p;
    p2p.Add("id", "P2P-0123456789");
    state->Store("P2PID", kPu, p2p);
    SimElement disks;
    SimElement& list = disks.Add("diskInfo");
    list.SetAttribute("diskNum", "2");
    for (int no : {1, 4}) {
        SimElement& disk = list.Add("disk");
        disk.SetAttribute("diskNo", std::to_string(no));
        for (const char* name : {"totalSize", "freeSize", "isBackup", "diskStatus", "diskType", "sysFileType"})
            disk.Add(name, no * 10);
    }
    state->Store("DiskInfo", kPu, disks);

    auto deviceInfo = std::make_shared<DeviceInfo>();
    auto disk = std::make_shared<DiskInfo>();
    auto progress = std::make_shared<int>(-1);
    auto p2pId = std::make_shared<std::array<char, 32>>();
    const Names setPlatformFields = Envelope({"puId", "cmsIp", "cmsPort", "mdsIp", "mdsPort", "protocol", "isConCms"});
    std::vector<OpRow> rows = {
        {"GetDeviceInfo", Envelope({"puId"}),
         [=] { return dev->GetDeviceInfo(kPu, kDomain, kRoute, deviceInfo.get()); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_DEVICE_INFO,
         [=] {
             EXPECT_STREQ(deviceInfo->manuInfo, "manuInfo-v");
             EXPECT_STREQ(deviceInfo->hwVersion, "hwVersion-v");
             EXPECT_EQ(deviceInfo->RS232Num, 3);
         }},
        {"SetPlatformInfo", setPlatformFields,
         [=] { return dev->SetPlatformInfo(kPu, kDomain, kRoute, &platform->sent); }, ZDEV_ERR_SET_PLATFORM,
         ZDEV_ERR_SET_PLATFORM},
        {"GetPlatformInfo", Envelope({"puId"}),
         [=] { return dev->GetPlatformInfo(kPu, kDomain, kRoute, &platform->got); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_PLATFORM, [=] { EXPECT_TRUE(SameBytes(platform->sent, platform->got)); }},
        {"GetDiskInfo", Envelope({"puId"}), [=] { return dev->GetDiskInfo(kPu, kDomain, kRoute, disk.get()); },
         ZDEV_ERR_NO_ANSWER, ZDEV_ERR_DISK_INFO,
         [=] {
             EXPECT_EQ(disk->diskNum, 2);
             EXPECT_EQ(disk->disks[1].diskNo, 4);
             EXPECT_EQ(disk->disks[1].sysFileType, 40);
         }},
        {"FormatDisk", Envelope({"puId", "diskNo"}), [=] { return dev->FormatDisk(kPu, 3, kDomain, kRoute); },
         ZDEV_ERR_NO_ANSWER, ZDEV_ERR_FORMAT_DISK},
        {"GetFormatProgress", Envelope({"puId", "diskNo"}),
         [=] { return dev->GetFormatProgress(kPu, 3, kDomain, kRoute, progress.get()); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_FORMAT_PROGRESS, [=] { EXPECT_EQ(*progress, 100); }},
        {"SetNetworkInfo",
         Envelope({"puId", "network", "network", "network", "mainDns", "backupDns", "autoDnsEnable", "cmdPort",
                   "dataPort", "webPort"}),
         [=] { return dev->SetNetworkInfo(kPu, kDomain, kRoute, &network->sent); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_NETWORK},
        {"GetNetworkInfo", Envelope({"puId"}), [=] { return dev->GetNetworkInfo(kPu, kDomain, kRoute, &network->got); },
         ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_NETWORK, [=] { EXPECT_TRUE(SameBytes(network->sent, network->got)); }},
        {"SetDeviceTime", Envelope({"puId", "syncEnable", "time", "timeZone", "setFlag"}),
         [=] { return dev->SetDeviceTime(kPu, kDomain, kRoute, &time->sent); }, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_TIME},
        {"GetDeviceTime", Envelope({"puId"}), [=] { return dev->GetDeviceTime(kPu, kDomain, kRoute, &time->got); },
         ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_TIME, [=] { EXPECT_TRUE(SameBytes(time->sent, time->got)); }},
        {"SetDeviceNTPInfo",
         Envelope({"puId", "ntpServerIp", "timeZone", "timeInterval", "ntpEnable", "dstEnable", "reserve"}),
         [=] { return dev->SetDeviceNTPInfo(kPu, kDomain, kRoute, &ntp->sent); }, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_NTP},
        {"GetDeviceNTPInfo", Envelope({"puId"}), [=] { return dev->GetDeviceNTPInfo(kPu, kDomain, kRoute, &ntp->got); },
         ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_NTP, [=] { EXPECT_TRUE(SameBytes(ntp->sent, ntp->got)); }},
        {"SetSerialParameter", Envelope({"puId", "serialNo", "baudRate", "dataBit", "stopBit", "verify"}),
         [=] { return dev->SetSerialParameter(kPu, kDomain, kRoute, &serial->sent); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_SERIAL},
        {"GetSerialParameter", Envelope({"puId", "serialNo"}),
         [=] { return dev->GetSerialParameter(kPu, 2, kDomain, kRoute, &serial->got); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_SERIAL, [=] { EXPECT_TRUE(SameBytes(serial->sent, serial->got)); }},
        {"SetFTPParameter", Envelope({"puId", "ftpIp", "ftpPort", "ftpUsr", "ftpPwd", "ftpPath"}),
         [=] { return dev->SetFTPParameter(kPu, kDomain, kRoute, &ftp->sent); }, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_FTP},
        {"GetFTPParameter", Envelope({"puId"}), [=] { return dev->GetFTPParameter(kPu, kDomain, kRoute, &ftp->got); },
         ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_FTP, [=] { EXPECT_TRUE(SameBytes(ftp->sent, ftp->got)); }},
        {"SetSMTPParameter",
         Envelope({"puId", "mailIp", "mailPort", "mailAddr", "mailUsr", "mailPwd", "mailRctp1", "mailRctp2",
                   "mailRctp3", "SSLEnable"}),
         [=] { return dev->SetSMTPParameter(kPu, kDomain, kRoute, &smtp->sent); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_SMTP},
        {"GetSMTPParameter", Envelope({"puId"}),
         [=] { return dev->GetSMTPParameter(kPu, kDomain, kRoute, &smtp->got); }, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_SMTP,
         [=] { EXPECT_TRUE(SameBytes(smtp->sent, smtp->got)); }},
        {"SetUPNPParameter",
         Envelope({"puId", "upnpIp", "upnpEnable", "upnpEthNo", "upnpModel", "upnpRefreshTime", "upnpDataPort",
                   "upnpWebPort", "upnpDataPortResult", "upnpWebPortResult"}),
         [=] { return dev->SetUPNPParameter(kPu, kDomain, kRoute, &upnp->sent); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_UPNP},
        {"GetUPNPParameter", Envelope({"puId"}),
         [=] { return dev->GetUPNPParameter(kPu, kDomain, kRoute, &upnp->got); }, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_UPNP,
         [=] { EXPECT_TRUE(SameBytes(upnp->sent, upnp->got)); }},
        {"SetPPPOEInfo", Envelope({"puId", "pppoeEnable", "pppoeIp", "pppoeAccount", "pppoePasswd", "pppoeInterface"}),
         [=] { return dev->SetPPPOEInfo(kPu, kDomain, kRoute, &pppoe->sent); }, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_PPPOE},
        {"GetPPPOEInfo", Envelope({"puId"}), [=] { return dev->GetPPPOEInfo(kPu, kDomain, kRoute, &pppoe->got); },
         ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_PPPOE, [=] { EXPECT_TRUE(SameBytes(pppoe->sent, pppoe->got)); }},
        {"ControlDevice", Envelope({"puId", "command"}), [=] { return dev->ControlDevice(kPu, 4, kDomain, kRoute); },
         ZDEV_ERR_NO_ANSWER, 7},
        {"SetDdnsConfig", Envelope({"puId", "open", "type", "port", "times", "account", "userName", "password"}),
         [=] { return dev->SetDdnsConfig(kPu, kDomain, kRoute, &ddns->sent); }, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_DDNS},
        {"GetDdnsConfig", Envelope({"puId"}), [=] { return dev->GetDdnsConfig(kPu, kDomain, kRoute, &ddns->got); },
         ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_DDNS, [=] { EXPECT_TRUE(SameBytes(ddns->sent, ddns->got)); }},
        {"GetP2PID",
         {"sessionId", "puId"},
         [=] { return dev->GetP2PID(kPu, p2pId->data()); },
         ZEVO_CMD_TIMEOUT,
         7,
         [=] { EXPECT_STREQ(p2pId->data(), "P2P-0123456789"); }},
    };
    RunRows(*this, sim, *state, clock, rows);
    ExpectRequestsWellFormed(sim);
}

TEST_F(ConfigTest, DeviceParameterRules) {
    // Disk numbers outside 0..15 are refused before anything is sent.
    int progress = 0;
    EXPECT_EQ(dev->FormatDisk(kPu, 16, kDomain, kRoute), ZDEV_ERR_ARGUMENT);
    EXPECT_EQ(dev->GetFormatProgress(kPu, -1, kDomain, kRoute, &progress), ZDEV_ERR_ARGUMENT);
    EXPECT_TRUE(sim.RequestsOfType("FormatDisk").empty());

    // A progress beyond 100 is refused and leaves the integer alone.
    SimElement tooFar;
    tooFar.Add("fmtProgress", 101);
    state->Store("FormatProgress", kPu, tooFar);
    progress = 55;
    EXPECT_EQ(dev->GetFormatProgress(kPu, 1, kDomain, kRoute, &progress), ZDEV_ERR_FORMAT_PROGRESS);
    EXPECT_EQ(progress, 55);

    // Incomplete disks use no entry; a disk number beyond the record fails the call.
    SimElement disks;
    SimElement& list = disks.Add("diskInfo");
    list.SetAttribute("diskNum", "5");
    SimElement& partial = list.Add("disk");
    partial.SetAttribute("diskNo", "0");
    partial.Add("totalSize", 1);
    SimElement& whole = list.Add("disk");
    whole.SetAttribute("diskNo", "2");
    for (const char* name : {"totalSize", "freeSize", "isBackup", "diskStatus", "diskType", "sysFileType"})
        whole.Add(name, 9);
    state->Store("DiskInfo", kPu, disks);
    DiskInfo info{};
    ASSERT_EQ(dev->GetDiskInfo(kPu, kDomain, kRoute, &info), 0);
    EXPECT_EQ(info.diskNum, 5);
    EXPECT_EQ(info.disks[0].diskNo, 2);
    EXPECT_EQ(info.disks[0].freeSize, 9);
    list.Add("disk").SetAttribute("diskNo", "16");
    state->Store("DiskInfo", kPu, disks);
    EXPECT_EQ(dev->GetDiskInfo(kPu, kDomain, kRoute, &info), ZDEV_ERR_DISK_INFO);

    // Network types 0, 5, 1: only entry 0; the DNS block is still read.
    SimElement nets;
    for (const char* type : {"0", "5", "1"}) {
        SimElement& net = nets.Add("network");
        net.SetAttribute("type", type);
        for (const char* name : {"ip", "netmask", "gateway", "mac"}) net.Add(name, std::string(name) + type);
        net.Add("dhcpEnable", 1);
    }
    for (const char* name : {"mainDns", "backupDns"}) nets.Add(name, "1.1.1.1");
    for (const char* name : {"autoDnsEnable", "cmdPort", "dataPort", "webPort"}) nets.Add(name, 4);
    state->Store("NetworkInfo", kPu, nets);
    NetworkInfo network{};
    ASSERT_EQ(dev->GetNetworkInfo(kPu, kDomain, kRoute, &network), 0);
    EXPECT_STREQ(network.entries[0].ip, "ip0");
    EXPECT_STREQ(network.entries[1].ip, "");
    EXPECT_STREQ(network.mainDns, "1.1.1.1");
    EXPECT_EQ(network.webPort, 4);

    // An empty P2P id, and a device's own refusal code.
    SimElement empty;
    empty.Add("id", "");
    state->Store("P2PID", kPu, empty);
    char id[32] = {};
    EXPECT_EQ(dev->GetP2PID(kPu, id), ZDEV_ERR_P2P_ID_EMPTY);
    EXPECT_EQ(dev->GetP2PID(kPu, nullptr), ZDEV_ERR_ARGUMENT);

    // Texts that fill a whole field stay terminated.
    SimElement longInfo;
    longInfo.Add("manuInfo", std::string(100, 'm'));
    longInfo.Add("releaseDate", std::string(40, 'r'));
    for (const char* name : {"devVersion", "hwVersion"}) longInfo.Add(name, "v");
    for (const char* number : {"puType", "puSubType", "diNum", "doNum", "channelNum", "RS485Num", "RS232Num"})
        longInfo.Add(number, 1);
    state->Store("DeviceInfo", kPu, longInfo);
    DeviceInfo device{};
    std::memset(&device, 'x', sizeof device);
    ASSERT_EQ(dev->GetDeviceInfo(kPu, kDomain, kRoute, &device), 0);
    EXPECT_EQ(std::string(device.manuInfo), std::string(63, 'm'));
    EXPECT_EQ(std::string(device.releaseDate), std::string(31, 'r'));

    // A missing required element refuses the Get and writes nothing.
    longInfo.RemoveChild("RS232Num");
    state->Store("DeviceInfo", kPu, longInfo);
    DeviceInfo untouched{};
    EXPECT_EQ(dev->GetDeviceInfo(kPu, kDomain, kRoute, &untouched), ZDEV_ERR_DEVICE_INFO);
    EXPECT_STREQ(untouched.manuInfo, "");
}
