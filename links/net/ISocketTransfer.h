#pragma once
// What the dispatcher needs of a socket stream to run its socket steps on
// epoll: the descriptor each direction waits on, and the transfer itself,
// done on a worker once the descriptor is ready.
class ISocketTransfer {
public:
    // The transfer found nothing to move yet: wait for readiness again.
    static constexpr int kWouldBlock = -1;

    // The descriptor the direction's socket step waits on (-1 when none).
    virtual int StepDescriptor(int direction) = 0;
    // Runs the step's transfer: bytes moved, 0 for failure or end of stream,
    // or kWouldBlock.
    virtual int Transfer(int direction, int phase) = 0;

protected:
    ~ISocketTransfer() = default;
};
