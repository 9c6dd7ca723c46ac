#include "command/CZCommand.h"

#include <algorithm>
#include <new>

#include "command/CCommandStream.h"
#include "common/CWinMutexLock.h"
#include "common/LogWrite.h"
#include "common/ReleasePtr.h"
#include "common/StringUtil.h"
#include "net/ZevoNet.h"
#include "platform/Clock.h"
#include "platform/FreedMemory.h"
#include "platform/ui/WindowMessage.h"
#include "xml/IZXmlParser.h"

namespace {

// The "type" attribute of the root element "message"; "" when absent.
std::string MessageType(IZXmlDocument* document) {
    if (!document) return std::string();
    IZXmlElement* root = document->FirstChildElement("message");
    const char* type = root ? root->GetAttribute("type") : nullptr;
    return type ? type : "";
}

}  // namespace

CZCommand::CZCommand(IClock& clock)
    : CZThreadBase(1, "ZevoCMD"), m_clock(clock), m_inbox(clock, kUnclaimedLifeMs, [] { WakeDispatchingWaiters(); }) {
    m_net = ZCreateCUNet();
    if (m_net) m_dispatcher = m_net->GetDispatcher();
    // Message bodies, their copies and texts run up to 16 MiB each.
    KeepLargeBlocksOffTheHeap();
}

CZCommand::~CZCommand() {
    Disconnect();
    if (m_dispatcher) m_dispatcher->Release();
    if (m_net) m_net->Release();
}

void CZCommand::Release() { delete this; }

bool CZCommand::OnWorkerThread() const { return m_workerId.load() == std::this_thread::get_id(); }

std::string CZCommand::PeerText() {
    CWinMutexLock lock(m_streamMutex);
    return m_host + ":" + std::to_string(m_port);
}

int CZCommand::Connect(const char* host, int port, uint32_t timeoutMs) {
    if (OnWorkerThread()) {
        // The worker cannot stop and wait for itself.
        LogWrite("connect to %s:%d refused: called from the channel's own thread", host ? host : "", port);
        return -1;
    }
    Disconnect();
    {
        CWinMutexLock lock(m_streamMutex);
        m_host = host ? host : "";
        m_port = port;
    }
    IZevoSocket* socketObject = m_net ? m_net->CreateSocket() : nullptr;
    if (!socketObject) return -1;
    int socket = socketObject->Connect(m_host.c_str(), port, timeoutMs);
    if (socket == -1) {
        socketObject->Release();
        LogWrite("connect to %s:%d failed", m_host.c_str(), port);
        return ZEVO_CMD_CONNECT_FAILED;
    }
    {
        CWinMutexLock lock(m_streamMutex);
        m_stream = OpenStream(socket);
    }
    socketObject->Release();
    if (!m_stream) return -1;
    // The worker counts its check and heartbeat times from now, not from
    // whenever its thread gets to run.
    m_connectTick = m_clock.TickMs();
    if (Start() != 0) {
        LogWrite("connect to %s:%d: the worker thread cannot start", m_host.c_str(), port);
        return -1;
    }
    return 0;
}

void CZCommand::Disconnect() {
    if (OnWorkerThread()) {
        LogWrite("disconnect refused: called from the channel's own thread");
        return;
    }
    Stop();
    m_workerId = std::thread::id();
    CCommandStream* stream = nullptr;
    {
        CWinMutexLock lock(m_streamMutex);
        stream = m_stream;
        m_stream = nullptr;
    }
    if (stream) DropStream(stream, 50);
    m_inbox.Clear();
    CWinMutexLock lock(m_subscriptionMutex);
    m_subscriptions.clear();  // their ids are not given back
    m_inbox.UnclaimAll();
}

int CZCommand::CloseStream() {
    CCommandStream* stream = nullptr;
    {
        CWinMutexLock lock(m_streamMutex);
        stream = m_stream;
        m_stream = nullptr;
    }
    if (stream) DropStream(stream, 100);
    return 0;
}

CCommandStream* CZCommand::OpenStream(int socket) {
    m_inbox.Clear();  // what the previous connection left waiting goes with it
    CCommandStream* stream = new (std::nothrow) CCommandStream(socket, m_net, m_dispatcher, &m_inbox, m_clock);
    if (!stream) return nullptr;
    if (stream->IsClosed() || m_dispatcher->AddStream(stream) != 0) {
        LogWrite("cannot start the framing stream to %s:%d", m_host.c_str(), m_port);
        stream->Release();
        return nullptr;
    }
    return stream;
}

void CZCommand::DropStream(CCommandStream* stream, uint32_t graceMs) {
    stream->SetSink(nullptr);
    stream->Close();
    m_dispatcher->RemoveStream(stream);
    // Lets the dispatcher's threads leave the stream's steps before it goes.
    m_clock.SleepMs(graceMs);
    stream->Release();
}

