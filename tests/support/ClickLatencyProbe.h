#pragma once
// How long a user's click waits for the user-interface thread, for the
// benchmarks: a thread hands a left click (press and release, real mouse
// events) to a probe widget every few milliseconds through the event loop's
// queue. Like real input it is not taken while the user-interface thread
// waits, so its delay is what a user would feel.
//
// The click comes as a posted call (Route::PostedCall: behind every call
// posted before it) or as an event of the event loop itself
// (Route::EventLoop: as the window system's input comes, between two runs of
// posted calls).
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/WindowMessage.h"

class CClickLatencyProbe {
public:
    enum class Route { PostedCall, EventLoop };

    explicit CClickLatencyProbe(QWidget& target, int intervalMs = 20, Route route = Route::PostedCall)
        : m_state(std::make_shared<State>()), m_intervalMs(intervalMs), m_route(route) {
        m_state->target = &target;
        m_receiver = std::make_unique<Receiver>(m_state);
    }
    ~CClickLatencyProbe() { Stop(); }

    void Start() {
        Stop();
        m_stop = false;
        m_thread = std::thread([this, state = m_state] {
            while (!m_stop) {
                const auto posted = std::chrono::steady_clock::now();
                if (m_route == Route::EventLoop)
                    QCoreApplication::postEvent(m_receiver.get(), new ClickEvent(posted));
                else
                    PostToUiThread([state, posted] { state->Click(posted); });
                std::this_thread::sleep_for(std::chrono::milliseconds(m_intervalMs));
            }
        });
    }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    // Forgets what was measured (clicks still queued are measured afterwards).
    void Reset() {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->delays.clear();
    }
    size_t Clicks() const {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->delays.size();
    }
    double LongestMs() const {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const std::vector<double>& delays = m_state->delays;
        return delays.empty() ? 0 : *std::max_element(delays.begin(), delays.end());
    }
    double MedianMs() const {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        std::vector<double> sorted = m_state->delays;
        if (sorted.empty()) return 0;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        return sorted[sorted.size() / 2];
    }

private:
    // Shared with the queued clicks, which may run after the probe is gone.
    struct State {
        QPointer<QWidget> target;
        std::mutex mutex;
        std::vector<double> delays;

        void Click(std::chrono::steady_clock::time_point posted) {
            if (!target) return;
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            const QPointF global = target->mapToGlobal(at);
            QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &release);
            const auto waited = std::chrono::steady_clock::now() - posted;
            std::lock_guard<std::mutex> lock(mutex);
            delays.push_back(std::chrono::duration<double, std::milli>(waited).count());
        }
    };

    struct ClickEvent : QEvent {
        explicit ClickEvent(std::chrono::steady_clock::time_point at) : QEvent(QEvent::User), posted(at) {}
        std::chrono::steady_clock::time_point posted;
    };
    // Lives on the user-interface thread; its queued clicks go with it.
    class Receiver : public QObject {
    public:
        explicit Receiver(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        bool event(QEvent* event) override {
            if (event->type() != QEvent::User) return QObject::event(event);
            m_state->Click(static_cast<ClickEvent*>(event)->posted);
            return true;
        }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state;
    const int m_intervalMs;
    const Route m_route;
    std::unique_ptr<Receiver> m_receiver;
    std::atomic<bool> m_stop{true};
    std::thread m_thread;
};
