#pragma once
// The owner of a data stream's higher stream (CDataIoStream): where its
// queued buffers come from and where received bytes go.
#include <cstdint>
#include <vector>

class IDataStreamOwner {
public:
    // Moves the oldest queued buffer into `buffer` (growing it); its length, 0 when none.
    virtual int FetchQueued(std::vector<uint8_t>& buffer) = 0;
    // Hands received bytes on.
    virtual void DeliverReceived(const char* data, int length) = 0;

protected:
    ~IDataStreamOwner() = default;
};
