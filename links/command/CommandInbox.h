#pragma once
// Where the channel's received messages go. Each message is sorted once, when
// it arrives (its type was read by the framing stream):
// - the reply of a waiting request goes straight to that request and wakes it,
//   so replies never wait behind pushed messages;
// - the late reply of a request that gave up is dropped;
// - a message of a type somebody subscribes to (a notice) waits in the
//   notice queue for the worker to hand to its subscribers;
// - everything else waits apart, for a later subscriber or request, and is
//   dropped once unclaimed for longer than the unclaimed life.
// The two are bounded apart, so a flood of messages nobody hears never
// pushes out one that somebody does.
// Nothing here allocates while the queues are scanned.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "command/CommandMessageEntry.h"

class IClock;

class CCommandInbox : public ICommandMessageSink {
public:
    // The notice queue holds at most this many messages and this many bytes
    // of parsed tree (CommandMessageEntry::bytes); past either bound the
    // oldest notice is dropped (and counted).
    static constexpr size_t kMaxBacklogMessages = 4096;
    static constexpr uint64_t kMaxBacklogBytes = 32u * 1024u * 1024u;
    // The same for messages nobody claims, kept apart from the notices.
    static constexpr size_t kMaxUnclaimedMessages = 4096;
    static constexpr uint64_t kMaxUnclaimedBytes = 16u * 1024u * 1024u;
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

    // The subscriptions, as far as sorting goes: a type is claimed while it
    // has at least one Claim without its Unclaim. Claim moves the waiting
    // unclaimed messages of the type to the notices.
    void Claim(const std::string& type);
    void Unclaim(const std::string& type);
    void UnclaimAll();

    // The worker's side. Waits at most `ms` of real time for a notice (or
    // for Interrupt).
    void WaitForArrivals(uint32_t ms);
    struct Dropped {
        size_t notices = 0;    // by the notice queue's bound
        size_t unclaimed = 0;  // by the unclaimed messages' bound
    };
    // Takes every waiting notice, oldest first; drops unclaimed messages
    // older than the unclaimed life. `dropped` gets what the bounds dropped
    // since the last call.
    std::vector<CommandMessageEntry> TakeNotices(Dropped& dropped);
    // Ends (true) or allows (false) waits in WaitForArrivals.
    void Interrupt(bool on);

    // Drops every waiting message (a new connection starts empty); the
    // claimed types stay.
    void Clear();

    // For tests and benchmarks: messages and tree bytes waiting, notices and
    // unclaimed together.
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
    bool IsClaimed(const std::string& type) const;
    // One of the two waiting queues and its bounds.
    struct Queue {
        std::deque<CommandMessageEntry> entries;
        uint64_t bytes = 0;
        size_t dropped = 0;  // by the bounds, since the last TakeNotices
    };
    // Appends and drops the oldest past the bounds; freed bytes are counted for the trim.
    void Push(Queue& queue, CommandMessageEntry entry, size_t maxMessages, uint64_t maxBytes);
    void DropPastBounds(Queue& queue, size_t maxMessages, uint64_t maxBytes);
    bool TakeWaitingReply(Queue& queue, Waiter& waiter);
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
    std::multiset<std::string> m_claimedTypes;
    Queue m_notices;    // arrival order
    Queue m_unclaimed;  // arrival order
    uint64_t m_untrimmedBytes = 0;  // freed by drops and expiry since the last trim
    bool m_interrupted = false;
};
