#pragma once
// What the parameter pages hand over, checked and written into a copy of the
// listed record. Only what the operator changed is checked and written: a
// field whose text is as listed keeps the decoder's bytes, so an untouched
// sheet sends nothing. Nothing malformed reaches a decoder: a changed field
// that is not an address, a port or a MAC address stops the sheet with its
// reason.
#include <string>

#include "simpletool/models/DecoderRecord.h"

struct NetworkValues {
    bool dhcp = false;
    std::string mac;
    std::string ip;
    std::string mask;
    std::string gateway;
    int decoderNumber = -1;  // -1: none selected (kept as listed)
};

struct RegisterValues {
    std::string name;
    std::string platformId;
    std::string platformIp;
    std::string platformPort;
};

// The values the pages show for a record (texts as DecoderText reads them).
NetworkValues NetworkValuesOf(const DecoderRecord& record);
RegisterValues RegisterValuesOf(const DecoderRecord& record);

// The listed record with the values of the pages that were shown (null: not
// shown, its fields kept) where they differ from the listed ones. An empty
// gateway is taken (none); switching DHCP off asks for a valid address and
// mask. False when a changed value is malformed, `error` then the key of the
// reason's text in the tool's section of the language ("bad_ip", ...).
bool BuildEditedRecord(const DecoderRecord& listed, const NetworkValues* network, const RegisterValues* registration,
                       DecoderRecord& edited, std::string& error);

// Whether the edit changes how the decoder is reached (the texts of address,
// mask, gateway, or DHCP): the operator confirms those first.
bool ChangesAddress(const DecoderRecord& listed, const DecoderRecord& edited);

// Checks of one field, for the pages' own use too.
bool IsIpv4Address(const std::string& text);
// A host name (labels of letters, digits and hyphens) that fits the record's field.
bool IsHostName(const std::string& text);
// Where the decoder registers: an IPv4 address or a host name, as decoders send it.
bool IsPlatformAddress(const std::string& text);
bool IsMacAddress(const std::string& text);
bool ParsePort(const std::string& text, int& port);

// Typing limits of the registration page's fields, in bytes as the record keeps them.
constexpr int kNameLimit = 31;
constexpr int kPlatformIdLimit = 16;
constexpr int kPlatformIpLimit = 15;
constexpr int kPortLimit = 5;
constexpr int kDecoderNumbers = 16;
