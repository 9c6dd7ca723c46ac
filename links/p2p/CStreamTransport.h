#pragma once
// The streams of the NAT-traversal client: every stream's socket in one epoll
// set, served by one loop thread that reads datagrams, sends what is due (woken
// at once by a write) and runs the syncs and MTU probes every 20 ms.
//
// Handles count 1, 2, 3, ... and are never reused while the transport lives.
// Write, Read, FreeSpace and Close may be called from any thread.
#include "common/ZThreadOwner.h"
#include "p2p/CUdpStream.h"
#include "platform/Clock.h"
#include "platform/Epoll.h"
#include "platform/UniqueFd.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace p2p {

class CStreamTransport : public CZThreadOwner {
public:
    explicit CStreamTransport(IClock& clock = SystemClock());
    ~CStreamTransport() override;

    // Starts the loop thread; true when it runs (also when it ran already).
    bool Start();
    // Ends the loop thread and frees every stream.
    void Stop();
    void RequestStop() override;

    // Takes over a UDP socket: the handle; -1 for an invalid socket, -2 when
    // memory runs out, -3 when a window is smaller than one segment.
    int Create(UniqueFd socket, int sendBytes, int receiveBytes);
    // Where the stream's datagrams go and the only address they are taken from.
    bool SetPeer(int handle, const char* address, uint16_t port);
    // Free send bytes and the segment payload size; -1 unknown handle, 0 while the MTU is unknown.
    int FreeSpace(int handle, int* segmentPayload);
    int Write(int handle, const void* data, int length);
    // In-order bytes up to the end of one write; 0 when none is ready; -1 for
    // an unknown handle or a closed stream with nothing left to read.
    int Read(int handle, void* buffer, int size);
    void Close(int handle);
    // Called on the loop thread after datagrams were read or streams were
    // maintained, so a reader can wait for data instead of polling.
    void SetDataHandler(std::function<void()> handler);
    // Figures for the benchmark; zero for an unknown handle.
    StreamCounters Counters(int handle);

private:
    std::shared_ptr<CUdpStream> Find(int handle);
    void Wake();
    void Loop();
    void ReadDatagrams(CUdpStream& stream);
    void FreeClosedStreams();

    IClock& m_clock;
    std::mutex m_listLock;
    std::map<int, std::shared_ptr<CUdpStream>> m_streams;
    int m_nextHandle = 1;
    CEpoll m_epoll;
    UniqueFd m_wake;  // eventfd that ends the loop's wait
    std::mutex m_handlerLock;
    std::function<void()> m_dataHandler;
};

}  // namespace p2p
