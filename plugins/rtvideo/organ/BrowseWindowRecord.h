#pragma once
// One window's entry of the live-browse file as it travels between the file
// and its callers. The id and name paths travel beside it as strings.
#include <cstdint>

#pragma pack(push, 1)
struct BrowseWindowRecord {
    uint8_t connMode;  // connect type of the play request: 0 normal, 1 direct, 2 P2P
    char guId[32];     // play key, zero-terminated
    char withReg[32];  // domain id, zero-terminated
    uint8_t isPTZ;
    uint8_t netProtocol;  // transport
    uint8_t codecLevel;   // stream level of the node
    uint8_t fiterAudio;   // mute setting
    char domainPath[96];  // domain route, zero-terminated
};
#pragma pack(pop)
static_assert(sizeof(BrowseWindowRecord) == 165, "the window record's fields in order");
