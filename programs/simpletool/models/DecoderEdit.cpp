/*
 * Turns a decoder's record into editable texts and merges edited texts back into a copy of it.
 * BuildEditedRecord derives the listed values again as a baseline and writes only what differs
 * from them. It also checks only what differs, except when DHCP is switched off. So an odd value
 * from the decoder does not block an edit elsewhere, and an unedited record comes out byte for
 * byte the same. ChangesAddress then tells the sheet whether to ask the operator.
 */
#include "simpletool/models/DecoderEdit.h"

#include <arpa/inet.h>

#include <cctype>

#include "common/StringUtil.h"
#include "simpletool/models/DecoderText.h"

namespace {

// Writes the text into the field only when it differs from the field's text:
// an unchanged field keeps the decoder's bytes, even those after its terminator.
template <size_t N>
void PutChanged(char (&field)[N], const std::string& text) {
    if (text != DecoderText(field)) CopyTextToField(field, N, text.c_str());
}

}  // namespace

// inet_pton takes only four decimal parts, so a short form such as "10.1" or a text with spaces
// fails.
bool IsIpv4Address(const std::string& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool IsHostName(const std::string& text) {
    // Letters, digits and hyphens in dot-separated labels (RFC 1123); a name
    // ending in a label of digits would read as a malformed address.
    if (text.empty() || text.size() >= sizeof(DecoderRecord::platformIp)) return false;
    // The loop also runs when start equals the size, so that a trailing dot is caught: for "abc."
    // the second pass starts at 4, finds an empty label and refuses the name.
    size_t start = 0;
    bool digitsOnly = true;
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string::npos) end = text.size();
        const std::string label = text.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        // Set anew for each label, so after the loop it speaks of the last one only: "300.1" is
        // refused, "1.tv" passes.
        digitsOnly = true;
        for (char c : label) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
            if (!std::isdigit(static_cast<unsigned char>(c))) digitsOnly = false;
        }
        start = end + 1;
    }
    return !digitsOnly;
}

bool IsPlatformAddress(const std::string& text) { return IsIpv4Address(text) || IsHostName(text); }

// Six pairs of hex digits and five separators make 17 characters, with the separators at indexes
// 2, 5, 8, 11 and 14. Colons and hyphens may be mixed.
bool IsMacAddress(const std::string& text) {
    if (text.size() != 17) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i % 3 == 2) {
            if (c != ':' && c != '-') return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The length and digit checks come first, so std::stoi gets only a short run of digits. `port` is
// written before the range check, so a caller must not use it after false.
bool ParsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > static_cast<size_t>(kPortLimit)) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    port = std::stoi(text);
    return port <= 65535;
}

NetworkValues NetworkValuesOf(const DecoderRecord& record) {
    NetworkValues values;
    values.dhcp = record.dhcp != 0;
    values.mac = DecoderText(record.mac);
    values.ip = DecoderText(record.ip);
    values.mask = DecoderText(record.mask);
    values.gateway = DecoderText(record.gateway);
    // A number outside 0 to kDecoderNumbers - 1 becomes -1. BuildEditedRecord does not write -1
    // back, so the decoder's own number survives an edit of other fields.
    values.decoderNumber =
        record.decoderNumber >= 0 && record.decoderNumber < kDecoderNumbers ? record.decoderNumber : -1;
    return values;
}

RegisterValues RegisterValuesOf(const DecoderRecord& record) {
    return {DecoderText(record.name), DecoderText(record.platformId), DecoderText(record.platformIp),
            std::to_string(record.platformPort)};
}

// A null part is left as listed. On false, `error` holds a ToolText key and `edited` may already
// contain the merged registration part, so the caller must not send it.
bool BuildEditedRecord(const DecoderRecord& listed, const NetworkValues* network, const RegisterValues* registration,
                       DecoderRecord& edited, std::string& error) {
    edited = listed;
    if (registration) {
        const RegisterValues before = RegisterValuesOf(listed);
        // Starts as the listed port, which is what gets written when the port's text was not
        // changed.
        int port = listed.platformPort;
        if (registration->platformIp != before.platformIp && !IsPlatformAddress(registration->platformIp)) {
            error = "bad_platform_ip";
            return false;
        }
        if (registration->platformPort != before.platformPort && !ParsePort(registration->platformPort, port)) {
            error = "bad_platform_port";
            return false;
        }
        PutChanged(edited.name, registration->name);
        PutChanged(edited.platformId, registration->platformId);
        PutChanged(edited.platformIp, registration->platformIp);
        edited.platformPort = port;
    }
    if (network) {
        const NetworkValues before = NetworkValuesOf(listed);
        // Without DHCP the decoder needs an address and a mask of its own.
        const bool staticNow = before.dhcp && !network->dhcp;
        // The order decides which error is reported when several addresses are wrong: address,
        // mask, then gateway.
        const struct {
            const std::string& text;
            const std::string& listedText;
            const char* name;
            bool mayBeEmpty;
        } addresses[] = {{network->ip, before.ip, "bad_ip", false},
                         {network->mask, before.mask, "bad_mask", false},
                         {network->gateway, before.gateway, "bad_gateway", true}};
        for (const auto& address : addresses) {
            // With DHCP on and an empty listed address, unticking DHCP alone makes this true, and
            // the empty text fails with "bad_ip". While DHCP stays on the same empty text is not
            // checked. An empty gateway passes either way.
            const bool check = address.text != address.listedText || (staticNow && !address.mayBeEmpty);
            if (check && !(address.mayBeEmpty && address.text.empty()) && !IsIpv4Address(address.text)) {
                error = address.name;
                return false;
            }
        }
        if (network->mac != before.mac && !IsMacAddress(network->mac)) {
            error = "bad_mac";
            return false;
        }
        // Compared as on or off, so a listed value of 2 stays 2 while the box stays ticked.
        if (network->dhcp != before.dhcp) edited.dhcp = network->dhcp ? 1 : 0;
        PutChanged(edited.mac, network->mac);
        PutChanged(edited.ip, network->ip);
        PutChanged(edited.mask, network->mask);
        PutChanged(edited.gateway, network->gateway);
        if (network->decoderNumber >= 0 && network->decoderNumber < kDecoderNumbers &&
            network->decoderNumber != before.decoderNumber)
            edited.decoderNumber = network->decoderNumber;
    }
    return true;
}

// Compares DHCP as on or off and the addresses as texts, so leftover bytes after a terminator
// raise no question. Changes to the MAC address, the decoder number or the registration fields do
// not count.
bool ChangesAddress(const DecoderRecord& listed, const DecoderRecord& edited) {
    return (listed.dhcp != 0) != (edited.dhcp != 0) || DecoderText(listed.ip) != DecoderText(edited.ip) ||
           DecoderText(listed.mask) != DecoderText(edited.mask) ||
           DecoderText(listed.gateway) != DecoderText(edited.gateway);
}
