#pragma once
// The process-wide P2P manager (ZevoP2PManageEx): maps a device port reached
// through the P2P service to a local address. Only what stream sessions use.
#include <cstdint>

#pragma pack(push, 1)
struct ZP2PMapAddr {
    char localAddress[32];
    uint16_t localPort;
    uint16_t state;  // 1 = mapped
    uint8_t reserved[34];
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
    virtual void Release() = 0;
    // 0 when the device port is registered (or already was), else kP2P*.
    virtual int32_t RegNetPort(const char* deviceId, uint16_t devicePort, int32_t unused) = 0;
    // 0 with the mapping copied out, else kP2P*.
    virtual int32_t GetMapAddr(const char* deviceId, uint16_t devicePort, ZP2PMapAddr* out) = 0;
    // The mapping of (device, port) is no longer used.
    virtual void UnusedMapAddr(const char* deviceId, uint16_t devicePort) = 0;

protected:
    virtual ~IZP2PManage() = default;
};

// The export of ZevoP2PManageEx: the process-wide manager with one more reference.
extern "C" using ZCreateP2PManageFn = IZP2PManage * (*)();
constexpr const char* kCreateP2PManageSymbol = "ZCreateP2PManage";
