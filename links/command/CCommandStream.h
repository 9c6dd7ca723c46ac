#pragma once
// The framing stream of the command channel. It sits on a TCP socket stream:
// queued documents are printed into frames and written into the socket
// stream's send ring; the bytes of its receive ring are cut into frames whose
// bodies are parsed into documents and handed to the sink, one by one, in
// arrival order.
//
// All its steps are polled by the dispatcher at the poll interval of its
// traffic; the dispatcher wakes a step at once when the socket stream below
// moved bytes, and the stream wakes its own send step when a document is
// queued, so a request costs no poll interval.
//
// A peer that sends a bad magic, a body length of 0 or above 16 MiB, or a
// body that is not an XML document (nested deeper than the XML library's
// bound included) is dropped: the stream closes and the log names the peer
// and the byte offset of the frame.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "command/CCommandFrameReader.h"
#include "command/CommandMessageEntry.h"
#include "common/TavUnknownImpl.h"
#include "net/TrafficWindow.h"
#include "net/ZevoNet.h"
#include "platform/Clock.h"
#include "xml/IZXmlParser.h"

class IZevoStreamWake;

class CCommandStream : public TavUnknownImpl<IZevoStream> {
public:
    // Attaches the connected socket to a new TCP stream of `net` and has the
    // dispatcher drive it; the caller then registers this stream itself
    // (dispatcher->AddStream). Starts with one reference. When the socket
    // stream cannot be set up the stream starts closed.
    // The dispatcher is the caller's: keep a reference on it until this
    // stream is released (streams the dispatcher still holds when it ends are
    // released by it). The sink gets every received message until SetSink
    // replaces it.
    CCommandStream(int socket, IZevoNet* net, IZevoDispatchStream* dispatcher, ICommandMessageSink* sink,
                   IClock& clock = SystemClock());

    int Attach(intptr_t) override { return 0; }
    // Closes the framing stream and leaves the socket stream to the caller;
    // no descriptor is returned.
    int Detach() override;
    void SetOwner(IZevoDispatchStream*) override {}
    int GetChannelCount() override { return 2; }
    int GetHandle(int, int) override { return ZEVO_NO_SOCKET; }
    void Close() override;
    // 1 while the connection works and the direction moved bytes less than
    // `ms` ago on the stream's clock. A frame begun `ms` ago or longer and
    // still incomplete makes the receive direction inactive (bytes that keep
    // coming without ever completing it are no sign of a live link): the
    // stream closes and the log names the peer, the frame and its progress.
    int IsActive(int direction, uint32_t ms) override;
    int SetRingBuffer(int, int) override { return 0; }
    int Read(int, void*, int) override { return -1; }
    int Write(int, const void*, int) override { return -1; }
    void Post(int direction, int phase) override;
    int Poll(int direction, int phase) override;
    int OnComplete(int direction, int phase, int bytes) override;
    void AddTraffic(int direction, int bytes) override;
    int GetRate(int direction) override;
    int GetPollInterval(int direction, int rate) override;

    // Queues a document for sending (the stream takes it).
    void QueueSend(uint32_t sequence, ZXmlPtr<IZXmlDocument> document);
    size_t QueuedSendCount();
    // Replaces the sink; once it returns the old sink is called no more.
    void SetSink(ICommandMessageSink* sink);

    bool IsClosed() const { return m_closed; }
    // "address:port" of the peer, for log lines.
    const std::string& PeerName() const { return m_peerName; }

protected:
    ~CCommandStream() override;

private:
    int FetchFrame();
    int ReceivedFrame();
    int Deliver();
    int Drop(const char* reason);
    // Follows the frame being received: its start, offset and bytes so far.
    void FollowFrame(int bytes, bool complete);
    bool FrameStalled(uint32_t ms);
    void Wake(IZevoStream* stream, int direction, int phase);

    IClock& m_clock;
    IZevoDispatchStream* m_dispatcher = nullptr;  // the caller's
    IZevoStreamWake* m_wake = nullptr;            // the dispatcher's wake side, when it has one
    IZevoStream* m_socketStream = nullptr;        // with a reference of ours
    ZXmlPtr<IZXmlParser> m_parser;
    std::string m_peerName;
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_detached{false};
    std::atomic<uint32_t> m_lastTransfer[2];

    std::mutex m_sinkMutex;  // held while a message is handed over
    ICommandMessageSink* m_sink;

    // Send direction: the queue (under its mutex) and the frame being written.
    std::mutex m_sendMutex;
    std::deque<CommandMessageEntry> m_send;
    std::vector<uint8_t> m_output;
    int m_frameLength = 0;
    int m_frameWritten = 0;

    // Receive direction: the frame being read and the message being handed over.
    CCommandFrameReader m_reader;
    CommandMessageEntry m_current;
    // The frame being received, as other threads may read it.
    std::atomic<bool> m_frameOpen{false};
    std::atomic<uint32_t> m_frameStart{0};
    std::atomic<uint64_t> m_frameOffset{0};
    std::atomic<uint64_t> m_frameReceived{0};
    std::atomic<uint32_t> m_frameBodyLength{0};  // 0 until its header is complete

    CTrafficWindow m_traffic[2];
};
