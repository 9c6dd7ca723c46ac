// One area with 10,000 devices on the simulated CMS: the time until the
// device list shows them all and the memory that adds, beside the same pages
// read without a window; then a storm of 1,000 online notices within one
// second from a worker, as the host hands them over: how many summaries it
// caused (one per 500 ms tick at most) and the longest stall of the
// user-interface thread (gaps of a 1 ms timer), beside 1,000 empty posted
// calls. Clicks handed to the event loop every 20 ms while the device list
// loads show how long a user's input waits (aim: 100 ms), beside the same
// clicks on the idle tab; and likewise while a level of the region tree loads
// from a CMS that over-announces (INT_MAX sub-areas, new ids on every page,
// each answer `answerDelayMs` late), until the level stops at its cap.
// It fails when a figure could not be measured.
//
//   DevStatusBenchmark [answerDelayMs]
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "command/IZevoCommand.h"
#include "language/IZLanguage.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/api/ClientRecords.h"
#include "plugins/devstatus/CDevStatusTable.h"
#include "plugins/devstatus/tests/NumberedCameras.h"
#include "plugins/devstatus/view/CDevStatusWnd.h"
#include "tests/support/ClickLatencyProbe.h"
#include "tests/support/DispatchUntil.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/UiStallProbe.h"
#include "tests/support/cms/BenchChannel.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDevStatusStore.h"
#include "tests/support/cms/SimEndlessList.h"
#include "tests/support/cms/SimTreeHandlers.h"

