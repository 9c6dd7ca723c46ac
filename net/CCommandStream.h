#pragma once
// The framing stream of the command channel. It sits on a TCP socket stream:
// queued documents are printed into frames and written into the socket
// stream's send ring; the bytes of its receive ring are cut into frames whose
// bodies are parsed into documents and appended to the received list.
//
// All its steps are polled by the dispatcher. The channel's threads touch
// only the two lists, under their mutexes; the stream itself takes each mutex
// with a 10 ms try and never waits longer.
//
// A peer that sends a bad magic, a body length of 0 or above 16 MiB, or a
// body that is not an XML document is dropped: the stream closes and the log
// names the peer and the byte offset of the frame.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/CCommandFrameReader.h"
#include "net/CommandMessageEntry.h"
#include "net/TrafficWindow.h"
#include "net/ZevoNet.h"
#include "platform/Clock.h"
#include "xml/IZXmlParser.h"

class CCommandStream : public IZevoStream {
public:
    enum ListIndex { kReceivedList = 0, kSendList = 1 };

    // Attaches the connected socket to a new TCP stream of `net` and has the
    // dispatcher drive it; the caller then registers this stream itself
    // (dispatcher->AddStream). Starts with one reference. When the socket
    // stream cannot be set up the stream starts closed.
    // The dispatcher is the caller's: keep a reference on it until this
    // stream is released (streams the dispatcher still holds when it ends are
    // released by it).
    CCommandStream(int socket, IZevoNet* net, IZevoDispatchStream* dispatcher, IClock& clock = SystemClock());

    int32_t AddRef() override;
    int32_t Release() override;
    int Attach(intptr_t) override { return 0; }
    // Closes the framing stream and leaves the socket stream to the caller
    // (SocketStream()); no descriptor is returned.
    int Detach() override;
    void SetOwner(IZevoDispatchStream*) override {}
    int GetChannelCount() override { return 2; }
    int GetHandle(int, int) override { return ZEVO_NO_SOCKET; }
    void Close() override;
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

    // What the command channel uses. Both lists are FIFOs of entries that own
    // their documents; touch a list only while holding its mutex.
    std::recursive_timed_mutex& ListMutex(ListIndex index) { return m_listMutex[index]; }
    std::deque<CommandMessageEntry>& ReceivedList() { return m_received; }
    std::deque<CommandMessageEntry>& SendList() { return m_send; }

    // Queues a document for sending (the stream takes it).
    void QueueSend(uint32_t sequence, ZXmlPtr<IZXmlDocument> document);
    // Removes and returns the first received entry that `match` accepts;
    // an entry without a document when none does.
    CommandMessageEntry TakeReceived(const std::function<bool(const CommandMessageEntry&)>& match);

    bool IsClosed() const { return m_closed; }
    IZevoStream* SocketStream() const { return m_socketStream; }
    // "address:port" of the peer, for log lines.
    const std::string& PeerName() const { return m_peerName; }

protected:
    ~CCommandStream() override;

private:
    int FetchFrame();
    int ReceivedFrame();
    int Drop(const char* reason);

    IClock& m_clock;
    std::atomic<int32_t> m_refs{1};
    IZevoDispatchStream* m_dispatcher = nullptr;  // the caller's
    IZevoStream* m_socketStream = nullptr;        // with a reference of ours
    ZXmlPtr<IZXmlParser> m_parser;
    std::string m_peerName;
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_detached{false};

    std::recursive_timed_mutex m_listMutex[2];
    std::deque<CommandMessageEntry> m_received;
    std::deque<CommandMessageEntry> m_send;

    // Send direction: the frame being written.
    std::vector<uint8_t> m_output;
    int m_frameLength = 0;
    int m_frameWritten = 0;

    // Receive direction: the frame being read and the message being handed over.
    CCommandFrameReader m_reader;
    CommandMessageEntry m_current;

    CTrafficWindow m_traffic[2];
};
