#pragma once
// The command channel behind IZevoCommand: the current framing stream, the
// subscription table, the owner's callbacks and one worker thread that
// dispatches pushed messages, checks the link every 10 s, connects again and
// calls the heartbeat.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "command/IZevoCommand.h"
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

private:
    struct Subscription {
        int id;
        CommandMessageHandler handler;
        void* user;
    };
    // A request that gave up waiting; its late reply is dropped when it comes.
    struct AbandonedReply {
        uint32_t sequence;
        std::string type;
        uint32_t tick;
    };
    struct Delivery {
        uint32_t sequence = 0;
        IZXmlDocument* document = nullptr;
        std::string type;
    };

    void ThreadProc(int index) override;
    void DeliverOnePushed(CCommandStream& stream, uint32_t now);
    void CheckLiveness();
    // Reads the callback and its user value under the callback mutex, then calls it.
    void CallLinkCallback(const CommandLinkCallback& callback, void* const& user);

    // The current stream with a reference for the caller, or null.
    CCommandStream* AcquireCurrentStream();
    CCommandStream* OpenStream(int socket);
    void DropStream(CCommandStream* stream, uint32_t graceMs);
    bool TakeReply(CCommandStream& stream, uint32_t sequence, const std::string& type, IZXmlDocument** reply);
    bool HasSubscriber(const std::string& type);
    bool IsAbandonedReply(uint32_t sequence, const std::string& type, uint32_t now);
    bool OnWorkerThread() const;
    std::string PeerText();

    IClock& m_clock;
    IZevoNet* m_net = nullptr;
    IZevoDispatchStream* m_dispatcher = nullptr;

    CWinMutex m_streamMutex;  // guards m_stream, m_host, m_port; held while a new connection is made
    CCommandStream* m_stream = nullptr;
    std::string m_host;
    int m_port = 0;

    CWinMutex m_subscriptionMutex;  // recursive: a handler may subscribe while a message is delivered
    std::multimap<std::string, Subscription> m_subscriptions;
    CUniqueIdAllocator m_subscriptionIds;

    CWinMutex m_callbackMutex;
    CommandLinkCallback m_heartbeat = nullptr;
    void* m_heartbeatUser = nullptr;
    CommandReconnectCallback m_reconnect = nullptr;
    void* m_reconnectUser = nullptr;
    CommandLinkCallback m_linkLost = nullptr;
    void* m_linkLostUser = nullptr;
    uint32_t m_heartbeatMs = kDefaultHeartbeatMs;

    CWinMutex m_abandonedMutex;
    std::vector<AbandonedReply> m_abandoned;

    std::atomic<std::thread::id> m_workerId{};
};
