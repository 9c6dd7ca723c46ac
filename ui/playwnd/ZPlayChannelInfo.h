#pragma once
// The channel record an owner hands to a play window. It crosses libraries and
// is kept byte for byte (600 bytes, little-endian, narrow zero-terminated texts),
// so it is packed: the record type sits at the unaligned offset 431.
#include <cstddef>
#include <cstdint>

// Connect modes.
constexpr uint32_t kConnectLive = 0;    // live stream opened from the URL
constexpr uint32_t kConnectRecord = 2;  // recorded stream from the record query fields

// Connect types of a play request.
constexpr uint8_t kConnectTypeNormal = 0;
constexpr uint8_t kConnectTypeDirect = 1;
constexpr uint8_t kConnectTypeP2P = 2;  // the device is reached through the P2P service

// Stream-level mode 8: the owner chooses the level by the window size.
constexpr uint8_t kStreamLevelAdaptive = 8;

#pragma pack(push, 1)
struct ZPlayChannelInfo {
    uint32_t connectMode;  // kConnect*
    char url[128];         // media URL of the channel
    char decoder[64];      // decoder adapter name, e.g. "ZevoPlayCtrlTav"
    char deviceId[32];
    char domainId[32];
    char channelId[32];       // "<16-char device id>-<type>-<level>-<nn>"
    uint32_t ptz;             // 1 when the channel can be steered
    uint32_t transport;       // RTSP transport handed to the stream object
    uint8_t streamLevelMode;  // kStreamLevelAdaptive, or the level itself
    uint8_t mute;             // non-zero: no sound
    uint8_t connectType;      // kConnectType*
    char p2pId[32];           // id under which the P2P service knows the device
    char domainRoute[96];     // route through the domains, for media-URL requests
    int32_t recordType;       // recorded streams only
    uint8_t reserved;
    char startTime[16];  // recorded streams only
    char endTime[20];
    char property[128];
};
#pragma pack(pop)

static_assert(sizeof(ZPlayChannelInfo) == 600, "the record every owner and play window shares");
static_assert(offsetof(ZPlayChannelInfo, decoder) == 132 && offsetof(ZPlayChannelInfo, channelId) == 260 &&
                  offsetof(ZPlayChannelInfo, transport) == 296 && offsetof(ZPlayChannelInfo, connectType) == 302 &&
                  offsetof(ZPlayChannelInfo, p2pId) == 303 && offsetof(ZPlayChannelInfo, domainRoute) == 335 &&
                  offsetof(ZPlayChannelInfo, recordType) == 431 && offsetof(ZPlayChannelInfo, startTime) == 436 &&
                  offsetof(ZPlayChannelInfo, endTime) == 452 && offsetof(ZPlayChannelInfo, property) == 472,
              "field offsets are part of the contract");