namespace {

constexpr int kDevices = 10000;
constexpr int kNotices = 1000;

long ResidentKiB() { return static_cast<long>(ResidentBytes() / 1024); }

std::shared_ptr<cmssim::SimOrganisation> BigArea() {
    auto organisation = std::make_shared<cmssim::SimOrganisation>();
    organisation->SetOwnDomain("1000", "Benchmark domain", "1", "Root area");
    organisation->AddArea({"10", "Big area", "1000", "1"});
    organisation->AddArea({"20", "Endless area", "1000", "1"});
    AddNumberedCameras(*organisation, kDevices, 7);
    return organisation;
}

struct Storm {
    double longestStallMs = 0;
    double longestCallMs = 0;
};

// Runs `deliver` kNotices times on a worker, one a millisecond, while the
// user-interface thread runs a 1 ms timer; goes on 600 ms after the last.
Storm RunStorm(const std::function<void(int)>& deliver) {
    Storm figures;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kNotices; ++i) {
            const auto before = std::chrono::steady_clock::now();
            deliver(i);
            figures.longestCallMs =
                std::max(figures.longestCallMs,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * (i + 1)));
        }
        done = true;
    });
    CUiStallProbe stalls;
    while (!done) DispatchTurn();
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 600) DispatchTurn();
    worker.join();
    figures.longestStallMs = stalls.LongestMs();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const int answerDelayMs = argc > 1 ? std::max(0, std::atoi(argv[1])) : 5;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    IZLanguage* texts = ZevoCreateLanguage();
    texts->Load((std::string(ZEVO_BIN_DIR) + "/tav/language/culanguage_en.xml").c_str(), TRUE);

    auto organisation = BigArea();
    cmssim::CmsSimulator sim;
    cmssim::InstallTreeHandlers(sim, organisation);
    cmssim::SimDevStatusStore store(sim, organisation);
    if (!sim.Start()) {
        std::fprintf(stderr, "the simulator did not start: %s\n", sim.LastError().c_str());
        return 1;
    }
    IZevoCommand* channel = ConnectBenchChannel(sim, 2000);
    if (!channel) return 1;
    // The sub-areas of the endless area never run dry; the rest is the organisation's.
    sim.SetHandler("GetAllArea", [organisation, answerDelayMs](cmssim::CmsSimulator&, const cmssim::SimRequest& r) {
        if (r.message.Field("areaId") != "20") return cmssim::AnswerAreaList(*organisation, r, "", 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(answerDelayMs));
        return cmssim::EndlessPage(r, {"count", "areaList", "area"}, [](cmssim::SimElement& row, long long id) {
            row.Add("id", id);
            row.Add("name", "Area " + std::to_string(id));
        });
    });

    // Reference: the same pages read without a window.
    double pagesMs = 0;
    {
        CDevStatusConfig config;
        config.Init(channel, "bench", "1000", "Benchmark domain", "admin");
        RegionNode area;
        area.areaId = 10;
        area.domainId = "1000";
        std::vector<DeviceRecord> devices;
        int online = 0;
        QElapsedTimer clock;
        clock.start();
        config.LoadAreaDevices(devices, online, area);
        pagesMs = clock.nsecsElapsed() / 1e6;
        if (devices.size() != static_cast<size_t>(kDevices)) std::fprintf(stderr, "read %zu devices\n", devices.size());
    }

    auto* table = new CDevStatusTable();
    IZClientTable* tab = table;
    const RECT rect{0, 0, 1200, 700};
    tab->Create(nullptr, &rect, 0);
    table->show();
    tab->Init(channel, "bench", "1000", "Benchmark domain", "1", "Root area", "0;8;");
    CDevStatusWnd* wnd = table->View()->Wnd();
    while (wnd->RegionTree()->topLevelItemCount() == 0 || wnd->TreeLoading()) DispatchTurn();
    QTreeWidgetItem* root = wnd->RegionTree()->topLevelItem(0);
    QTreeWidgetItem* rootArea = root->child(0);
    wnd->ClickItem(rootArea, false);
    while (wnd->TreeLoading() || wnd->DevicesLoading()) DispatchTurn();
    QTreeWidgetItem* big = rootArea->child(0);
    QTreeWidgetItem* endless = rootArea->child(1);

    const long before = ResidentKiB();
    CClickLatencyProbe clicks(*wnd->RegionTree());
    clicks.Start();
    QElapsedTimer clock;
    clock.start();
    wnd->ClickItem(big, false);
    while (wnd->DeviceList()->count() < kDevices) DispatchTurn();
    DispatchTurn();  // laid out and painted
    const double listMs = clock.nsecsElapsed() / 1e6;
    const int devicesShown = wnd->DeviceList()->count();
    const long added = ResidentKiB() - before;
    clicks.Stop();
    DispatchTurn();
    const size_t loadClicks = clicks.Clicks();
    const double loadLongest = clicks.LongestMs();
    const double loadMedian = clicks.MedianMs();
    clicks.Reset();
    clicks.Start();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 1000) DispatchTurn();
    clicks.Stop();
    DispatchTurn();
    const size_t idleClicks = clicks.Clicks();
    const double idleLongest = clicks.LongestMs();
    const double idleMedian = clicks.MedianMs();

    const int summariesBefore = table->View()->SummaryUpdates();
    const Storm notices = RunStorm([tab](int i) {
        PuOnlineState record;
        std::memset(&record, 0, sizeof record);
        std::snprintf(record.puid, sizeof record.puid, "PU-IPC-%d", i % kDevices + 1);
        std::strcpy(record.domainId, "1000");
        record.puState = i % 2;
        tab->Notify(TableNotifyOnlineState, &record, sizeof record, -1);
    });
    const int summaries = table->View()->SummaryUpdates() - summariesBefore;
    const Storm reference = RunStorm([](int) { PostToUiThread([] {}); });

    // The region tree: a level from a CMS that over-announces.
    clicks.Reset();
    clicks.Start();
    QElapsedTimer treeClock;
    treeClock.start();
    const size_t areaPagesBefore = sim.RequestsOfType("GetAllArea").size();
    wnd->ClickItem(endless, false);
    const double treeClickMs = treeClock.nsecsElapsed() / 1e6;
    while ((wnd->TreeLoading() || wnd->DevicesLoading()) && treeClock.elapsed() < 120000) DispatchTurn();
    const double treeMs = treeClock.nsecsElapsed() / 1e6;
    clicks.Stop();
    DispatchTurn();
    const int treeItems = endless->childCount();
    const std::string treeNote =
        treeItems > 0 ? endless->child(treeItems - 1)->text(0).toStdString() : std::string("(no items)");
    const size_t treePages = sim.RequestsOfType("GetAllArea").size() - areaPagesBefore;
    const size_t treeClicks = clicks.Clicks();
    const double treeLongest = clicks.LongestMs();
    const double treeMedian = clicks.MedianMs();


    std::printf("devices shown: %d in %.1f ms (the same pages without a window: %.1f ms), memory added %ld KiB\n",
                devicesShown, listMs, pagesMs, added);
    std::printf("a click while the list loaded waited: longest %.1f ms, median %.1f ms over %zu clicks (aim: 100 ms)\n",
                loadLongest, loadMedian, loadClicks);
    std::printf("a click on the idle tab waited:       longest %.1f ms, median %.1f ms over %zu clicks\n", idleLongest,
                idleMedian, idleClicks);
    std::printf(
        "a region-tree level from a CMS announcing INT_MAX (%d ms an answer): %d items, %zu pages, "
        "%.1f ms; the click itself %.1f ms; \"%s\"\n",
        answerDelayMs, treeItems, treePages, treeMs, treeClickMs, treeNote.c_str());
    std::printf(
        "a click while the tree level loaded waited: longest %.1f ms, median %.1f ms over %zu clicks "
        "(aim: 100 ms; idle: longest %.1f ms, median %.1f ms)\n",
        treeLongest, treeMedian, treeClicks, idleLongest, idleMedian);
    std::printf("%d online notices in 1 s: %d summaries, longest stall %.1f ms, longest hand-over %.3f ms\n", kNotices,
                summaries, notices.longestStallMs, notices.longestCallMs);
    std::printf("%d empty posted calls in 1 s: longest stall %.1f ms, longest hand-over %.3f ms\n", kNotices,
                reference.longestStallMs, reference.longestCallMs);
    tab->Close();
    channel->Release();
    texts->Release();
    // Figures that could not be measured fail the run rather than read as good.
    if (loadClicks == 0 || idleClicks == 0 || treeClicks == 0 || treePages == 0 || treeItems <= 1) {
        std::fprintf(stderr, "could not measure: %zu, %zu and %zu clicks, %zu tree pages, %d tree items\n", loadClicks,
                     idleClicks, treeClicks, treePages, treeItems);
        return 1;
    }
    return 0;
}
