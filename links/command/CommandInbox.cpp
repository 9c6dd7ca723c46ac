/*
 * Sorts each arriving message, under one mutex, to one of four ends: dropped as the late reply of
 * an abandoned request, handed to the waiter expecting it, queued as a notice for a claimed type,
 * or kept for a while unclaimed. A request calls Expect before it sends, waits on its ticket, and
 * ends the ticket with TakeReply, Abandon or Forget. The worker sleeps in WaitForArrivals and
 * empties the notices with TakeNotices, which also expires old unclaimed messages. Claim moves
 * messages from the unclaimed queue to the notices. Bytes that leave the queues unused are counted
 * until a trim is due.
 */
#include "command/CommandInbox.h"

#include <chrono>

#include "platform/Clock.h"
#include "platform/FreedMemory.h"

namespace {
// A reply's type is the request's type, possibly with more around it.
bool IsReplyTo(const std::string& replyType, const std::string& requestType) {
    // A request of type "Login" accepts "LoginResponse". An empty request type would match every
    // reply; CZCommand::Request turns such requests away beforehand.
    return replyType.find(requestType) != std::string::npos;
}
}  // namespace

CCommandInbox::CCommandInbox(IClock& clock, uint32_t unclaimedLifeMs, std::function<void()> onReply)
    : m_clock(clock), m_unclaimedLifeMs(unclaimedLifeMs), m_onReply(std::move(onReply)) {}

void CCommandInbox::OnMessage(CommandMessageEntry entry) {
    ZXmlPtr<IZXmlDocument> dropped;  // released after the mutex
    bool replied = false;
    bool notice = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Checked before the waiters: a sequence number can be used again once its request ends,
        // so a late reply could otherwise pass for the answer to a newer request.
        if (TakeAbandoned(entry.sequence, entry.type, m_clock.TickMs())) {
            dropped = std::move(entry.document);
        } else {
            for (Waiter& waiter : m_waiters) {
                // A waiter that already has its reply is passed over, so a second match goes to
                // another waiter or into a queue and never overwrites the first.
                if (waiter.reply == nullptr && waiter.sequence == entry.sequence &&
                    IsReplyTo(entry.type, waiter.type)) {
                    waiter.reply = std::move(entry.document);
                    replied = true;
                    break;
                }
            }
            if (!replied) {
                notice = IsClaimed(entry.type);
                if (notice) {
                    Push(m_notices, std::move(entry), kMaxBacklogMessages, kMaxBacklogBytes);
                } else {
                    Push(m_unclaimed, std::move(entry), kMaxUnclaimedMessages, kMaxUnclaimedBytes);
                }
            }
        }
    }
    if (replied) {
        // Several requests may wait at once, each for its own ticket, so all are woken and each
        // checks for itself. The callback runs outside the mutex, which lets it reach code that
        // calls back into the inbox.
        m_replied.notify_all();
        if (m_onReply) m_onReply();
    } else if (notice) {
        m_arrived.notify_one();
    }
    // The document goes before the trim, so that its memory can be part of what is given back.
    dropped.reset();
    TrimIfDue();
}

// Takes the mutex itself, so it must be called without it. The counter is reset under the lock, so
// of two threads that arrive together just one trims, and the slow part runs with the mutex free.
void CCommandInbox::TrimIfDue() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_untrimmedBytes < kTrimAfterBytes) return;
        m_untrimmedBytes = 0;
    }
    ReturnFreedMemory();
}

// Under the mutex.
void CCommandInbox::Push(Queue& queue, CommandMessageEntry entry, size_t maxMessages, uint64_t maxBytes) {
    // Counted before the move, while the entry is still whole.
    queue.bytes += entry.bytes;
    queue.entries.push_back(std::move(entry));
    DropPastBounds(queue, maxMessages, maxBytes);
}

// Under the mutex: drops the oldest while either bound is passed.
void CCommandInbox::DropPastBounds(Queue& queue, size_t maxMessages, uint64_t maxBytes) {
    // With a limit of 100 bytes, a queue of 40 and 40 that gets 50 holds 130, so the first 40 goes
    // and 90 stay. A message larger than the limit empties the queue, itself included, and the
    // loop ends at zero bytes.
    while (queue.entries.size() > maxMessages || queue.bytes > maxBytes) {
        queue.bytes -= queue.entries.front().bytes;
        m_untrimmedBytes += queue.entries.front().bytes;
        queue.entries.pop_front();
        ++queue.dropped;
    }
}

// Under the mutex.
bool CCommandInbox::IsClaimed(const std::string& type) const { return m_claimedTypes.count(type) > 0; }

