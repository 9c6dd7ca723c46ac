#pragma once
// The control calls of a device object: transparent parameters read and
// written as byte payloads, and device control commands.
#include <cstdint>
#include <string>

class CDeviceConfig;

class CDeviceControl {
public:
    explicit CDeviceControl(CDeviceConfig& owner) : m_owner(owner) {}
    CDeviceControl(const CDeviceControl&) = delete;
    CDeviceControl& operator=(const CDeviceControl&) = delete;

    // `length` gives the buffer's size and gets the answer's whole length.
    int32_t GetParam(int channel, int type, void* buffer, int* length, int routeFlag, const char* puId,
                     const char* domainId, const char* route);
    int32_t SetParam(int channel, int type, const void* data, int length);
    int32_t Control(int channel, int type, const void* data, int length);

private:
    int32_t SendBytes(const char* type, int channel, int kind, const void* data, int length, uint32_t timeoutMs,
                      const std::string& copyName);

    CDeviceConfig& m_owner;
};
