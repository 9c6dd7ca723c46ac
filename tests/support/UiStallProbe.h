#pragma once
// The longest stall of the user-interface thread, for the benchmarks: the
// longest gap between the ticks of a 1 ms timer, from its start until the
// figure is read.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class CUiStallProbe {
public:
    CUiStallProbe() {
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestMs = std::max(m_longestMs, (now - m_last) / 1e6);
            m_last = now;
        });
        m_timer.start(1);
    }
    CUiStallProbe(const CUiStallProbe&) = delete;
    CUiStallProbe& operator=(const CUiStallProbe&) = delete;

    double LongestMs() const { return m_longestMs; }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_longestMs = 0;
    QTimer m_timer;
};
