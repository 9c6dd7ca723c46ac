/*
 * Sends search requests over a multicast stream and delivers the matching answers to a callback.
 * Incoming datagrams pass from the stream's thread through the ring to the receiver thread, which
 * parses, matches and reports them. Send replaces the tag and number that answers are matched
 * against, so answers to an earlier request are ignored from then on. Open must succeed before
 * Send, and Close takes the pieces down in the reverse of the data flow's dependency: receiver,
 * stream, then ring. One mutex guards the stream pointer and another the request identity.
 */
#include "device/search/CQueryDevice.h"

#include <cstring>

#include "common/DebugPrintf.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "common/UniqueIdAllocator.h"

namespace {
// Each datagram in the ring is preceded by its length.
using DatagramLength = uint32_t;
}  // namespace

CQueryDevice::CQueryDevice(IClock& clock) : CZThreadBase(1, "QueryDevice"), m_clock(clock) {}

// Close skips Stop when m_stop is already 1, so Stop is called here regardless, before the members
// used by ThreadProc are destroyed.
CQueryDevice::~CQueryDevice() {
    Close();
    Stop();
}

void CQueryDevice::OnStreamData(IZMulticastStream*, const char* data, int length, void* user) {
    auto* self = static_cast<CQueryDevice*>(user);
    if (length <= 0) return;
    // Written whole or not at all, so the ring keeps the boundaries. Only this
    // stream's delivery thread writes, so the free space can only grow meanwhile.
    const int frameBytes = static_cast<int>(sizeof(DatagramLength)) + length;
    if (self->m_ring.GetFreeSpace() < frameBytes) {
        // Logs the 1st, 1000th, 2000th drop and so on, so a long overload leaves only a few lines.
        const int dropped = ++self->m_ringFullDrops;
        if (dropped == 1 || dropped % 1000 == 0)
            LogWrite("device search: %d datagrams dropped so far, the ring was full", dropped);
        return;
    }
    // Length and bytes go into one buffer so that a single Write publishes both; separate writes
    // could let the receiver see a length before its data. A 152-byte datagram takes 156 bytes of
    // the ring.
    std::vector<char> frame(static_cast<size_t>(frameBytes));
    const DatagramLength stated = static_cast<DatagramLength>(length);
    std::memcpy(frame.data(), &stated, sizeof stated);
    std::memcpy(frame.data() + sizeof stated, data, static_cast<size_t>(length));
    self->m_ring.Write(frame.data(), frameBytes);
}

// The ring is set up before the stream gets its callback, because data may arrive as soon as that
// is set.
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
    // Cleared before Start, since ThreadProc leaves its loop at once when it finds m_stop nonzero.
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
    IZMulticastStream* stream = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        // Taking the pointer out under the lock makes later Send calls fail with -1, while a Send
        // already under way still holds its own reference.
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
        // With -1 here, Handle rejects every packet until the next Send.
        m_regno = -1;
    }
    m_ring.Free();
}

void CQueryDevice::SetCallback(SearchReplyCallback callback, void* user) { m_callback.Set(callback, user); }

std::string CQueryDevice::RequestTag() {
    std::lock_guard<std::mutex> lock(m_requestMutex);
    return m_requestTag;
}

int CQueryDevice::Send(const char* destination, const char* text1, const char* text2, int msgId, const void* payload,
                       int length, int args) {
    if (length < 0) length = 0;
    if (length > kMaxSearchPayload || (length > 0 && payload == nullptr)) return -1;
    IZMulticastStream* stream = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        if (m_stream == nullptr) return -1;
        stream = m_stream;
        // The reference is taken inside the lock, so a concurrent Close cannot release the stream
        // between reading the pointer and using it.
        stream->AddRef();
    }
    m_matchCount = 0;
    ZSearchPacket header{};
    {
        // Number and tag change together and before the datagram leaves, so even an immediate
        // answer finds the new pair. At tick 12345 the tag is "Tav_CU_12345".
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

bool CQueryDevice::NextDatagram(std::vector<uint8_t>& datagram) {
    // Frames go into the ring whole, so a length read means its bytes are there.
    DatagramLength length = 0;
    if (m_ring.GetDataSize() < static_cast<int>(sizeof length)) return false;
    if (m_ring.Read(&length, sizeof length) != static_cast<int>(sizeof length)) return false;
    datagram.resize(length);
    const int got = m_ring.Read(datagram.data(), static_cast<int>(length));
    // Shrinks the buffer to what was really read; an empty result still returns true, and
    // HandleDatagram then does nothing.
    datagram.resize(static_cast<size_t>(got > 0 ? got : 0));
    return true;
}

// One datagram may hold several packets: with a bare header followed by a packet of 48 payload
// bytes, the offset goes 0, 152, 352. Each parsed packet consumes at least 152 bytes, so the loop
// ends.
void CQueryDevice::HandleDatagram(const std::vector<uint8_t>& datagram) {
    size_t offset = 0;
    while (offset < datagram.size()) {
        SearchPacket packet;
        size_t consumed = 0;
        const SearchParse result =
            ParseSearchPacket(datagram.data() + offset, datagram.size() - offset, packet, consumed);
        // An incomplete packet is dropped like a malformed one, because the next datagram never
        // continues this one.
        if (result != SearchParse::kPacket) {
            // Counted, not logged each time: a stray sender must not flood the log.
            const int dropped = ++m_strayDatagrams;
            if (dropped == 1 || dropped % 1000 == 0)
                LogWrite("device search: %d datagrams that are no search packet dropped so far", dropped);
            return;
        }
        Handle(packet);
        offset += consumed;
    }
}

void CQueryDevice::ThreadProc(int) {
    std::vector<uint8_t> datagram;
    while (m_stop == 0) {
        // Works through waiting datagrams without pausing and sleeps only when the ring is empty,
        // checking m_stop between datagrams.
        if (NextDatagram(datagram)) {
            HandleDatagram(datagram);
            continue;
        }
        if (WaitForStop(kPollMs) != 0) break;
    }
}

void CQueryDevice::Handle(const SearchPacket& packet) {
    int32_t regno = -1;
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        if (m_regno == -1 || packet.regno != m_regno || packet.destination != m_requestTag) return;
        regno = m_regno;
    }
    // The request mutex is released by now, so a callback can call Send, which locks it again.
    const auto target = m_callback.Get();
    // An answer without payload passes its error code in the length argument and does not raise
    // m_matchCount.
    if (packet.length <= 0) {
        if (target.callback != nullptr)
            target.callback(packet.source.c_str(), packet.msgId, nullptr, packet.err, target.user);
        return;
    }
    DebugPrintf("#######Multicast=%s, dest=%s, msgid=%d, regno=%d, args=%d, port=%d, err=%d\n", packet.source.c_str(),
                packet.destination.c_str(), packet.msgId, packet.regno, packet.args, packet.port, packet.err);
    if (target.callback != nullptr)
        target.callback(packet.source.c_str(), packet.msgId, packet.payload, packet.length, target.user);
    const int count = ++m_matchCount;
    DebugPrintf("count=%d\n", count);
    GetUniqueIdAllocator().FreeId(regno);
}

// The default constructor argument supplies SystemClock() as the source of the ticks in request
// tags.
ZEVO_EXTERN_C IQueryDevice* CreateQueryDev() { return new CQueryDevice(); }
