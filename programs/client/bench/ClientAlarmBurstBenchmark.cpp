// Alarm bursts through the whole client's path: the simulated CMS pushes
// SubmitAlarm at 1,000 and at 10,000 a second for one second; the command
// channel hands them to the host's forwarder, which hands them on the
// user-interface thread to the client tables that take alarms (live video
// with its alarm sound, the ticker, the e-map), loaded from the installation
// as the client loads them. Beside it, in the same run and at the same pace:
// the same number of notices nobody subscribes to over the same channel, and
// the same number of empty posted calls from a worker.
//
// Figures per row: how long a click waits for the user-interface thread
// (longest and median; the click comes through the event loop as the window
// system's input does), and the longest stall of that thread (gaps of a 1 ms
// timer). Aim: at 10,000 a second the longest held click within 2x of the
// unheard notices'. The run fails when a row measured no click or the alarms
// did not all arrive.
//
//   ClientAlarmBurstBenchmark [rounds]
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/host/CServerEventForwarder.h"
#include "client/host/CTableHost.h"
#include "client/models/TableCatalog.h"
#include "command/IZevoCommand.h"
#include "language/IZLanguage.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/ClickLatencyProbe.h"
#include "tests/support/InstallFolder.h"
#include "tests/support/UiStallProbe.h"
#include "tests/support/cms/BenchChannel.h"
#include "tests/support/cms/CmsSimulator.h"

namespace {

constexpr int kPaces[] = {1000, 10000};
// Pushed in slices of this many a pace step (every 10 ms at 10,000 a second).
constexpr int kSlices = 100;

struct Figures {
    double longestClickMs = 0;
    double medianClickMs = 0;
    size_t clicks = 0;
    double longestStallMs = 0;
};

void DispatchMs(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs `push(first, count)` on a worker in kSlices even steps within one
// second, while the user-interface thread runs and clicks come; then until
// `settled` (at most 30 s).
Figures Run(int total, const std::function<void(int, int)>& push, const std::function<bool()>& settled,
            QWidget& clickTarget) {
    Figures figures;
    CUiStallProbe stalls;
    CClickLatencyProbe clicks(clickTarget, 20, CClickLatencyProbe::Route::EventLoop);
    clicks.Start();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        const auto start = std::chrono::steady_clock::now();
        const int step = total / kSlices;
        for (int slice = 0; slice < kSlices; ++slice) {
            push(slice * step, step);
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * (slice + 1) / kSlices));
        }
        done = true;
    });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((!done || !settled()) && std::chrono::steady_clock::now() < limit)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    clicks.Stop();
    DispatchMs(100);  // the clicks still queued are measured too
    worker.join();
    figures.longestClickMs = clicks.LongestMs();
    figures.medianClickMs = clicks.MedianMs();
    figures.clicks = clicks.Clicks();
    figures.longestStallMs = stalls.LongestMs();
    return figures;
}

cmssim::SimMessage Alarm(int number) {
    cmssim::SimMessage alarm("SubmitAlarm");
    alarm.Add("alarmId", "burst-" + std::to_string(number));
    alarm.Add("puId", "PU00000000000001");
    alarm.Add("guId", "PU00000000000001-AV-0-01");
    alarm.Add("puName", "Gate encoder");
    alarm.Add("guName", "Gate camera");
    alarm.Add("alarmType", number % 4);
    alarm.Add("actionType", 0);
    alarm.Add("alarmTime", "2026-12-15 01:00:00");
    return alarm;
}

std::atomic<int> g_alarmsHeard{0};
int CountAlarm(IZevoCommand*, int, IZXmlDocument*, void*) { return ++g_alarmsHeard; }

