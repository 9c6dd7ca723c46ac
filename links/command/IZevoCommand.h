#pragma once
// The CMS command channel: one connection to a CMS carrying framed XML
// messages. Requests wait for the reply with the same sequence number, pushed
// messages go to every handler subscribed to their type, and a worker thread
// keeps the link alive, notices when it dies and connects again.
#include <cstddef>
#include <cstdint>

#include "common/ZevoExport.h"

class IClock;
class IZXmlDocument;
class IZevoCommand;

// Runs on the channel's worker thread. The channel releases the message after
// the call, so a handler copies what it keeps. The result is ignored.
using CommandMessageHandler = int (*)(IZevoCommand* channel, int sequence, IZXmlDocument* message, void* user);
// Heartbeat and link-lost callbacks.
using CommandLinkCallback = int (*)(IZevoCommand* channel, void* user);
// Called after the worker connected again; 0 rejects the new connection.
using CommandReconnectCallback = int (*)(IZevoCommand* channel, void* user);

// Results of the channel.
constexpr int ZEVO_CMD_CONNECT_FAILED = -1001;
constexpr int ZEVO_CMD_NOT_CONNECTED = -1002;
constexpr int ZEVO_CMD_TIMEOUT = -1003;
constexpr int ZEVO_CMD_NO_TYPE = -1004;

class IZevoCommand {
public:
    // Destroys the channel at once (no reference count).
    virtual void Release() = 0;
    // Drops any earlier connection and every subscription, then connects.
    // 0; -1 when no socket object can be made or the worker cannot start; -1001
    // when the connection fails.
    virtual int Connect(const char* host, int port, uint32_t timeoutMs) = 0;
    virtual void Disconnect() = 0;
    // Returns the subscription id. Every subscriber of a type is called for
    // each of its messages, in the order they subscribed.
    virtual int Subscribe(const char* type, CommandMessageHandler handler, void* user) = 0;
    // Once it returns, the subscription's handler is not running and never runs
    // again: a handler running on the channel's worker is waited for, unless the
    // call comes from inside that handler.
    virtual void Unsubscribe(int id) = 0;
    virtual int SetHeartbeatCallback(CommandLinkCallback callback, void* user) = 0;
    virtual int SetReconnectCallback(CommandReconnectCallback callback, void* user) = 0;
    virtual int SetLinkLostCallback(CommandLinkCallback callback, void* user) = 0;
    // Sends the request and waits for its reply: 0, -1002, -1003 or -1004. The
    // channel owns the request unless the result is -1002 or -1004; the reply
    // stored in *reply belongs to the caller.
    //
    // The rule of a wait on the user-interface thread (device configuration
    // waits up to 5 s, record queries 15 s): while it waits, every window,
    // video cells included, goes on painting; user input is not delivered
    // until the request returns, and posted calls, notices, session events
    // and model timers wait for the outermost wait's end
    // (platform/ui/WaitHold.h). The wait cursor shows meanwhile. The caller
    // keeps ids across the wait, not item or window pointers.
    virtual int Request(int sequence, IZXmlDocument* request, IZXmlDocument** reply, uint32_t timeoutMs) = 0;
    // Queues a message: 0 (the channel owns it) or -1002 (the caller still does).
    virtual int Send(int sequence, IZXmlDocument* message) = 0;
    // Drops the current connection; the worker connects again at its next check.
    virtual int CloseStream() = 0;
    // Copies the host name (cut to fit, always terminated) and returns the port.
    virtual int GetServer(char* buffer, size_t size) = 0;
    // Returns the interval in milliseconds.
    virtual int SetHeartbeatInterval(int seconds) = 0;

protected:
    virtual ~IZevoCommand() = default;
};

// A new channel, not connected, or null when it cannot be made.
ZEVO_EXTERN_C IZevoCommand* ZevoCreateCommand();
// The same on a given clock, for tests that run the channel's times on simulated time.
ZEVO_EXTERN_C IZevoCommand* ZevoCreateCommandWithClock(IClock* clock);
