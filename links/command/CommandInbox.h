#pragma once
// Where the channel's received messages go. Each message is sorted once, when
// it arrives (its type was read by the framing stream):
// - the reply of a waiting request goes straight to that request and wakes it,
//   so replies never wait behind pushed messages;
// - the late reply of a request that gave up is dropped;
// - everything else waits in the backlog, for the worker to hand to a
//   subscriber or for a later request, and is dropped once unclaimed for
//   longer than the unclaimed life.
// Nothing here allocates while the backlog is scanned.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "command/CommandMessageEntry.h"

class IClock;

class CCommandInbox : public ICommandMessageSink {
public:
    // The backlog holds at most this many messages and this many bytes of
    // parsed tree (CommandMessageEntry::bytes); past either bound the oldest
    // waiting message is dropped (and counted).
    static constexpr size_t kMaxBacklogMessages = 4096;
    static constexpr uint64_t kMaxBacklogBytes = 32u * 1024u * 1024u;
    // Once dropped and expired messages have freed this much, the memory is
    // given back to the system.
    static constexpr uint64_t kTrimAfterBytes = 16u * 1024u * 1024u;

    // `onReply` runs (on the arriving thread) after a reply was handed to a
    // waiting request, so a waiter elsewhere can be woken too.
    CCommandInbox(IClock& clock, uint32_t unclaimedLifeMs, std::function<void()> onReply);

    void OnMessage(CommandMessageEntry entry) override;

    // A request: Expect before sending (a matching message already waiting is
    // taken at once), then wait and take the reply, or Abandon it.
    int Expect(uint32_t sequence, const std::string& type);
    bool HasReply(int ticket);
    // Waits at most `ms` of real time for the reply; true when it is there.
    bool WaitForReply(int ticket, uint32_t ms);
    ZXmlPtr<IZXmlDocument> TakeReply(int ticket);
    // Gives up waiting: a reply that comes later is dropped, once, within the unclaimed life.
    void Abandon(int ticket);
    // Gives up waiting for a request that was never sent.
    void Forget(int ticket);

    // The worker's side. Waits at most `ms` of real time for a message not
    // yet looked at (or for Interrupt).
    void WaitForArrivals(uint32_t ms);
    // Takes every waiting message whose type `claimed` accepts, oldest first;
    // drops unclaimed messages older than the unclaimed life. `dropped` gets
    // the messages the backlog bound dropped since the last call.
    std::vector<CommandMessageEntry> TakeClaimed(const std::function<bool(const std::string&)>& claimed,
                                                 size_t& dropped);
    // Subscriptions changed: the next TakeClaimed looks at every waiting message again.
    void Rescan();
    // Ends (true) or allows (false) waits in WaitForArrivals.
    void Interrupt(bool on);

    // Drops the backlog (a new connection starts empty).
    void Clear();

    // For tests and benchmarks: messages and tree bytes waiting.
    size_t BacklogCount();
    uint64_t BacklogBytes();

private:
    struct Waiter {
        int ticket;
        uint32_t sequence;
        std::string type;
        ZXmlPtr<IZXmlDocument> reply;
    };
    struct Abandoned {
        uint32_t sequence;
        std::string type;
        uint32_t tick;
    };

    Waiter* FindWaiter(int ticket);
    bool TakeAbandoned(uint32_t sequence, const std::string& type, uint32_t now);
    void DropOldest();
    void TakeClaimedLocked(const std::function<bool(const std::string&)>& claimed,
                           std::vector<CommandMessageEntry>& taken, std::vector<CommandMessageEntry>& expired);
    // Gives freed memory back once enough has been dropped.
    void TrimIfDue();

    IClock& m_clock;
    const uint32_t m_unclaimedLifeMs;
    std::function<void()> m_onReply;

    std::mutex m_mutex;
    std::condition_variable m_replied;  // waiting requests
    std::condition_variable m_arrived;  // the worker: the backlog grew
    std::list<Waiter> m_waiters;
    int m_nextTicket = 1;
    std::vector<Abandoned> m_abandoned;
    std::deque<CommandMessageEntry> m_backlog;  // bounded above
    uint64_t m_backlogBytes = 0;
    uint64_t m_untrimmedBytes = 0;  // freed by drops and expiry since the last trim
    size_t m_scanned = 0;           // backlog entries TakeClaimed has looked at
    size_t m_dropped = 0;           // since the last TakeClaimed
    bool m_interrupted = false;
};
