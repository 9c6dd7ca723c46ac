/*
 * Decides from a device's kind and capability bytes which parameter pages and network types to
 * offer. Both list functions treat a missing record as full support, and a decoder gets a fixed
 * list whatever the record holds.
 */
#include "plugins/rtvideo/pages/DevParamPageSet.h"

#include "common/GuIdField.h"

namespace {

// Indexes into the bytes of the capability record.
constexpr int kFtpAbilityByte = 64;
constexpr int kUpnpAbilityByte = 65;
constexpr int kNetworkAbilityByte = 4;

}  // namespace

bool IsDecoderPuId(const std::string& puId) { return GetGuIdField(puId, 1) == "DEC"; }

// Without a record an encoder gets all eleven pages; with bytes 64 and 65 both zero, FTP and UPnP
// drop out and nine remain.
std::vector<DevParamPageEntry> DevParamPages(bool decoder, const DeviceAbilityRecord* ability) {
    if (decoder) {
        return {{DevParamPage::Info, L"dev_info"},
                {DevParamPage::Platform, L"dev_platform"},
                {DevParamPage::Network, L"Network_param"}};
    }
    std::vector<DevParamPageEntry> pages{{DevParamPage::Info, L"dev_info"},
                                         {DevParamPage::Platform, L"dev_platform"},
                                         {DevParamPage::Serial, L"Serial_param"},
                                         {DevParamPage::Time, L"SysTime_param"},
                                         {DevParamPage::Network, L"Network_param"}};
    if (!ability || ability->bytes[kFtpAbilityByte] != 0) pages.push_back({DevParamPage::Ftp, L"FTP_param"});
    pages.push_back({DevParamPage::Smtp, L"SMTP_param"});
    pages.push_back({DevParamPage::Ddns, L"ddns_param"});
    if (!ability || ability->bytes[kUpnpAbilityByte] != 0) pages.push_back({DevParamPage::Upnp, L"UPNP_param"});
    pages.push_back({DevParamPage::Disk, L"Disk_param"});
    pages.push_back({DevParamPage::Control, L"other_param"});
    return pages;
}

// Type 0 is offered in every case. A byte of 0x80 gives {0, 2}, so a position in the list is not
// the type itself.
std::vector<int> NetworkTypes(bool decoder, const DeviceAbilityRecord* ability) {
    if (decoder) return {0};
    if (!ability) return {0, 1, 2};
    std::vector<int> types{0};
    if (ability->bytes[kNetworkAbilityByte] & 0x40) types.push_back(1);
    if (ability->bytes[kNetworkAbilityByte] & 0x80) types.push_back(2);
    return types;
}
