// 1,000 alarms pushed into the ticker bar within one second from a worker
// thread, as the CMS worker hands them over: the longest call on the worker,
// the longest stall of the user-interface thread (gaps of a 1 ms timer) and
// the resident memory before and after, and how long a click handed to the
// event loop every 20 ms waits (aim: 100 ms), beside the same number of empty
// posted calls.
//
//   AlarmTickerBenchmark [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/ui/WindowMessage.h"
#include "plugins/alarmtipbar/view/CTipbarView.h"
#include "tests/support/ClickLatencyProbe.h"
#include "tests/support/ResidentMemory.h"

namespace {

constexpr int kAlarms = 1000;

long ResidentKiB() { return static_cast<long>(ResidentBytes() / 1024); }

struct Figures {
    double longestCallMs = 0;
    double longestStallMs = 0;
    double longestClickMs = 0;
};

// Runs `push` kAlarms times on a worker, one a millisecond, while the
// user-interface thread runs a 1 ms timer and the bar scrolls.
Figures Run(const std::function<void(int)>& push, QWidget& clickTarget) {
    Figures figures;
    CClickLatencyProbe clicks(clickTarget);
    clicks.Start();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kAlarms; ++i) {
            const auto before = std::chrono::steady_clock::now();
            push(i);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
            figures.longestCallMs = std::max(figures.longestCallMs, ms);
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * (i + 1)));
        }
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        figures.longestStallMs = std::max(figures.longestStallMs, (now - last) / 1e6);
        last = now;
    });
    probe.start(1);
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 5);
    clicks.Stop();
    for (int i = 0; i < 50; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    figures.longestClickMs = clicks.LongestMs();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QApplication app(argc, argv);
    CTipbarView bar;
    bar.resize(1280, 18);
    bar.show();
    QWidget clickTarget;  // what a user clicks on meanwhile
    clickTarget.resize(10, 10);
    AlarmRecord alarm{};
    std::snprintf(alarm.puName, sizeof alarm.puName, "Gate encoder");
    std::snprintf(alarm.guName, sizeof alarm.guName, "Gate camera");
    std::printf("%-28s %16s %18s %16s %12s %12s\n", "round", "longest call ms", "longest stall ms", "longest click ms",
                "RSS KiB", "queued");
    for (int round = 1; round <= rounds; ++round) {
        const long before = ResidentKiB();
        Figures reference = Run([](int) { PostToUiThread([] {}); }, clickTarget);
        std::printf("%-28s %16.3f %18.3f %16.3f %12ld %12s\n", "empty posted calls", reference.longestCallMs,
                    reference.longestStallMs, reference.longestClickMs, ResidentKiB() - before, "-");
        Figures ticker = Run(
            [&](int i) {
                alarm.alarmType = i % 4;
                bar.AddAlarm(alarm);
            },
            clickTarget);
        std::printf("%-28s %16.3f %18.3f %16.3f %12ld %12zu\n", "ticker AddAlarm", ticker.longestCallMs,
                    ticker.longestStallMs, ticker.longestClickMs, ResidentKiB() - before, bar.Queued());
        bar.ClearQueue();
    }
    std::printf("aim: no stall above 16 ms, no click waiting above 100 ms; RSS difference flat from round to round\n");
    return 0;
}
