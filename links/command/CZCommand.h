#pragma once
// The command channel behind IZevoCommand: the current framing stream, the
// inbox its messages go to, the subscription table, the owner's callbacks and
// one worker thread that hands pushed messages to their subscribers as they
// arrive, checks the link every 10 s, connects again and calls the heartbeat.
//
// A request waits for its reply in the inbox and is woken when it arrives. On
// the user-interface thread it waits through the window layer, which keeps
// running posted calls and shows the wait cursor meanwhile.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "command/CommandInbox.h"
#include "command/IZevoCommand.h"
#include "common/GuardedCallback.h"
#include "common/UniqueIdAllocator.h"
#include "common/WinMutex.h"
#include "common/ZThreadBase.h"

class CCommandStream;
class IZevoDispatchStream;
class IZevoNet;
class IClock;

class CZCommand : public IZevoCommand, private CZThreadBase {
public:
    explicit CZCommand(IClock& clock);
    ~CZCommand() override;

    // False when the transport is missing; the factory then gives no channel.
    bool IsUsable() const { return m_net != nullptr && m_dispatcher != nullptr; }

    void Release() override;
    int Connect(const char* host, int port, uint32_t timeoutMs) override;
    void Disconnect() override;
    int Subscribe(const char* type, CommandMessageHandler handler, void* user) override;
    void Unsubscribe(int id) override;
    int SetHeartbeatCallback(CommandLinkCallback callback, void* user) override;
    int SetReconnectCallback(CommandReconnectCallback callback, void* user) override;
    int SetLinkLostCallback(CommandLinkCallback callback, void* user) override;
    int Request(int sequence, IZXmlDocument* request, IZXmlDocument** reply, uint32_t timeoutMs) override;
    int Send(int sequence, IZXmlDocument* message) override;
    int CloseStream() override;
    int GetServer(char* buffer, size_t size) override;
    int SetHeartbeatInterval(int seconds) override;

    // Times of the channel, in milliseconds.
    static constexpr uint32_t kLivenessCheckMs = 10000;
    static constexpr uint32_t kReconnectTimeoutMs = 20000;
    static constexpr uint32_t kSendIdleLimitMs = 180000;
    static constexpr uint32_t kUnclaimedLifeMs = 60000;
    static constexpr uint32_t kDefaultHeartbeatMs = 30000;
    // Longest real-time wait between two readings of the channel's clock (its
    // times may be simulated), by a request and by the idle worker.
    static constexpr uint32_t kClockCheckMs = 50;
    // Once handled large pushes (kLargePushBytes of parsed tree or more)
    // have freed this many bytes, the memory is given back to the system.
    // Small ones are not counted: the allocator reuses their memory, and
    // giving it back holds the allocator's lock, which every thread waits for
    // (at 10,000 alarms a second it held clicks for tens of milliseconds).
    static constexpr uint64_t kTrimAfterHandledBytes = 1024 * 1024;
    static constexpr uint64_t kLargePushBytes = 64 * 1024;

private:
    struct Subscription {
        int id;
        CommandMessageHandler handler;
        void* user;
    };
    void ThreadProc(int index) override;
    void Stop() override;
    void DeliverPushes();
    void Deliver(CommandMessageEntry& push);
    bool WaitForReply(int ticket, uint32_t start, uint32_t timeoutMs);  // start: the clock before the send
    void CheckLiveness();

    CCommandStream* OpenStream(int socket);
    void DropStream(CCommandStream* stream, uint32_t graceMs);
    bool IsSubscribed(const std::string& type, int id);
    bool OnWorkerThread() const;
    std::string PeerText();

    IClock& m_clock;
    CCommandInbox m_inbox;            // outlives every stream: each stream's sink is reset before it goes
    uint64_t m_handledSinceTrim = 0;  // the worker's own
    IZevoNet* m_net = nullptr;
    IZevoDispatchStream* m_dispatcher = nullptr;

    CWinMutex m_streamMutex;  // guards m_stream, m_host, m_port; held while a new connection is made
    CCommandStream* m_stream = nullptr;
    std::string m_host;
    int m_port = 0;

    CWinMutex m_subscriptionMutex;  // recursive: a handler may subscribe while a message is delivered
    std::multimap<std::string, Subscription> m_subscriptions;
    CUniqueIdAllocator m_subscriptionIds;

    // Set by the owner on any thread, called by the worker outside their locks.
    GuardedCallback<CommandLinkCallback> m_heartbeat;
    GuardedCallback<CommandReconnectCallback> m_reconnect;
    GuardedCallback<CommandLinkCallback> m_linkLost;
    std::atomic<uint32_t> m_heartbeatMs{kDefaultHeartbeatMs};

    std::atomic<std::thread::id> m_workerId{};
    uint32_t m_connectTick = 0;  // written before the worker starts
};
