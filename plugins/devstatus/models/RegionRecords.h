#pragma once
// The records of the device-status tab: a node of the region tree, a device of
// an area and the contact record of an area. Texts are UTF-8 as the CMS sent
// them, cut to the widths the tab has always kept (width - 1 bytes, never in
// the middle of a character).
#include <cstddef>
#include <string>

enum RegionKind : int { kRegionArea = 0, kRegionDomain = 1 };

enum DeviceKind : int { kDeviceUnknown = 0, kDeviceIpc, kDeviceDec, kDeviceDvr, kDeviceNvr, kDeviceDvs };

struct RegionNode {
    int nodeId = 0;  // the root is always 1
    int areaId = 0;  // 0 for domains
    std::string name;
    int kind = kRegionArea;
    int online = 1;  // domains: authorised and on line; areas always 1
    std::string domainId;
    std::string domainRoute;  // child-domain ids from our own domain down, joined by "\"
};

struct DeviceRecord {
    int seq = 0;  // 1, 2, 3 ... in reply order within one load
    int devType = kDeviceUnknown;
    std::string puId;
    std::string puName;
    int puState = 0;  // 1 on line
    std::string puIp;
    std::string puLastAliveTime;
};

struct AreaUnits {
    int cameraCount = 0;
    std::string areaName;
    std::string userName;
    std::string userPhone;
    std::string userAddress;
    std::string description;
};

// Field widths (bytes, with the terminator the text never exceeds).
constexpr size_t kNameWidth = 64;
constexpr size_t kDomainIdWidth = 32;
constexpr size_t kRouteWidth = 96;
constexpr size_t kPuIdWidth = 24;
constexpr size_t kShortTextWidth = 32;
constexpr size_t kDescriptionWidth = 256;

// The text cut to `width` - 1 bytes without splitting a UTF-8 character.
std::string CutToField(const std::string& text, size_t width);
