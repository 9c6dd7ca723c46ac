#pragma once
// The search object. The multicast stream hands over one datagram per call,
// on its dispatcher thread; each goes whole into a 5 MiB ring as a frame (its
// length, then its bytes), or is dropped when the ring has no room for all of
// it. The receiver thread takes the ring's frames one by one, cuts each
// datagram into packets and delivers those that answer our latest request:
// destination equal to its tag ("Tav_CU_<tick>") and regno equal to its
// sequence number. What does not parse is dropped with the rest of its own
// datagram only, so stray datagrams cost no answer.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/GuardedCallback.h"
#include "common/TavUnknownImpl.h"
#include "common/ZThreadBase.h"
#include "device/search/IQueryDevice.h"
#include "device/search/ZSearchPacket.h"
#include "net/RangBuf.h"
#include "net/ZevoDataStream.h"
#include "platform/Clock.h"

class CQueryDevice : public CZThreadBase, public TavUnknownImpl<IQueryDevice> {
public:
    explicit CQueryDevice(IClock& clock = SystemClock());

    int Open(int localPort, const char* groupAddress, int groupPort) override;
    void Close() override;
    void SetCallback(SearchReplyCallback callback, void* user) override;
    int Send(const char* destination, const char* text1, const char* text2, int msgId, const void* payload, int length,
             int args) override;

    void ThreadProc(int index) override;

    // Answers with payload matched since the last request.
    int MatchCount() const { return m_matchCount.load(); }
    // The tag of the last request, "" before the first.
    std::string RequestTag();

    static constexpr int kRingBytes = 5242880;
    static constexpr int kDefaultLocalPort = 40086;
    static constexpr uint32_t kPollMs = 20;

protected:
    ~CQueryDevice() override;

private:
    static void OnStreamData(IZMulticastStream* stream, const char* data, int length, void* user);
    // The ring's next datagram into `datagram`; false when the ring holds none.
    bool NextDatagram(std::vector<uint8_t>& datagram);
    void HandleDatagram(const std::vector<uint8_t>& datagram);
    void Handle(const SearchPacket& packet);

    IClock& m_clock;
    CRangBuf m_ring;
    std::mutex m_streamMutex;  // Send may run on any thread
    IZMulticastStream* m_stream = nullptr;
    std::atomic<int32_t> m_stop{1};

    // What the receiver matches answers against, set by Send.
    std::mutex m_requestMutex;
    int32_t m_regno = -1;
    std::string m_requestTag;

    GuardedCallback<SearchReplyCallback> m_callback;

    std::atomic<int> m_localPort{kDefaultLocalPort};
    std::atomic<int> m_matchCount{0};
    // Drops counted for the log, which names only every thousandth.
    int m_strayDatagrams = 0;             // the receiver's
    std::atomic<int> m_ringFullDrops{0};  // the stream's delivery threads'
};
