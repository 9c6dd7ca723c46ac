// A burst of alarms: 100 SubmitAlarm records in one second, handed to the
// live-video table from a worker thread as the command channel's worker hands
// them, repeated for several rounds. Printed per round: the longest Notify
// call on the worker (the worker never waits for the user-interface thread),
// the longest stall of the user-interface thread while it reacts (the alarm
// sound restarts without waiting for its player), and the process's resident
// memory, beside a reference burst of 100 empty posted calls.
//
// Usage: AlarmBurstBenchmark [rounds]      (default 5; headless unless QT_QPA_PLATFORM is set)
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "client/host/CTableHost.h"
#include "client/models/EventRecords.h"
#include "client/models/TableCatalog.h"
#include "common/ZThreadOwner.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/EnterTemporaryInstallation.h"
#include "xml/ICuConfig.h"
#include "xml/IZXmlParser.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

class Burst : public CZThreadOwner {
public:
    ~Burst() override { JoinThreads(); }
    // Runs `deliver` 100 times, 10 ms apart, on a thread; the longest call in ms.
    void Start(std::function<void()> deliver) {
        JoinThreads();
        ResetStopRequest();
        m_done = false;
        m_longest = 0;
        StartNamedThread("alarm-burst", [this, deliver] {
            for (int i = 0; i < 100; ++i) {
                const auto start = Clock::now();
                deliver();
                m_longest = std::max(m_longest.load(), MsBetween(start, Clock::now()));
                WaitForStop(10);
            }
            m_done = true;
        });
    }
    bool Done() const { return m_done; }
    double Longest() const { return m_longest; }

private:
    std::atomic<bool> m_done{false};
    std::atomic<double> m_longest{0};
};

// Runs the user-interface thread until the burst is over and its posts are
// handled; the longest gap between two turns of the loop in ms.
double RunThrough(Burst& burst) {
    double stall = 0;
    auto last = Clock::now();
    while (!burst.Done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        DispatchPending();
        const auto now = Clock::now();
        stall = std::max(stall, MsBetween(last, now));
        last = now;
    }
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        DispatchPending();
    }
    return stall;
}

}  // namespace

int main(int argc, char** argv) {
    // The plug-in and the settings write beside themselves: not into build/bin.
    if (!EnterTemporaryInstallation(argc, argv)) return 1;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    // The settings go to a file of this run only, removed at the end.
    IZXmlParser* parser = ZevoCreateParser();
    ICuConfig* settings = parser->GetConfig();
    const std::string settingsName = "alarm_bench_" + std::to_string(::getpid()) + ".xml";
    settings->Load(settingsName.c_str());

    CTableHost host(InstallFolder());
    host.SetSessionFacts("1;2;5;", 0, 0);
    QWidget parent;
    parent.resize(1100, 700);
    if (!host.LoadTable(kTableLiveVideo, L"Live Video", WindowHandle(&parent))) {
        std::fprintf(stderr, "the live-video table did not load: %s\n", host.LastLoadError().c_str());
        return 1;
    }
    IZClientTable* table = host.Table(kTableLiveVideo);
    AlarmRecord alarm{};
    std::snprintf(alarm.guId, sizeof alarm.guId, "PU00IPC000000001-AI-0-01");

    std::printf("%-10s %5s %14s %14s %12s\n", "burst", "round", "worker max ms", "ui stall ms", "RSS KiB");
    Burst burst;
    const long startKiB = ResidentKiB();
    for (int round = 1; round <= rounds; ++round) {
        burst.Start([] { PostToUiThread([] {}); });
        const double referenceStall = RunThrough(burst);
        std::printf("%-10s %5d %14.3f %14.3f %12ld\n", "reference", round, burst.Longest(), referenceStall,
                    ResidentKiB());
        burst.Start([&] { table->Notify(TableNotifyAlarm, &alarm, sizeof alarm, 0); });
        const double alarmStall = RunThrough(burst);
        std::printf("%-10s %5d %14.3f %14.3f %12ld\n", "alarms", round, burst.Longest(), alarmStall, ResidentKiB());
    }
    std::printf("resident memory: %ld KiB at the start, %ld KiB after %d bursts\n", startKiB, ResidentKiB(), rounds);
    host.CloseAll();
    std::remove((InstallFolder() + "tav/config/" + settingsName).c_str());
    settings->Release();
    parser->Release();
    return 0;
}
