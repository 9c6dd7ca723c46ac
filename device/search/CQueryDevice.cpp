/*
 * Sends search requests over a multicast stream and hands matching replies to a callback. The
 * stream's data callback only writes into a ring; the worker thread drains it, cuts the bytes into
 * packets and gives each one to Handle, which checks it against the latest request. Open must
 * succeed before Send, and a new Send replaces the number and tag that replies are matched with.
 * Separate mutexes guard the stream, the request and the callback, and the callback runs with none
 * of them held, so it may call Send or SetCallback.
 */
#include "device/search/CQueryDevice.h"

#include "common/DebugPrintf.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "common/UniqueIdAllocator.h"

namespace {
// What the receiver moves out of the ring at a time.
constexpr int kDrainChunk = 65536;
}  // namespace

CQueryDevice::CQueryDevice(IClock& clock) : CZThreadBase(1, "QueryDevice"), m_clock(clock) {}

CQueryDevice::~CQueryDevice() {
    // Close stops the thread only if m_stop was still 0, so Stop follows in either case.
    Close();
    Stop();
}

int32_t CQueryDevice::AddRef() { return m_refs.fetch_add(1) + 1; }

// Returns the count from before the decrease, so the last release yields 1, while AddRef returns
// the count after its increase.
int32_t CQueryDevice::Release() {
    const int32_t before = m_refs.fetch_sub(1);
    if (before == 1) delete this;
    return before;
}

void CQueryDevice::OnStreamData(IZMulticastStream*, const char* data, int length, void* user) {
    static_cast<CQueryDevice*>(user)->m_ring.Write(data, length);
}

// Returns 1 on success and 0 on failure. The ring is set up before the data callback that writes
// to it, and m_stop is cleared before Start because ThreadProc ends as soon as it is set.
int CQueryDevice::Open(int localPort, const char* groupAddress, int groupPort) {
    Close();
    if (m_ring.Init(nullptr, kRingBytes) != 0) return 0;
    m_localPort = localPort;
    IZMulticastStream* stream = ZevoCreateMulticastStream();
    if (stream == nullptr) return 0;
    if (stream->Open(localPort, groupAddress, groupPort) != 0) {
        stream->Release();
        return 0;
    }
    stream->SetDataCallback(&CQueryDevice::OnStreamData, this);
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        m_stream = stream;
    }
    m_stop = 0;
    if (Start() != 0) {
        Close();
        return 0;
    }
    return 1;
}

void CQueryDevice::Close() {
    // Without the stream mutex: a reply callback may be sending.
    if (m_stop.exchange(1) == 0) Stop();
    // Taken out under the mutex and closed outside it: a concurrent Send either finds null or
    // already holds its own reference.
    IZMulticastStream* stream = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        std::swap(stream, m_stream);
    }
    if (stream != nullptr) {
        // The stream calls no callback once closed, so the ring can go with it.
        stream->Close();
        stream->Release();
    }
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        if (m_regno != -1) GetUniqueIdAllocator().FreeId(m_regno);
        m_regno = -1;
    }
    // Freed last, after the thread that reads it and the stream that writes it have ended.
    m_ring.Free();
}

void CQueryDevice::SetCallback(SearchReplyCallback callback, void* user) {
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_callback = callback;
    m_user = user;
}

std::string CQueryDevice::RequestTag() {
    std::lock_guard<std::mutex> lock(m_requestMutex);
    return m_requestTag;
}

// Returns 0 once the datagram was given to the stream, -1 when no stream is open or the payload is
// too long or null with a positive length. A negative length counts as 0.
int CQueryDevice::Send(const char* destination, const char* text1, const char* text2, int msgId, const void* payload,
                       int length, int args) {
    if (length < 0) length = 0;
    if (length > kMaxSearchPayload || (length > 0 && payload == nullptr)) return -1;
    IZMulticastStream* stream = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        if (m_stream == nullptr) return -1;
        stream = m_stream;
        // Keeps the stream object alive if Close releases it during the send.
        stream->AddRef();
    }
    m_matchCount = 0;
    ZSearchPacket header{};
    {
        // Number and tag are stored before the datagram leaves, so even the quickest reply finds
        // them. At tick 5000 the tag is "Tav_CU_5000"; a reply must name it as its destination.
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_regno = GetUniqueIdAllocator().AllocId();
        StrFormat(m_requestTag, "%s_%d", "Tav_CU", static_cast<int>(m_clock.TickMs()));
        header.regno = m_regno;
        CopyTextToField(header.source, sizeof header.source, m_requestTag.c_str());
    }
    CopyTextToField(header.destination, sizeof header.destination, destination);
    CopyTextToField(header.text1, sizeof header.text1, text1);
    CopyTextToField(header.text2, sizeof header.text2, text2);
    header.msgId = msgId;
    header.args = args;
    header.port = m_localPort;
    const std::vector<uint8_t> datagram = EncodeSearchPacket(header, payload, length);
    stream->Send(reinterpret_cast<const char*>(datagram.data()), static_cast<int>(datagram.size()));
    stream->Release();
    return 0;
}