// Under the mutex: whether the message is the late reply of a request that
// gave up (forgetting that request), and forgets those whose reply never came.
bool CCommandInbox::TakeAbandoned(uint32_t sequence, const std::string& type, uint32_t now) {
    bool found = false;
    for (auto it = m_abandoned.begin(); it != m_abandoned.end();) {
        // One message settles at most one abandoned request, but the walk goes on to clear out
        // expired ones. The match is tried before the age, so an old entry still present can catch
        // its reply.
        if (!found && it->sequence == sequence && IsReplyTo(type, it->type)) {
            found = true;
            it = m_abandoned.erase(it);
        } else if (TickDiff(now, it->tick) > m_unclaimedLifeMs) {
            it = m_abandoned.erase(it);
        } else {
            ++it;
        }
    }
    return found;
}

// The ticket, not the sequence, names the waiter from here on, so requests sharing a sequence stay
// apart. A matching message already queued is taken at once, and HasReply is then true from the
// start.
int CCommandInbox::Expect(uint32_t sequence, const std::string& type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const int ticket = m_nextTicket++;
    m_waiters.push_back({ticket, sequence, type, nullptr});
    if (!TakeWaitingReply(m_unclaimed, m_waiters.back())) TakeWaitingReply(m_notices, m_waiters.back());
    return ticket;
}

// Under the mutex: a matching message already waiting becomes the waiter's reply.
bool CCommandInbox::TakeWaitingReply(Queue& queue, Waiter& waiter) {
    for (auto it = queue.entries.begin(); it != queue.entries.end(); ++it) {
        if (it->sequence == waiter.sequence && IsReplyTo(it->type, waiter.type)) {
            waiter.reply = std::move(it->document);
            queue.bytes -= it->bytes;
            queue.entries.erase(it);
            return true;
        }
    }
    return false;
}

// Call it under the mutex, and do not keep the pointer past it: another thread may change the list
// of waiters.
CCommandInbox::Waiter* CCommandInbox::FindWaiter(int ticket) {
    for (Waiter& waiter : m_waiters) {
        if (waiter.ticket == ticket) return &waiter;
    }
    return nullptr;
}

bool CCommandInbox::HasReply(int ticket) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Waiter* waiter = FindWaiter(ticket);
    return waiter != nullptr && waiter->reply != nullptr;
}

bool CCommandInbox::WaitForReply(int ticket, uint32_t ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before sleeping and after each wake-up, so a reply that came earlier
    // is not missed. The waiter is looked up afresh each time because the list may change during
    // the wait. An unknown ticket just waits out the time and gives false.
    return m_replied.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        Waiter* waiter = FindWaiter(ticket);
        return waiter != nullptr && waiter->reply != nullptr;
    });
}

// Ends the ticket whether or not a reply is there; without one, or for an unknown ticket, the
// result is null.
ZXmlPtr<IZXmlDocument> CCommandInbox::TakeReply(int ticket) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_waiters.begin(); it != m_waiters.end(); ++it) {
        if (it->ticket == ticket) {
            ZXmlPtr<IZXmlDocument> reply = std::move(it->reply);
            m_waiters.erase(it);
            return reply;
        }
    }
    return nullptr;
}

void CCommandInbox::Abandon(int ticket) {
    // Declared before the lock, so it is destroyed after the mutex is free.
    ZXmlPtr<IZXmlDocument> late;  // a reply that came just now is dropped too
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_waiters.begin(); it != m_waiters.end(); ++it) {
        if (it->ticket != ticket) continue;
        if (it->reply != nullptr) {
            late = std::move(it->reply);
        } else {
            // Remembered only when no reply has come yet, so that OnMessage can drop it if it
            // still does.
            m_abandoned.push_back({it->sequence, it->type, m_clock.TickMs()});
        }
        m_waiters.erase(it);
        return;
    }
}

void CCommandInbox::Forget(int ticket) { TakeReply(ticket); }

