#pragma once
// The record a decoder sends in answer to a search and takes when its
// settings change: 316 bytes, little-endian, texts zero-terminated UTF-8.
#include <cstddef>
#include <cstdint>

struct DecoderRecord {
    int32_t decoderId;
    int32_t decodingType;  // 1 software decoding, anything else hardware
    char name[32];
    int32_t screenCount;
    char platformId[32];  // registration id on the management platform
    int32_t platformPort;
    char platformIp[64];
    int32_t reserved;  // kept as received
    int32_t dhcp;      // 0 or 1
    char mac[32];
    char ip[64];
    char mask[32];
    char gateway[32];
    int32_t decoderNumber;  // 0-based, shown as "01" to "16"
};
static_assert(sizeof(DecoderRecord) == 316, "the decoder record is 316 bytes");
static_assert(offsetof(DecoderRecord, platformPort) == 76 && offsetof(DecoderRecord, dhcp) == 148 &&
                  offsetof(DecoderRecord, ip) == 184 && offsetof(DecoderRecord, decoderNumber) == 312,
              "decoder record layout");

constexpr int32_t kSoftwareDecoding = 1;
// Message ids of the search: the decoder record and the test output switch.
constexpr int kDecoderRecordMessage = 8;
constexpr int kTestOutputMessage = 9;
