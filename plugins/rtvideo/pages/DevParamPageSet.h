#pragma once
// Which pages a device's parameter sheet gets and which network types its
// network page offers, from the device's kind (field 1 of its PU id) and its
// capability record. Plain logic: the sheet and the network page ask here.
#include <string>
#include <vector>

#include "device/config/DeviceAbilityCache.h"

enum class DevParamPage { Info, Platform, Serial, Time, Network, Ftp, Smtp, Ddns, Upnp, Disk, Control };

struct DevParamPageEntry {
    DevParamPage page;
    const wchar_t* titleKey;  // section "realtime"
};

// A decoder's PU id carries "DEC" as its field 1 (exact case).
bool IsDecoderPuId(const std::string& puId);

// The pages in the order the sheet adds them. `ability` is null when the
// device has no capability record (or is a decoder).
std::vector<DevParamPageEntry> DevParamPages(bool decoder, const DeviceAbilityRecord* ability);

// The network types (0 wired, 1 and 2 by capability byte 4) a device offers.
std::vector<int> NetworkTypes(bool decoder, const DeviceAbilityRecord* ability);