void CCommandInbox::Claim(const std::string& type) {
    bool moved = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_claimedTypes.insert(type);
        std::deque<CommandMessageEntry> claimed;
        size_t kept = 0;
        // Closes the gaps in place and keeps the order. Claiming A in A, B, A, C moves B to slot 0
        // and C to slot 1, and the resize to 2 cuts off the rest.
        for (size_t index = 0; index < m_unclaimed.entries.size(); ++index) {
            CommandMessageEntry& entry = m_unclaimed.entries[index];
            if (entry.type == type) {
                m_unclaimed.bytes -= entry.bytes;
                claimed.push_back(std::move(entry));
            } else {
                if (kept != index) m_unclaimed.entries[kept] = std::move(entry);
                ++kept;
            }
        }
        m_unclaimed.entries.resize(kept);
        // Into the notices in arrival order (by arrival tick; equal ticks keep
        // the notices first).
        const auto earlier = [](const CommandMessageEntry& a, const CommandMessageEntry& b) {
            // The signed difference survives the wrap of the tick counter: 0xFFFFFFF0 - 0x10 is
            // -32 as a signed number, so the tick from before the wrap counts as earlier.
            return static_cast<int32_t>(a.tick - b.tick) < 0;
        };
        // Notices at ticks 10 and 30 merged with claimed messages at 10 and 20 give notice 10,
        // claimed 10, claimed 20, notice 30.
        std::deque<CommandMessageEntry> merged;
        auto notice = m_notices.entries.begin();
        for (CommandMessageEntry& entry : claimed) {
            while (notice != m_notices.entries.end() && !earlier(entry, *notice)) merged.push_back(std::move(*notice++));
            merged.push_back(std::move(entry));
        }
        while (notice != m_notices.entries.end()) merged.push_back(std::move(*notice++));
        moved = !claimed.empty();
        m_notices.entries.swap(merged);
        // The entries have been moved from by now; this relies on a move leaving the byte count in
        // place.
        for (CommandMessageEntry& entry : claimed) m_notices.bytes += entry.bytes;
        DropPastBounds(m_notices, kMaxBacklogMessages, kMaxBacklogBytes);
    }
    if (moved) m_arrived.notify_one();
}

void CCommandInbox::Unclaim(const std::string& type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Removes a single entry by iterator, since erasing by key would take all equal ones. Messages
    // already among the notices stay there.
    auto it = m_claimedTypes.find(type);
    if (it != m_claimedTypes.end()) m_claimedTypes.erase(it);
}

void CCommandInbox::UnclaimAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_claimedTypes.clear();
}

void CCommandInbox::WaitForArrivals(uint32_t ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_arrived.wait_for(lock, std::chrono::milliseconds(ms),
                       [this] { return m_interrupted || !m_notices.entries.empty(); });
}

std::vector<CommandMessageEntry> CCommandInbox::TakeNotices(Dropped& dropped) {
    std::vector<CommandMessageEntry> taken;
    {
        std::vector<CommandMessageEntry> expired;  // released after the mutex
        std::lock_guard<std::mutex> lock(m_mutex);
        taken.reserve(m_notices.entries.size());
        for (CommandMessageEntry& entry : m_notices.entries) taken.push_back(std::move(entry));
        m_notices.entries.clear();
        m_notices.bytes = 0;
        // Arrival order: the ones that expired are at the front.
        const uint32_t now = m_clock.TickMs();
        while (!m_unclaimed.entries.empty() && TickDiff(now, m_unclaimed.entries.front().tick) > m_unclaimedLifeMs) {
            m_unclaimed.bytes -= m_unclaimed.entries.front().bytes;
            // Expired bytes count towards the next trim. The notices taken above do not, as the
            // caller still holds their memory.
            m_untrimmedBytes += m_unclaimed.entries.front().bytes;
            expired.push_back(std::move(m_unclaimed.entries.front()));
            m_unclaimed.entries.pop_front();
        }
        // The counts cover drops since the previous call and start again at zero. Messages that
        // expired are not among them.
        dropped.notices = m_notices.dropped;
        dropped.unclaimed = m_unclaimed.dropped;
        m_notices.dropped = 0;
        m_unclaimed.dropped = 0;
    }
    TrimIfDue();
    return taken;
}

// The flag stays set until it is switched off, so each WaitForArrivals in between returns at once,
// even one that starts after this call.
void CCommandInbox::Interrupt(bool on) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_interrupted = on;
    }
    m_arrived.notify_one();
}

// Empties the two queues only: waiters, abandoned requests and claims stay. The swap lets the
// documents be destroyed outside the mutex, and before the trim.
void CCommandInbox::Clear() {
    std::deque<CommandMessageEntry> notices;
    std::deque<CommandMessageEntry> unclaimed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        notices.swap(m_notices.entries);
        unclaimed.swap(m_unclaimed.entries);
        m_untrimmedBytes += m_notices.bytes + m_unclaimed.bytes;
        m_notices.bytes = 0;
        m_unclaimed.bytes = 0;
    }
    notices.clear();
    unclaimed.clear();
    TrimIfDue();
}

// Replies already handed to a waiter are not counted.
size_t CCommandInbox::BacklogCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notices.entries.size() + m_unclaimed.entries.size();
}

uint64_t CCommandInbox::BacklogBytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notices.bytes + m_unclaimed.bytes;
}