// The user's folders of this run (settings, media), not the user's own.
bool UsePrivateUserFolders(std::string& folder) {
    char path[] = "/tmp/client-alarm-bench-XXXXXX";
    if (!mkdtemp(path)) return false;
    folder = path;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        setenv(name, (folder + "/" + name).c_str(), 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::string userFolder;
    if (!UsePrivateUserFolders(userFolder)) {
        std::fprintf(stderr, "FAILED: no private user folder\n");
        return 1;
    }
    QApplication app(argc, argv);
    int result = 0;
    {
        cmssim::CmsSimulator sim;
        if (!sim.Start()) {
            std::fprintf(stderr, "FAILED: simulator: %s\n", sim.LastError().c_str());
            return 1;
        }
        IZevoCommand* channel = ConnectBenchChannel(sim, 2000);
        if (!channel) return 1;
        IZLanguage* language = ZevoCreateLanguage();
        language->Load((InstallFolder() + "tav/language/culanguage_en.xml").c_str(), TRUE);

        QWidget parent;
        parent.resize(1280, 800);
        CTableHost host(InstallFolder());
        host.SetSessionFacts("0;1;2;3;5;6;7;8;", 0x38, 0);
        int loaded = 0;
        for (int id : {kTableLiveVideo, kTableAlarmTicker, kTableEMap, kTableCustomer}) {
            if (!host.ShouldLoad(id)) continue;
            const bool loadedNow = host.LoadTable(id, L"", WindowHandle(&parent));
            if (!loadedNow && id == kTableCustomer) continue;  // a customer's table, when one is installed
            if (!loadedNow) {
                std::fprintf(stderr, "FAILED: table %d: %s\n", id, host.LastLoadError().c_str());
                return 1;
            }
            ++loaded;
        }
        parent.show();
        CServerEventForwarder forwarder(
            host, language, {[](std::function<void()> call) { PostToUiThread(std::move(call)); }, [] {}, [] {}});
        forwarder.Subscribe(channel);
        channel->Subscribe("SubmitAlarm", &CountAlarm, nullptr);  // every subscriber hears it
        DispatchMs(500);

        QWidget clickTarget;  // clicks only measure the wait: they act on nothing
        clickTarget.resize(10, 10);
        std::printf("%d tables that take alarms loaded from %s\n", loaded, InstallFolder().c_str());
        std::printf("%-34s %18s %18s %8s %18s\n", "row", "longest click ms", "median click ms", "clicks",
                    "longest stall ms");
        double worstReference = 0, worstAlarms = 0;
        bool measured = true;
        for (int round = 1; round <= rounds && measured; ++round) {
            for (int pace : kPaces) {
                std::vector<cmssim::SimMessage> unheard, alarms;
                for (int i = 0; i < pace; ++i) {
                    cmssim::SimMessage message = Alarm(i);
                    alarms.push_back(message);
                    message.SetType("UnheardNotice");
                    unheard.push_back(message);
                }
                const int step = pace / kSlices;
                auto slice = [](const std::vector<cmssim::SimMessage>& all, int first, int count) {
                    return std::vector<cmssim::SimMessage>(all.begin() + first, all.begin() + first + count);
                };
                const Figures posted = Run(
                    pace,
                    [](int, int count) {
                        for (int i = 0; i < count; ++i) PostToUiThread([] {});
                    },
                    [] { return true; }, clickTarget);
                const Figures nobody = Run(
                    pace, [&](int first, int count) { sim.PushBurst(slice(unheard, first, count)); },
                    [] { return true; }, clickTarget);
                const int expected = g_alarmsHeard + step * kSlices;
                const Figures heard = Run(
                    pace, [&](int first, int count) { sim.PushBurst(slice(alarms, first, count)); },
                    [&] { return g_alarmsHeard >= expected && forwarder.QueuedCount() == 0; }, clickTarget);
                DispatchMs(300);  // what the tables posted runs out before the next row
                const std::string label = std::to_string(pace) + "/s ";
                const struct {
                    const char* name;
                    const Figures& figures;
                } rows[] = {{"empty posted calls", posted}, {"unheard notices", nobody}, {"alarms, host and tables", heard}};
                for (const auto& row : rows) {
                    std::printf("%-34s %18.1f %18.1f %8zu %18.1f\n", (label + row.name).c_str(),
                                row.figures.longestClickMs, row.figures.medianClickMs, row.figures.clicks,
                                row.figures.longestStallMs);
                    if (row.figures.clicks == 0) measured = false;
                }
                if (g_alarmsHeard < expected) {
                    std::fprintf(stderr, "FAILED: %d of %d alarms arrived\n", g_alarmsHeard.load(), expected);
                    measured = false;
                }
                if (pace == kPaces[1]) {
                    worstReference = std::max(worstReference, nobody.longestClickMs);
                    worstAlarms = std::max(worstAlarms, heard.longestClickMs);
                }
            }
        }
        if (!measured) {
            std::fprintf(stderr, "FAILED: a row measured no click or lost alarms\n");
            result = 1;
        } else {
            std::printf(
                "10,000/s over %d rounds: a click waited longest %.1f ms behind the alarms (%.2fx) beside %.1f ms "
                "behind as many unheard notices\n",
                rounds, worstAlarms, worstAlarms / std::max(worstReference, 0.001), worstReference);
            std::printf("aim: within 2x of the unheard notices\n");
        }
        forwarder.Unsubscribe();
        host.CloseAll();
        DispatchMs(100);
        channel->Release();
        language->Release();
        sim.Stop();
    }
    (void)!std::system(("rm -rf '" + userFolder + "'").c_str());
    return result;
}
