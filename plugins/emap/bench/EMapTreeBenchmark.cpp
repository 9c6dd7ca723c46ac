// The e-map's tree against a CMS that over-announces: INT_MAX child domains
// at login and INT_MAX maps in the root area, new ids on every page, each
// answer `answerDelayMs` late. Clicks handed to the event loop every 20 ms
// while the login's level and the root area's level load show how long a
// user's input waits (aim: 100 ms), beside the same clicks on the idle tab,
// with the items each level holds, its pages and what it says at its end.
// It fails when a figure could not be measured.
//
//   EMapTreeBenchmark [answerDelayMs]
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidgetItem>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "command/IZevoCommand.h"
#include "controls/CZTreeCtrl.h"
#include "language/IZLanguage.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/emap/CZEMapTable.h"
#include "plugins/emap/view/CEMapManager.h"
#include "plugins/emap/view/CZEMapView.h"
#include "tests/support/ClickLatencyProbe.h"
#include "tests/support/DispatchUntil.h"
#include "tests/support/cms/BenchChannel.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimEMapStore.h"
#include "tests/support/cms/SimEndlessList.h"

namespace {

struct LevelFigures {
    double ms = 0;
    size_t pages = 0;
    int items = 0;
    std::string last;
    size_t clicks = 0;
    double longestMs = 0;
    double medianMs = 0;
};

// Clicks while `start` begins a level's load, until the tree loads no more.
LevelFigures MeasureLevel(CEMapManager& manager, cmssim::CmsSimulator& sim, const char* type,
                          const std::function<QTreeWidgetItem*()>& start) {
    LevelFigures figures;
    CClickLatencyProbe clicks(*manager.Tree());
    const size_t before = sim.RequestsOfType(type).size();
    clicks.Start();
    QElapsedTimer clock;
    clock.start();
    QTreeWidgetItem* item = start();
    while (manager.TreeLoading() && clock.elapsed() < 120000) DispatchTurn();
    figures.ms = clock.nsecsElapsed() / 1e6;
    clicks.Stop();
    DispatchTurn();
    figures.pages = sim.RequestsOfType(type).size() - before;
    figures.items = item ? item->childCount() : 0;
    figures.last = figures.items > 0 ? item->child(figures.items - 1)->text(0).toStdString() : "(no items)";
    figures.clicks = clicks.Clicks();
    figures.longestMs = clicks.LongestMs();
    figures.medianMs = clicks.MedianMs();
    return figures;
}

void Print(const char* what, const LevelFigures& level, int answerDelayMs) {
    std::printf("%s (%d ms an answer): %d items, %zu pages, %.1f ms; \"%s\"\n", what, answerDelayMs, level.items,
                level.pages, level.ms, level.last.c_str());
    std::printf("  a click while it loaded waited: longest %.1f ms, median %.1f ms over %zu clicks (aim: 100 ms)\n",
                level.longestMs, level.medianMs, level.clicks);
}

}  // namespace

int main(int argc, char** argv) {
    const int answerDelayMs = argc > 1 ? std::max(0, std::atoi(argv[1])) : 5;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    IZLanguage* texts = ZevoCreateLanguage();
    texts->Load((std::string(ZEVO_BIN_DIR) + "/tav/language/culanguage_en.xml").c_str(), TRUE);

    auto organisation = std::make_shared<cmssim::SimOrganisation>();
    organisation->SetOwnDomain("1000", "Benchmark domain", "1", "Root area");
    cmssim::CmsSimulator sim;
    cmssim::SimEMapStore store(sim, organisation);
    auto late = [answerDelayMs] { std::this_thread::sleep_for(std::chrono::milliseconds(answerDelayMs)); };
    sim.SetHandler("GetChildDomain", [late](cmssim::CmsSimulator&, const cmssim::SimRequest& r) {
        late();
        return cmssim::EndlessChildDomains(r, 1);
    });
    sim.SetHandler("GetDefenceMap", [late](cmssim::CmsSimulator&, const cmssim::SimRequest& r) {
        late();
        return cmssim::EndlessPage(r, {"count", "maps", "map"}, [](cmssim::SimElement& row, long long id) {
            row.Add("id", id);
            row.Add("name", "Map " + std::to_string(id));
            row.Add("location", "/maps/none.png");
        });
    });
    if (!sim.Start()) {
        std::fprintf(stderr, "the simulator did not start: %s\n", sim.LastError().c_str());
        return 1;
    }
    IZevoCommand* channel = ConnectBenchChannel(sim, 2000);
    if (!channel) return 1;

    auto* table = new CZEMapTable();
    IZClientTable* tab = table;
    const RECT rect{0, 0, 1200, 700};
    tab->Create(nullptr, &rect, 0);
    table->show();
    CEMapManager* manager = table->View()->Manager();
    // Shown and painted before anything is measured.
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 300) DispatchTurn();

    const LevelFigures login = MeasureLevel(*manager, sim, "GetChildDomain", [&] {
        tab->Init(channel, "bench", "1000", "Benchmark domain", "1", "Root area", "0;6;");
        return manager->Tree()->topLevelItem(0);
    });
    QTreeWidgetItem* root = manager->Tree()->topLevelItem(0);
    QTreeWidgetItem* area = root && root->childCount() > 0 ? root->child(0) : nullptr;
    const LevelFigures maps = MeasureLevel(*manager, sim, "GetDefenceMap", [&] {
        if (area) manager->ClickItem(area, false);
        return area;
    });

    CClickLatencyProbe clicks(*manager->Tree());
    clicks.Start();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 1000) DispatchTurn();
    clicks.Stop();
    DispatchTurn();

    Print("the login's level (child domains announced INT_MAX)", login, answerDelayMs);
    Print("the root area's level (maps announced INT_MAX)", maps, answerDelayMs);
    std::printf("a click on the idle tab waited: longest %.1f ms, median %.1f ms over %zu clicks\n", clicks.LongestMs(),
                clicks.MedianMs(), clicks.Clicks());
    tab->Close();
    channel->Release();
    texts->Release();
    // Figures that could not be measured fail the run rather than read as good.
    if (login.clicks == 0 || maps.clicks == 0 || clicks.Clicks() == 0 || login.pages == 0 || maps.pages == 0 ||
        login.items <= 1 || maps.items <= 1) {
        std::fprintf(stderr, "could not measure: %zu, %zu and %zu clicks, %zu and %zu pages, %d and %d items\n",
                     login.clicks, maps.clicks, clicks.Clicks(), login.pages, maps.pages, login.items, maps.items);
        return 1;
    }
    return 0;
}
