#include "command/CommandInbox.h"

#include <chrono>

#include "platform/Clock.h"
#include "platform/FreedMemory.h"

namespace {
// A reply's type is the request's type, possibly with more around it.
bool IsReplyTo(const std::string& replyType, const std::string& requestType) {
    return replyType.find(requestType) != std::string::npos;
}
}  // namespace

CCommandInbox::CCommandInbox(IClock& clock, uint32_t unclaimedLifeMs, std::function<void()> onReply)
    : m_clock(clock), m_unclaimedLifeMs(unclaimedLifeMs), m_onReply(std::move(onReply)) {}

void CCommandInbox::OnMessage(CommandMessageEntry entry) {
    ZXmlPtr<IZXmlDocument> dropped;  // released after the mutex
    bool replied = false;
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (TakeAbandoned(entry.sequence, entry.type, m_clock.TickMs())) {
            dropped = std::move(entry.document);
        } else {
            for (Waiter& waiter : m_waiters) {
                if (waiter.reply == nullptr && waiter.sequence == entry.sequence &&
                    IsReplyTo(entry.type, waiter.type)) {
                    waiter.reply = std::move(entry.document);
                    replied = true;
                    break;
                }
            }
            if (!replied) {
                queued = true;
                m_backlogBytes += entry.bytes;
                m_backlog.push_back(std::move(entry));
                while (m_backlog.size() > kMaxBacklogMessages || m_backlogBytes > kMaxBacklogBytes) DropOldest();
            }
        }
    }
    if (replied) {
        m_replied.notify_all();
        if (m_onReply) m_onReply();
    } else if (queued) {
        m_arrived.notify_one();
    }
    dropped.reset();
    TrimIfDue();
}

void CCommandInbox::TrimIfDue() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_untrimmedBytes < kTrimAfterBytes) return;
        m_untrimmedBytes = 0;
    }
    ReturnFreedMemory();
}

// Under the mutex.
void CCommandInbox::DropOldest() {
    m_backlogBytes -= m_backlog.front().bytes;
    m_untrimmedBytes += m_backlog.front().bytes;
    m_backlog.pop_front();
    if (m_scanned > 0) --m_scanned;
    ++m_dropped;
}

// Under the mutex: whether the message is the late reply of a request that
// gave up (forgetting that request), and forgets those whose reply never came.
bool CCommandInbox::TakeAbandoned(uint32_t sequence, const std::string& type, uint32_t now) {
    bool found = false;
    for (auto it = m_abandoned.begin(); it != m_abandoned.end();) {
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

int CCommandInbox::Expect(uint32_t sequence, const std::string& type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const int ticket = m_nextTicket++;
    m_waiters.push_back({ticket, sequence, type, nullptr});
    for (auto it = m_backlog.begin(); it != m_backlog.end(); ++it) {
        if (it->sequence == sequence && IsReplyTo(it->type, type)) {
            m_waiters.back().reply = std::move(it->document);
            m_backlogBytes -= it->bytes;
            if (static_cast<size_t>(it - m_backlog.begin()) < m_scanned) --m_scanned;
            m_backlog.erase(it);
            break;
        }
    }
    return ticket;
}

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
    return m_replied.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        Waiter* waiter = FindWaiter(ticket);
        return waiter != nullptr && waiter->reply != nullptr;
    });
}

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
    ZXmlPtr<IZXmlDocument> late;  // a reply that came just now is dropped too
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_waiters.begin(); it != m_waiters.end(); ++it) {
        if (it->ticket != ticket) continue;
        if (it->reply != nullptr) {
            late = std::move(it->reply);
        } else {
            m_abandoned.push_back({it->sequence, it->type, m_clock.TickMs()});
        }
        m_waiters.erase(it);
        return;
    }
}

void CCommandInbox::Forget(int ticket) { TakeReply(ticket); }

void CCommandInbox::WaitForArrivals(uint32_t ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_arrived.wait_for(lock, std::chrono::milliseconds(ms),
                       [this] { return m_interrupted || m_scanned < m_backlog.size(); });
}

std::vector<CommandMessageEntry> CCommandInbox::TakeClaimed(const std::function<bool(const std::string&)>& claimed,
                                                            size_t& dropped) {
    std::vector<CommandMessageEntry> taken;
    {
        std::vector<CommandMessageEntry> expired;  // released after the mutex
        std::lock_guard<std::mutex> lock(m_mutex);
        TakeClaimedLocked(claimed, taken, expired);
        dropped = m_dropped;
        m_dropped = 0;
    }
    TrimIfDue();
    return taken;
}

// Under the mutex.
void CCommandInbox::TakeClaimedLocked(const std::function<bool(const std::string&)>& claimed,
                                      std::vector<CommandMessageEntry>& taken,
                                      std::vector<CommandMessageEntry>& expired) {
    const uint32_t now = m_clock.TickMs();
    // What was looked at before stays unclaimed until the subscriptions change.
    size_t kept = m_scanned;
    for (size_t index = m_scanned; index < m_backlog.size(); ++index) {
        if (claimed(m_backlog[index].type)) {
            m_backlogBytes -= m_backlog[index].bytes;
            taken.push_back(std::move(m_backlog[index]));
        } else {
            if (kept != index) m_backlog[kept] = std::move(m_backlog[index]);
            ++kept;
        }
    }
    m_backlog.resize(kept);
    m_scanned = m_backlog.size();
    // Arrival order: the unclaimed ones that expired are at the front.
    while (!m_backlog.empty() && TickDiff(now, m_backlog.front().tick) > m_unclaimedLifeMs) {
        m_backlogBytes -= m_backlog.front().bytes;
        m_untrimmedBytes += m_backlog.front().bytes;
        expired.push_back(std::move(m_backlog.front()));
        m_backlog.pop_front();
        --m_scanned;
    }
}

void CCommandInbox::Rescan() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_scanned = 0;
    }
    m_arrived.notify_one();
}

void CCommandInbox::Interrupt(bool on) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_interrupted = on;
    }
    m_arrived.notify_one();
}

void CCommandInbox::Clear() {
    std::deque<CommandMessageEntry> cleared;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        cleared.swap(m_backlog);
        m_untrimmedBytes += m_backlogBytes;
        m_backlogBytes = 0;
        m_scanned = 0;
    }
    cleared.clear();
    TrimIfDue();
}

size_t CCommandInbox::BacklogCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_backlog.size();
}

uint64_t CCommandInbox::BacklogBytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_backlogBytes;
}
