#pragma once
// The firmware upgrade of a device object: the request that announces a file
// (or an address) and the transfer of the file to a sink on a thread of its
// own while the caller waits. A stop may come from another thread during a transfer.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class CDeviceConfig;
class IStreamCB;

class CFirmwareUpgrade {
public:
    explicit CFirmwareUpgrade(CDeviceConfig& owner) : m_owner(owner) {}
    CFirmwareUpgrade(const CFirmwareUpgrade&) = delete;
    CFirmwareUpgrade& operator=(const CFirmwareUpgrade&) = delete;

    int32_t Request(const wchar_t* path, char* address, int size);
    int32_t Start(IStreamCB* sink);
    int32_t Stop();

private:
    // Streams the firmware file to the sink until done or stopped; false when the
    // file cannot be opened or read.
    bool Transfer(const std::string& path, IStreamCB* sink);

    CDeviceConfig& m_owner;
    std::mutex m_mutex;
    std::atomic<int32_t> m_stop{0};
    std::string m_file;           // file of the last successful Request (UTF-8)
    IStreamCB* m_sink = nullptr;  // held without a reference
    uint8_t m_tag[4] = {0xFF, 0xFF, 0xFF, 0xFF};
};
