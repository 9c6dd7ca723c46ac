#pragma once
// The P2P service of ZevoNetP2P: a caller opens a service, registers (device
// id, device port) pairs, and is told through its callback when a pair is
// reachable at 127.0.0.1 on a local port, or no longer is.
#include <cstdint>

#include "common/ZevoExport.h"

class ITavUnknown;

#pragma pack(push, 1)
// One port event; valid only during the callback.
struct ZP2PPortEvent {
    char localAddress[32];  // "127.0.0.1" when mapped, empty when not
    int32_t localPort;      // 0 when not mapped
    int32_t state;          // 1 mapped, 0 not mapped
    char deviceId[64];
    int32_t devicePort;
};
#pragma pack(pop)
static_assert(sizeof(ZP2PPortEvent) == 108, "the port event the P2P manager reads");

// Called on the service's mapping thread; the result is ignored.
using ZP2PPortCallback = int32_t (*)(ZP2PPortEvent* event, void* user);

// TavRegNetPort's refusal: no service, no device id or a port <= 0.
constexpr int32_t kP2PBadRegistration = -2000;

// The service, or null when it cannot be started.
ZEVO_EXTERN_C ITavUnknown* TavOpenP2PService(ZP2PPortCallback callback, void* user);
// Nothing for null. The NAT-traversal client stops when its last service closes.
ZEVO_EXTERN_C void TavCloseP2PService(ITavUnknown* service);
// Queues the pair; it reaches the mapping 500 ms after the latest registration.
ZEVO_EXTERN_C int32_t TavRegNetPort(ITavUnknown* service, const char* deviceId, int32_t devicePort);
