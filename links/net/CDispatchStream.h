#pragma once
// The process's dispatcher. Socket steps wait on one epoll set; a worker of
// the socket pool runs the transfer once the socket is ready and reports its
// completion. Steps without a socket are polled by the poll pool, whose
// worker finishes a step that found something in the same way. Completions
// reported from elsewhere (PostCompletion) go through the completion list to
// the completion pool. Each pool has four threads per processor.
//
// Every queued entry, listed completion and armed socket step holds a
// reference on its stream, so a stream removed while a step is in flight
// stays alive until that step has ended.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "common/ZThreadOwner.h"
#include "net/ISocketTransfer.h"
#include "net/ZevoNet.h"
#include "net/ZevoStreamWake.h"
#include "platform/Epoll.h"

class CDispatchStream : public IZevoDispatchStream, public IZevoStreamWake, private CZThreadOwner {
public:
    CDispatchStream();

    int32_t Release() override;
    int32_t AddRef() override;
    int AddStream(IZevoStream* stream) override;
    int RemoveStream(IZevoStream* stream) override;
    int Reserved4() override { return -1; }
    int QueueEvent(IZevoStream* stream, int direction, int phase) override;
    int PostCompletion(IZevoStream* stream, int direction, int phase, int bytes) override;
    ZevoIoContext* AllocIoContext() override;
    void FreeIoContext(ZevoIoContext* context) override;

    // Starts a socket step: the transfer runs once the step's descriptor is
    // ready (a send is tried at once and waits only when it would block).
    // 0, or -1 when the descriptor cannot be watched.
    int WaitForSocket(IZevoStream* stream, ISocketTransfer* transfer, int direction, int phase);
    // Stops watching the stream's descriptors; its waiting socket steps
    // complete with 0 bytes.
    void CancelSocketSteps(IZevoStream* stream, ISocketTransfer* transfer);

    void WakeStep(IZevoStream* stream, int direction, int phase) override;
    void FollowRings(IZevoStream* lower, IZevoStream* upper) override;

    // Threads in each pool: four per processor.
    static int ThreadsPerPool();

protected:
    ~CDispatchStream() override;

private:
    struct PollEntry {
        IZevoStream* stream;
        int direction;
        int phase;
        uint32_t dueTick;
        bool polledBefore;  // false: due at once
    };
    // A polled step a poll worker is trying right now.
    struct InFlightPoll {
        IZevoStream* stream;
        int direction;
        int phase;
        bool woken;  // woken meanwhile: try again at once if nothing was ready
    };
    struct Completion {
        IZevoStream* stream;
        int direction;
        int phase;
        int bytes;
    };
    struct ArmedStep {
        ZevoIoContext* context;
        ISocketTransfer* transfer;
        int descriptor;
    };

    bool StartSocketPool();
    void StartPolledPools();
    void SocketWorker();
    void CompletionWorker();
    void PollWorker();
    void RunSocketStep(uint64_t id);
    int Arm(const ArmedStep& step);
    void Finish(IZevoStream* stream, int direction, int phase, int bytes);
    void WakeFollower(IZevoStream* lower, int direction);
    bool EndInFlight(const PollEntry& entry);
    bool TakeDuePoll(PollEntry& taken, uint32_t& waitMs);
    void WaitIdle(std::unique_lock<std::mutex>& lock, uint32_t waitMs);
    void SignalDueNow();
    void SignalTimer(uint32_t dueTick);
    bool OnWorkerThread() const;

    std::atomic<int32_t> m_refs{1};
    std::atomic<bool> m_stopping{false};
    std::mutex m_createMutex;
    CEpoll m_epoll;
    int m_wakeEvent = -1;
    // The three pools' threads are this object's own (CZThreadOwner).
    bool m_polledPoolsStarted = false;

    std::mutex m_streamsMutex;
    std::set<IZevoStream*> m_streams;  // those AddStream holds a reference on

    std::mutex m_armedMutex;
    std::unordered_map<uint64_t, ArmedStep> m_armed;  // keyed by a never-reused id
    uint64_t m_nextArmId = 1;                         // 0 is the wake event

    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;  // idle poll workers wait here
    std::condition_variable m_timerChanged;  // the one that times the queue waits here
    bool m_timerWaiting = false;
    uint32_t m_timerWakeTick = 0;  // when the waiting timer wakes at the latest
    int m_idleWorkers = 0;
    std::vector<PollEntry> m_queue;
    size_t m_cursor = 0;
    std::vector<InFlightPoll> m_inFlight;  // at most one per poll worker

    std::mutex m_followMutex;
    std::unordered_map<IZevoStream*, IZevoStream*> m_followers;  // lower stream -> the stream over its rings

    std::mutex m_listMutex;
    std::condition_variable m_listChanged;
    std::deque<Completion> m_list;
};
