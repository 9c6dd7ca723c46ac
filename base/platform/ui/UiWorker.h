#pragma once
// The one way off the user-interface thread and back: work runs on a worker
// thread of this object's own, and its result is handed to the
// user-interface thread, where it runs only while the owner lives.
//
//   class CLoginDialog : public QWidget {
//       ...
//       CUiWorker m_worker;  // last member: it goes first and waits for its work
//   };
//   m_worker.Run("login", [session] { return session->Login(); },
//                [this](int code) { OnLoginResult(code); });  // UI thread, dialog alive
//
// Post hands a call of any thread to the user-interface thread under the
// same rule. The destructor (user-interface thread) drops every delivery not
// yet run, asks running work to stop (StopRequested) and waits for it. The
// wait is the window layer's busy wait: the windows go on painting, calls
// whose sender blocks for the answer run (so work that sends to the
// user-interface thread cannot deadlock), and posted calls, notices and
// model timers are held for after it (WaitHold.h). Run and the destructor
// belong to the owner's thread.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "common/ZThreadOwner.h"
#include "platform/ui/WindowMessage.h"

class CUiWorker : private CZThreadOwner {
public:
    CUiWorker() = default;
    ~CUiWorker() override { Shutdown(); }

    // What the destructor does, for an owner that must see its work end before
    // it lets go of what the work uses: drops every delivery not yet run, asks
    // running work to stop and waits for it, painting meanwhile. Nothing runs
    // afterwards.
    void Shutdown() {
        m_life->alive = false;
        RequestStop();
        // Work whose owner goes on the work's own thread (its last reference
        // let go there) cannot wait for itself: it is let go, the rest waited for.
        const int own = CurrentLife() == m_life.get() ? 1 : 0;
        WaitBusyDispatching([this, own] { return m_life->running.load() <= own; });
        JoinThreads();
    }

    // Runs work() on a new worker, then done(result) on the user-interface
    // thread while the owner lives. False when no thread could be started or
    // the worker was shut down (nothing runs then).
    template <class Work, class Done>
    bool Run(const std::string& name, Work work, Done done) {
        return Start(name, [life = m_life, work = std::move(work), done = std::move(done)]() mutable {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                Deliver(life, std::move(done));
            } else {
                Deliver(life, [result = work(), done = std::move(done)]() mutable { done(std::move(result)); });
            }
        });
    }
    // Work without a result; its window calls go through Post.
    template <class Work>
    bool Run(const std::string& name, Work work) {
        return Start(name, std::move(work));
    }

    // Queues the call for the user-interface thread; it is dropped when the
    // owner is gone by the time it would run. Any thread.
    void Post(std::function<void()> call) { Deliver(m_life, std::move(call)); }

    // The call wrapped so that it runs only while the owner lives, for an
    // owner that queues its calls its own way.
    std::function<void()> Guard(std::function<void()> call) const {
        return [life = m_life, call = std::move(call)] {
            if (life->alive) call();
        };
    }

    // Whether the owner is going: long work may end early.
    bool StopRequested() { return WaitForStop(0) != 0; }
    // Work started and not yet ended.
    int Running() const { return m_life->running.load(); }

private:
    struct Life {
        std::atomic<bool> alive{true};
        std::atomic<int> running{0};
    };

    // The worker object whose work runs on this thread, if any.
    static const Life*& CurrentLife() {
        static thread_local const Life* current = nullptr;
        return current;
    }

    template <class Call>
    static void Deliver(const std::shared_ptr<Life>& life, Call call) {
        PostToUiThread([life, call = std::move(call)]() mutable {
            if (life->alive) call();
        });
    }

    template <class Body>
    bool Start(const std::string& name, Body body) {
        if (!m_life->alive) return false;
        // Threads of finished work are joined before more start, so they do not pile up.
        if (m_life->running.load() == 0) JoinThreads();
        // Counted before the thread starts, so the destructor never misses one.
        m_life->running.fetch_add(1);
        const bool started = StartNamedThread(name, [life = m_life, body = std::move(body)]() mutable {
            CurrentLife() = life.get();
            body();
            life->running.fetch_sub(1);
            WakeDispatchingWaiters();
        });
        if (!started) m_life->running.fetch_sub(1);
        return started;
    }

    std::shared_ptr<Life> m_life = std::make_shared<Life>();
};
