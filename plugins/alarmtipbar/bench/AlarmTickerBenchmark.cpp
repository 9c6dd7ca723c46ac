// 1,000 alarms pushed into the ticker bar within one second from a worker
// thread, as the CMS worker hands them over, then 10,000 in one second: the
// longest call on the worker, the longest stall of the user-interface thread
// (gaps of a 1 ms timer), how long a click handed to the event loop every
// 20 ms waits (aim: 100 ms) and the resident memory before and after, beside
// the same number of empty posted calls at the same pace; the bar alone and
// through the client table, as the host's forwarder hands alarms over.
//
//   AlarmTickerBenchmark [rounds]
#include <QApplication>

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
#include "plugins/alarmtipbar/CAlarmTipbarTable.h"
#include "tests/support/ClickLatencyProbe.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/UiStallProbe.h"

namespace {

// Alarms in one second: the usual load, and a burst.
constexpr int kPaces[] = {1000, 10000};

long ResidentKiB() { return static_cast<long>(ResidentBytes() / 1024); }

struct Figures {
    double longestCallMs = 0;
    double longestStallMs = 0;
    double longestClickMs = 0;
};

// Runs `push` `alarms` times on a worker, evenly within a second, while the
// user-interface thread runs a 1 ms timer and the bar scrolls.
Figures Run(int alarms, const std::function<void(int)>& push, QWidget& clickTarget) {
    Figures figures;
    CClickLatencyProbe clicks(clickTarget);
    clicks.Start();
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
    CUiStallProbe stalls;
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 5);
    clicks.Stop();
    for (int i = 0; i < 50; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    figures.longestClickMs = clicks.LongestMs();
    figures.longestStallMs = stalls.LongestMs();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QApplication app(argc, argv);
    // The bar alone, and the bar of the client table as the host reaches it
    // (the kit hands each record to the user-interface thread).
    auto* table = new CAlarmTipbarTable;
    const RECT rect{0, 0, 1280, 18};
    if (table->Create(nullptr, &rect, 0) != 0 || !table->View()) {
        std::fprintf(stderr, "the ticker's table did not open\n");
        return 1;
    }
    CTipbarView& bar = *table->View();
    bar.show();
    QWidget clickTarget;  // what a user clicks on meanwhile
    clickTarget.resize(10, 10);
    AlarmRecord alarm{};
    std::snprintf(alarm.puName, sizeof alarm.puName, "Gate encoder");
    std::snprintf(alarm.guName, sizeof alarm.guName, "Gate camera");
    std::printf("%-28s %16s %18s %16s %12s %12s\n", "round", "longest call ms", "longest stall ms", "longest click ms",
                "RSS KiB", "queued");
    // The longest stall of each kind over all rounds, at 10,000 alarms a second.
    double burstReference = 0, burstBar = 0, burstTable = 0;
    for (int round = 1; round <= rounds; ++round) {
        for (int pace : kPaces) {
            const long before = ResidentKiB();
            const std::string label = std::to_string(pace) + "/s ";
            const Figures reference = Run(
                pace, [](int) { PostToUiThread([] {}); }, clickTarget);
            std::printf("%-28s %16.3f %18.3f %16.3f %12ld %12s\n", (label + "empty posted calls").c_str(),
                        reference.longestCallMs, reference.longestStallMs, reference.longestClickMs,
                        ResidentKiB() - before, "-");
            const Figures ticker = Run(
                pace,
                [&](int i) {
                    AlarmRecord record = alarm;
                    record.alarmType = i % 4;
                    bar.AddAlarm(record);
                },
                clickTarget);
            std::printf("%-28s %16.3f %18.3f %16.3f %12ld %12zu\n", (label + "ticker AddAlarm").c_str(),
                        ticker.longestCallMs, ticker.longestStallMs, ticker.longestClickMs, ResidentKiB() - before,
                        bar.Queued());
            bar.ClearQueue();
            const Figures viaTable = Run(
                pace,
                [&](int i) {
                    AlarmRecord record = alarm;
                    record.alarmType = i % 4;
                    table->Notify(0, &record, sizeof record, 0);
                },
                clickTarget);
            for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
            std::printf("%-28s %16.3f %18.3f %16.3f %12ld %12zu\n", (label + "ticker table Notify").c_str(),
                        viaTable.longestCallMs, viaTable.longestStallMs, viaTable.longestClickMs,
                        ResidentKiB() - before, bar.Queued());
            bar.ClearQueue();
            if (pace == kPaces[1]) {
                burstReference = std::max(burstReference, reference.longestStallMs);
                burstBar = std::max(burstBar, ticker.longestStallMs);
                burstTable = std::max(burstTable, viaTable.longestStallMs);
            }
        }
    }
    std::printf(
        "10,000/s over %d rounds: longest stall %.1f ms with the bar (%.2fx), %.1f ms through the table (%.2fx), "
        "beside %.1f ms of empty posted calls\n",
        rounds, burstBar, burstBar / std::max(burstReference, 0.001), burstTable,
        burstTable / std::max(burstReference, 0.001), burstReference);
    std::printf(
        "aim: at 10,000/s within 2x of empty posted calls, no click waiting above 100 ms; RSS difference flat "
        "from round to round\n");
    table->Close();
    return 0;
}