int CZCommand::Subscribe(const char* type, CommandMessageHandler handler, void* user) {
    int id = m_subscriptionIds.AllocId();
    const std::string key = type ? type : "";
    CWinMutexLock lock(m_subscriptionMutex);
    // A multimap keeps equal keys in insertion order: earlier subscribers come first.
    m_subscriptions.emplace(key, Subscription{id, handler, user});
    m_inbox.Claim(key);  // waiting messages of that type become notices now
    return id;
}

void CZCommand::Unsubscribe(int id) {
    CWinMutexLock lock(m_subscriptionMutex);
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
        if (it->second.id == id) {
            m_inbox.Unclaim(it->first);
            m_subscriptions.erase(it);
            m_subscriptionIds.FreeId(id);
            return;
        }
    }
}

int CZCommand::SetHeartbeatCallback(CommandLinkCallback callback, void* user) {
    m_heartbeat.Set(callback, user);
    return 0;
}

int CZCommand::SetReconnectCallback(CommandReconnectCallback callback, void* user) {
    m_reconnect.Set(callback, user);
    return 0;
}

int CZCommand::SetLinkLostCallback(CommandLinkCallback callback, void* user) {
    m_linkLost.Set(callback, user);
    return 0;
}

int CZCommand::SetHeartbeatInterval(int seconds) {
    const uint32_t interval = static_cast<uint32_t>(seconds < 1 ? 1 : seconds) * 1000u;
    m_heartbeatMs = interval;
    return static_cast<int>(interval);
}

int CZCommand::GetServer(char* buffer, size_t size) {
    CWinMutexLock lock(m_streamMutex);
    if (buffer && size > 0) CopyTextToField(buffer, size, m_host.c_str());
    return m_port;
}

int CZCommand::Send(int sequence, IZXmlDocument* message) {
    CCommandStream* live = nullptr;
    CCommandStream* dead = nullptr;
    {
        CWinMutexLock lock(m_streamMutex);
        if (!m_stream) return ZEVO_CMD_NOT_CONNECTED;
        if (m_stream->IsActive(ZEVO_DIR_RECEIVE, kSendIdleLimitMs) &&
            m_stream->IsActive(ZEVO_DIR_SEND, kSendIdleLimitMs)) {
            live = m_stream;
            live->AddRef();
        } else {
            dead = m_stream;
            m_stream = nullptr;
        }
    }
    if (dead) {
        LogWrite("send of seq %d to %s: the link is idle or broken; dropping it", sequence, PeerText().c_str());
        m_linkLost.Call(this);
        DropStream(dead, 100);
        return ZEVO_CMD_NOT_CONNECTED;
    }
    ReleasePtr<CCommandStream> stream(live);
    stream->QueueSend(static_cast<uint32_t>(sequence), ZXmlPtr<IZXmlDocument>(message));
    return 0;
}

int CZCommand::Request(int sequence, IZXmlDocument* request, IZXmlDocument** reply, uint32_t timeoutMs) {
    if (reply) *reply = nullptr;
    const std::string type = MessageType(request);
    if (type.empty()) return ZEVO_CMD_NO_TYPE;
    // The time-out counts from before the send: the reply (or a test's clock)
    // may move on before the sending thread looks at the clock again.
    const uint32_t start = m_clock.TickMs();
    // Expected before it is sent, so the reply cannot come first.
    const int ticket = m_inbox.Expect(static_cast<uint32_t>(sequence), type);
    int sent = Send(sequence, request);
    if (sent != 0) {
        m_inbox.Forget(ticket);
        return sent;
    }
    if (!WaitForReply(ticket, start, timeoutMs)) {
        m_inbox.Abandon(ticket);
        LogWrite("request %s seq %d to %s: no reply within %u ms", type.c_str(), sequence, PeerText().c_str(),
                 timeoutMs);
        return ZEVO_CMD_TIMEOUT;
    }
    ZXmlPtr<IZXmlDocument> answer = m_inbox.TakeReply(ticket);
    if (reply) *reply = answer.release();
    return 0;
}

bool CZCommand::WaitForReply(int ticket, uint32_t start, uint32_t timeoutMs) {
    auto timedOut = [&] { return TickDiff(m_clock.TickMs(), start) >= timeoutMs; };
    if (IsUiThread()) {
        // A dialog waits here: its window goes on handling posted calls.
        WaitBusyDispatching([&] { return m_inbox.HasReply(ticket) || timedOut(); });
        return m_inbox.HasReply(ticket);
    }
    while (!m_inbox.HasReply(ticket)) {
        if (timedOut()) return false;
        const uint32_t left = timeoutMs - TickDiff(m_clock.TickMs(), start);
        m_inbox.WaitForReply(ticket, std::min(left, kClockCheckMs));
    }
    return true;
}

void CZCommand::ThreadProc(int) {
    m_workerId = std::this_thread::get_id();
    uint32_t lastCheck = m_connectTick;
    uint32_t lastHeartbeat = lastCheck;
    while (!WaitForStop(0)) {
        m_inbox.WaitForArrivals(kClockCheckMs);
        if (WaitForStop(0)) break;
        const uint32_t now = m_clock.TickMs();
        DeliverPushes();
        if (TickDiff(now, lastCheck) > kLivenessCheckMs) {
            CheckLiveness();
            lastCheck = m_clock.TickMs();
        }
        if (TickDiff(now, lastHeartbeat) > m_heartbeatMs.load()) {
            m_heartbeat.Call(this);
            lastHeartbeat = now;
        }
    }
}

