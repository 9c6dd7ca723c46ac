/*
 * Converts between a decoder's record of fixed-size fields and the texts of the parameter pages,
 * and checks edits on the way back. NetworkValuesOf and RegisterValuesOf unpack a record.
 * BuildEditedRecord lays checked values over a copy of the listed record, so that fields outside
 * the edit keep their bytes. ChangesAddress then tells from both records whether the address
 * settings differ.
 */
#include "simpletool/models/DecoderEdit.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstring>

#include "common/StringUtil.h"

namespace {

// N is deduced from the array, so the size cannot disagree with the field; a plain pointer would
// not compile.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return TextFromField(field, N);
}

template <size_t N>
void PutField(char (&field)[N], const std::string& text) {
    CopyTextToField(field, N, text.c_str());
}

}  // namespace

bool IsIpv4Address(const std::string& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool IsMacAddress(const std::string& text) {
    if (text.size() != 17) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Six pairs and five separators make 17 characters, with the separators at 2, 5, 8, 11 and
        // 14. Colons and dashes may be mixed.
        if (i % 3 == 2) {
            if (c != ':' && c != '-') return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

bool ParsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > static_cast<size_t>(kPortLimit)) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    // Only digits get this far, so stoi finds a number. port is written even when it exceeds
    // 65535; use it only on true.
    port = std::stoi(text);
    return port <= 65535;
}

NetworkValues NetworkValuesOf(const DecoderRecord& record) {
    NetworkValues values;
    values.dhcp = record.dhcp != 0;
    values.mac = FieldText(record.mac);
    values.ip = FieldText(record.ip);
    values.mask = FieldText(record.mask);
    values.gateway = FieldText(record.gateway);
    // A number outside the selectable range becomes -1, meaning none selected.
    values.decoderNumber =
        record.decoderNumber >= 0 && record.decoderNumber < kDecoderNumbers ? record.decoderNumber : -1;
    return values;
}

RegisterValues RegisterValuesOf(const DecoderRecord& record) {
    return {FieldText(record.name), FieldText(record.platformId), FieldText(record.platformIp),
            std::to_string(record.platformPort)};
}

bool BuildEditedRecord(const DecoderRecord& listed, const NetworkValues* network, const RegisterValues* registration,
                       DecoderRecord& edited, std::string& error) {
    // edited is usable only on true: a failing network check leaves the registration values
    // already written. A null section is skipped and keeps the listed values.
    edited = listed;
    if (registration) {
        int port = 0;
        if (!IsIpv4Address(registration->platformIp)) {
            error = "平台IP不是有效的IPv4地址";
            return false;
        }
        if (!ParsePort(registration->platformPort, port)) {
            error = "平台端口应为0到65535的数字";
            return false;
        }
        PutField(edited.name, registration->name);
        PutField(edited.platformId, registration->platformId);
        PutField(edited.platformIp, registration->platformIp);
        edited.platformPort = port;
    }
    if (network) {
        const struct {
            const std::string& text;
            const char* name;
        } addresses[] = {{network->ip, "解码器IP地址"}, {network->mask, "子网掩码"}, {network->gateway, "网关"}};
        for (const auto& address : addresses) {
            if (!IsIpv4Address(address.text)) {
                error = std::string(address.name) + "不是有效的IPv4地址";
                return false;
            }
        }
        if (!IsMacAddress(network->mac)) {
            error = "MAC地址格式应为 00:11:22:33:44:55";
            return false;
        }
        edited.dhcp = network->dhcp ? 1 : 0;
        PutField(edited.mac, network->mac);
        PutField(edited.ip, network->ip);
        PutField(edited.mask, network->mask);
        PutField(edited.gateway, network->gateway);
        if (network->decoderNumber >= 0 && network->decoderNumber < kDecoderNumbers)
            edited.decoderNumber = network->decoderNumber;
    }
    return true;
}

// The MAC and the decoder number do not count. memcmp covers whole fields, bytes behind the
// terminator included, so equal texts with different tails count as a change.
bool ChangesAddress(const DecoderRecord& listed, const DecoderRecord& edited) {
    return listed.dhcp != edited.dhcp || std::memcmp(listed.ip, edited.ip, sizeof listed.ip) != 0 ||
           std::memcmp(listed.mask, edited.mask, sizeof listed.mask) != 0 ||
           std::memcmp(listed.gateway, edited.gateway, sizeof listed.gateway) != 0;
}