bool CQueryDevice::DrainRing(std::vector<uint8_t>& pending) {
    bool arrived = false;
    // At most a ring's worth per pass, so a flood cannot grow `pending` without end.
    while (pending.size() < static_cast<size_t>(kRingBytes) && m_ring.GetDataSize() > 0) {
        const size_t before = pending.size();
        // Grown by a whole chunk for the read, then cut back to what came. The limit is tested
        // before each read, so `pending` may pass it by less than one chunk.
        pending.resize(before + kDrainChunk);
        const int got = m_ring.Read(pending.data() + before, kDrainChunk);
        pending.resize(before + static_cast<size_t>(got > 0 ? got : 0));
        if (got <= 0) break;
        arrived = true;
    }
    return arrived;
}

void CQueryDevice::ThreadProc(int) {
    std::vector<uint8_t> pending;
    bool leftoverStale = false;  // the incomplete rest has waited a whole period for more
    while (m_stop == 0) {
        const bool arrived = DrainRing(pending);
        size_t offset = 0;
        for (;;) {
            SearchPacket packet;
            size_t consumed = 0;
            const SearchParse result =
                ParseSearchPacket(pending.data() + offset, pending.size() - offset, packet, consumed);
            if (result == SearchParse::kPacket) {
                Handle(packet);
                offset += consumed;
                continue;
            }
            if (result == SearchParse::kMalformed) {
                LogWrite("device search: a packet with a payload length beyond one datagram; %zu bytes dropped",
                         pending.size() - offset);
                // No packet boundary can be trusted after a bad length, so everything still
                // buffered goes.
                offset = pending.size();
            }
            break;
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(offset));
        // Half a packet arrives in pass 1; pass 2 finds nothing new and waits one period; if pass
        // 3 finds nothing either, the half is dropped. Left in place, it would be read as the
        // start of the next packet.
        if (!pending.empty() && !arrived && leftoverStale) {
            LogWrite("device search: %zu bytes of an incomplete packet dropped", pending.size());
            pending.clear();
        }
        leftoverStale = false;
        if (arrived) continue;
        if (WaitForStop(kPollMs) != 0) break;
        leftoverStale = !pending.empty();
    }
}

void CQueryDevice::Handle(const SearchPacket& packet) {
    int32_t regno = -1;
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        if (m_regno == -1 || packet.regno != m_regno || packet.destination != m_requestTag) return;
        regno = m_regno;
    }
    SearchReplyCallback callback = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        callback = m_callback;
        user = m_user;
    }
    // Without a payload the callback gets null data and the packet's error code in the length
    // argument: err 5 arrives as (null, 5). Callbacks must test the pointer before using the
    // number as a size.
    if (packet.length <= 0) {
        if (callback != nullptr) callback(packet.source.c_str(), packet.msgId, nullptr, packet.err, user);
        return;
    }
    DebugPrintf("#######Multicast=%s, dest=%s, msgid=%d, regno=%d, args=%d, port=%d, err=%d\n", packet.source.c_str(),
                packet.destination.c_str(), packet.msgId, packet.regno, packet.args, packet.port, packet.err);
    if (callback != nullptr) callback(packet.source.c_str(), packet.msgId, packet.payload, packet.length, user);
    const int count = ++m_matchCount;
    DebugPrintf("count=%d\n", count);
    GetUniqueIdAllocator().FreeId(regno);
}

ZEVO_EXTERN_C IQueryDevice* CreateQueryDev() { return new CQueryDevice(); }
