// Opening the TV-wall tab against a CMS of 300 walls, 300 screens and 250
// camera plays, and 60 more screens on the first wall (four pages), that
// answers each request after 200 ms: the time until the
// first wall's screens show, the longest stall of the user-interface thread
// meanwhile (aim: none above 50 ms) and how long a click waits during the
// load (aim: 100 ms) beside the same clicks on the idle tab for as long as the
// load took, and a reference run of the same requests made straight on the
// command channel without windows. It fails only when a figure could not be
// measured (no screens read, the tab never showed them, no click answered).
//
//   tvwall_benchmark [latencyMs]
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "command/IZevoCommand.h"
#include "platform/ui/WindowHandle.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/tvwall/CTVWallTable.h"
#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/tests/NullWallSink.h"
#include "plugins/tvwall/view/CMatrixShow.h"
#include "plugins/tvwall/view/CWallPanel.h"
#include "tests/support/ClickLatencyProbe.h"
#include "tests/support/cms/BenchChannel.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimOrganisation.h"
#include "tests/support/cms/SimTreeHandlers.h"
#include "tests/support/cms/SimWallStore.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

constexpr int kWalls = 300;
constexpr int kFirstWallExtraScreens = 60;

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int latency = argc == 2 ? std::atoi(argv[1]) : 200;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    auto organisation = std::make_shared<cmssim::SimOrganisation>();
    organisation->SetOwnDomain("1000", "Head office", "1", "Root area");
    organisation->Generate("1000", 2, 2, 4, 0);
    cmssim::CmsSimulator sim;
    cmssim::InstallTreeHandlers(sim, organisation);
    cmssim::SimWallStore walls(sim);
    walls.Generate(kWalls, 300, 250);
    for (int s = 0; s < kFirstWallExtraScreens; ++s) {
        cmssim::SimWallScreen screen;
        screen.id = 5000 + s;
        screen.twId = 1;
        screen.name = "Extra " + std::to_string(s + 1);
        screen.x = (s % 8) / 8.0;
        screen.y = (s / 8) / 8.0;
        screen.length = screen.width = 0.125;
        walls.AddScreen(screen);
    }
    walls.SetLatencyMs(latency);
    if (!sim.Start()) {
        std::fprintf(stderr, "simulator: %s\n", sim.LastError().c_str());
        return 1;
    }
    IZevoCommand* command = ConnectBenchChannel(sim, 3000);
    if (!command) return 1;

    // Reference: the walls and the first wall's screens asked straight on the channel.
    NullWallSink sink;
    auto referenceStart = std::chrono::steady_clock::now();
    {
        CWallConfig config(sink);
        config.Attach(command, "session-1", "1000");
        config.InitWallRoot("Walls");
        config.LoadWalls();
        config.LoadScreens(1);
        config.Detach();
    }
    const double reference = Seconds(referenceStart);
    const size_t referenceRequests = sim.Requests().size();

    // The tab: its first load runs 200 ms after Init, inside the event loop.
    sim.ClearRequests();
    QWidget host;
    host.resize(1200, 800);
    host.show();
    // What a user clicks on meanwhile (outside the tab).
    QWidget probeTarget(&host);
    probeTarget.setGeometry(0, 0, 10, 10);
    CClickLatencyProbe clicks(probeTarget);
    QElapsedTimer beat;
    long long longestStall = 0;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { longestStall = std::max(longestStall, beat.restart()); });
    auto start = std::chrono::steady_clock::now();
    auto* table = new CTVWallTable([] { return ZCreatePlayWnd(); });
    const RECT rect{0, 0, 1200, 800};
    table->Create(WindowHandle(&host), &rect, 1);
    table->show();
    table->Init(command, "session-1", "1000", "Head office", "1", "Root area", "1;4;");
    beat.start();
    heartbeat.start();
    clicks.Start();
    CWallPanel& panel = table->View()->Show().Wall();
    const size_t expected = static_cast<size_t>(sink.screens);
    while (panel.Screens().size() < expected && Seconds(start) < 60) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double opened = Seconds(start);
    const size_t shown = panel.Screens().size();
    heartbeat.stop();
    clicks.Stop();
    QApplication::processEvents();
    const long long loadStall = longestStall;
    const size_t loadClicks = clicks.Clicks();
    const double loadLongest = clicks.LongestMs();
    const double loadMedian = clicks.MedianMs();
    // The same clicks and heartbeat on the idle tab, as long as the load took:
    // the longest waits of both come from samples of one size.
    longestStall = 0;
    clicks.Reset();
    beat.restart();
    heartbeat.start();
    clicks.Start();
    const auto idleStart = std::chrono::steady_clock::now();
    while (Seconds(idleStart) < opened) QApplication::processEvents(QEventLoop::AllEvents, 5);
    heartbeat.stop();
    clicks.Stop();
    QApplication::processEvents();
    const double idle = Seconds(idleStart);
    const size_t requests = sim.Requests().size();
    std::printf("TV wall tab, %d walls, 300 screens and %d more on the first wall, 250 plays, %d ms per answer\n",
                kWalls, kFirstWallExtraScreens, latency);
    std::printf("  reference (channel only): %zu requests in %.2f s (%zu screens)\n", referenceRequests, reference,
                expected);
    std::printf(
        "  tab opened:               %zu requests in %.2f s (%zu screens shown, 200 ms first-load delay included)\n",
        requests, opened, shown);
    std::printf("  longest stall of the user-interface thread: %lld ms during the load, %lld ms idle (aim: 50 ms)\n",
                loadStall, longestStall);
    std::printf(
        "  a click during the load waited: longest %.1f ms, median %.1f ms over %zu clicks in %.2f s (aim: 100 ms)\n",
        loadLongest, loadMedian, loadClicks, opened);
    std::printf("  a click on the idle tab waited: longest %.1f ms, median %.1f ms over %zu clicks in %.2f s\n",
                clicks.LongestMs(), clicks.MedianMs(), clicks.Clicks(), idle);
    const size_t idleClicks = clicks.Clicks();
    table->Close();  // deletes the tab and its panels
    QApplication::processEvents();
    command->Release();

    // An aim missed is a figure; a figure that could not be measured fails the run.
    bool measured = true;
    auto fail = [&measured](const char* why) {
        std::fprintf(stderr, "not measured: %s\n", why);
        measured = false;
    };
    if (expected == 0) fail("the reference read no screens of the first wall");
    if (shown != expected) fail("the tab did not show the first wall's screens within 60 s");
    if (loadClicks == 0 || idleClicks == 0) fail("no click was answered during the load or on the idle tab");
    return measured ? 0 : 1;
}
