#pragma once
// The process-wide P2P manager (ZevoP2PManageEx): a caller registers a
// (device id, device port) pair, then asks for its mapped address until the
// answer says mapped, and connects to that local address and port.
#include <cstdint>

#include "common/ZevoExport.h"

#pragma pack(push, 1)
// The mapping record the manager copies out. Bytes of the text fields after
// their terminating zero keep what the caller's record held.
struct ZP2PMapAddr {
    char deviceId[32];  // as the latest port event gave it (no terminating zero at 32 characters)
    char localAddress[32];
    uint16_t localPort;
    uint16_t devicePort;
    uint16_t state;  // 1 = mapped
};
#pragma pack(pop)
static_assert(sizeof(ZP2PMapAddr) == 70, "the mapping record the manager copies out");

constexpr uint16_t kP2PMapped = 1;

// Results of the manager.
constexpr int32_t kP2PNotOpen = -801;
constexpr int32_t kP2PRegisterRefused = -804;
constexpr int32_t kP2PNoMapping = -805;
constexpr int32_t kP2PUnknownDevice = -809;

class IZP2PManage {
public:
    // One reference less; the last closes the P2P service.
    virtual int32_t Release() = 0;
    // 0 when the device port is registered (or already mapped), else kP2P*.
    // The third value is not used.
    virtual int32_t RegNetPort(const char* deviceId, uint16_t devicePort, int32_t unused) = 0;
    // 0 with the mapping copied out, else kP2P*.
    virtual int32_t GetMapAddr(const char* deviceId, uint16_t devicePort, ZP2PMapAddr* out) = 0;
    // Told when the mapping of (device, port) is no longer used; does nothing.
    virtual void UnusedMapAddr(const char* deviceId, uint16_t devicePort) = 0;

protected:
    virtual ~IZP2PManage() = default;
};

// The process-wide manager, with one more reference when it exists already;
// the first call opens the P2P service.
ZEVO_EXTERN_C IZP2PManage* ZCreateP2PManage();