void CZCommand::Stop() {
    m_inbox.Interrupt(true);  // the worker's wait for messages ends at once
    CZThreadBase::Stop();
    m_inbox.Interrupt(false);
}

// Every pushed message waiting for a subscriber goes out now, oldest first.
void CZCommand::DeliverPushes() {
    CCommandInbox::Dropped dropped;
    std::vector<CommandMessageEntry> pushes = m_inbox.TakeNotices(dropped);
    if (dropped.notices > 0) {
        LogWrite("notices from %s: %zu dropped, the oldest waiting (the queue holds %zu messages and %llu bytes)",
                 PeerText().c_str(), dropped.notices, CCommandInbox::kMaxBacklogMessages,
                 static_cast<unsigned long long>(CCommandInbox::kMaxBacklogBytes));
    }
    if (dropped.unclaimed > 0) {
        LogWrite("messages from %s that nobody claims: %zu dropped, the oldest (%zu messages and %llu bytes are kept)",
                 PeerText().c_str(), dropped.unclaimed, CCommandInbox::kMaxUnclaimedMessages,
                 static_cast<unsigned long long>(CCommandInbox::kMaxUnclaimedBytes));
    }
    for (CommandMessageEntry& push : pushes) {
        if (push.bytes >= kLargePushBytes) m_handledSinceTrim += push.bytes;
        Deliver(push);
    }
    pushes.clear();
    // Handled messages are gone now; large ones would otherwise leave their
    // memory with the allocator for the rest of the session.
    if (m_handledSinceTrim >= kTrimAfterHandledBytes) {
        m_handledSinceTrim = 0;
        ReturnFreedMemory();
    }
}

void CZCommand::Deliver(CommandMessageEntry& push) {
    // The handlers run under the (recursive) subscription lock, so Unsubscribe
    // from another thread waits for them, and a handler may still unsubscribe
    // itself or another subscriber of the type.
    CWinMutexLock lock(m_subscriptionMutex);
    // Every subscriber of the type hears the message, in subscription order:
    // two modules that both follow one push (a page and a device object, say)
    // must not depend on which subscribed first. The list is taken first, since
    // a handler may change the subscriptions; one removed meanwhile is skipped,
    // one added meanwhile waits for the next message.
    std::vector<Subscription> receivers;
    auto range = m_subscriptions.equal_range(push.type);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.handler) receivers.push_back(it->second);
    for (const Subscription& subscription : receivers) {
        if (!IsSubscribed(push.type, subscription.id)) continue;
        subscription.handler(this, static_cast<int>(push.sequence), push.document.get(), subscription.user);
    }
}

bool CZCommand::IsSubscribed(const std::string& type, int id) {
    CWinMutexLock lock(m_subscriptionMutex);
    auto range = m_subscriptions.equal_range(type);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.id == id) return true;
    return false;
}

void CZCommand::CheckLiveness() {
    bool reconnected = false;
    CCommandStream* fresh = nullptr;
    {
        CWinMutexLock lock(m_streamMutex);
        const uint32_t idleLimit = 3 * m_heartbeatMs.load();
        bool lost = false;
        if (m_stream &&
            !(m_stream->IsActive(ZEVO_DIR_RECEIVE, idleLimit) && m_stream->IsActive(ZEVO_DIR_SEND, idleLimit))) {
            LogWrite("link to %s:%d lost", m_host.c_str(), m_port);
            m_linkLost.Call(this);
            m_stream->Close();
            lost = true;
        }
        if (lost || !m_stream) {
            IZevoSocket* socketObject = m_net->CreateSocket();
            int socket = socketObject ? socketObject->Connect(m_host.c_str(), m_port, kReconnectTimeoutMs) : -1;
            if (socket != -1) {
                fresh = OpenStream(socket);
            }
            if (fresh) {
                CCommandStream* previous = m_stream;
                m_stream = fresh;
                if (previous) {
                    previous->SetSink(nullptr);
                    m_dispatcher->RemoveStream(previous);
                    previous->Release();
                }
                reconnected = true;
                LogWrite("reconnected to %s:%d", m_host.c_str(), m_port);
            } else {
                LogWrite("reconnect to %s:%d failed; trying again at the next check", m_host.c_str(), m_port);
            }
            if (socketObject) socketObject->Release();
        }
    }
    if (!reconnected) return;
    const auto reconnect = m_reconnect.Get();
    if (reconnect.callback && reconnect.callback(this, reconnect.user) == 0) {
        CCommandStream* rejected = nullptr;
        {
            CWinMutexLock lock(m_streamMutex);
            if (m_stream == fresh) {
                rejected = m_stream;
                m_stream = nullptr;
            }
        }
        if (rejected) DropStream(rejected, 100);
    }
}
