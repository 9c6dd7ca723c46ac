// 1,000 alarms pushed into the ticker bar within one second from a worker
// thread, as the CMS worker hands them over, then 10,000 in one second: the
// longest call on the worker, the longest stall of the user-interface thread
// (gaps of a 1 ms timer) and the resident memory before and after, beside the
// same number of empty posted calls at the same pace.
//
//   AlarmTickerBenchmark [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/ui/WindowMessage.h"
#include "plugins/alarmtipbar/view/CTipbarView.h"
#include "tests/support/ResidentMemory.h"

namespace {

// Alarms in one second: the usual load, and a burst.
constexpr int kPaces[] = {1000, 10000};

long ResidentKiB() { return static_cast<long>(ResidentBytes() / 1024); }

struct Figures {
    double longestCallMs = 0;
    double longestStallMs = 0;
};

// Runs `push` `alarms` times on a worker, evenly within a second, while the
// user-interface thread runs a 1 ms timer and the bar scrolls.
Figures Run(int alarms, const std::function<void(int)>& push) {
    Figures figures;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < alarms; ++i) {
            const auto before = std::chrono::steady_clock::now();
            push(i);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
            figures.longestCallMs = std::max(figures.longestCallMs, ms);
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * (i + 1) / alarms));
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
    for (int i = 0; i < 50; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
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
    AlarmRecord alarm{};
    std::snprintf(alarm.puName, sizeof alarm.puName, "Gate encoder");
    std::snprintf(alarm.guName, sizeof alarm.guName, "Gate camera");
    std::printf("%-28s %16s %18s %12s %12s\n", "round", "longest call ms", "longest stall ms", "RSS KiB", "queued");
    double worstRatio = 0;
    for (int round = 1; round <= rounds; ++round) {
        for (int pace : kPaces) {
            const long before = ResidentKiB();
            const std::string label = std::to_string(pace) + "/s ";
            Figures reference = Run(pace, [](int) { PostToUiThread([] {}); });
            std::printf("%-28s %16.3f %18.3f %12ld %12s\n", (label + "empty posted calls").c_str(),
                        reference.longestCallMs, reference.longestStallMs, ResidentKiB() - before, "-");
            Figures ticker = Run(pace, [&](int i) {
                alarm.alarmType = i % 4;
                bar.AddAlarm(alarm);
            });
            const double ratio = ticker.longestStallMs / std::max(reference.longestStallMs, 0.001);
            std::printf("%-28s %16.3f %18.3f %12ld %12zu  stall %.2fx\n", (label + "ticker AddAlarm").c_str(),
                        ticker.longestCallMs, ticker.longestStallMs, ResidentKiB() - before, bar.Queued(), ratio);
            if (pace == kPaces[1]) worstRatio = std::max(worstRatio, ratio);
            bar.ClearQueue();
        }
    }
    std::printf(
        "aim: no stall above 16 ms; at 10,000/s the stall within 2x of empty posted calls (worst %.2fx); "
        "RSS difference flat from round to round\n",
        worstRatio);
    return 0;
}
