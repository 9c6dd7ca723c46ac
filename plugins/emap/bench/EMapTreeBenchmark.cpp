// The e-map's tree against a CMS that over-announces: INT_MAX child domains
// at login (and in every child domain) and INT_MAX maps in every area, new
// ids on every page, each answer `answerDelayMs` late. Clicks handed to the
// event loop every 20 ms while the login's level and the root area's level
// load, and while the live-video hand-over walks down to a map of a child
// domain the tree has not read yet (that domain's level, then its area's),
// show how long a user's input waits (aim: 100 ms), beside the same clicks on
// the idle tab, with the items each level holds, its pages and what it says
// at its end. It fails when a figure could not be measured.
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
#include <vector>

#include "command/IZevoCommand.h"
#include "controls/CZTreeCtrl.h"
#include "language/IZLanguage.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/api/ClientRecords.h"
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

// Clicks while `start` begins a level's load (or the hand-over's walk), until
// the tab loads no more; the pages of `types` it asked for.
LevelFigures MeasureLevel(CEMapManager& manager, cmssim::CmsSimulator& sim, std::vector<const char*> types,
                          const std::function<QTreeWidgetItem*()>& start) {
    LevelFigures figures;
    CClickLatencyProbe clicks(*manager.Tree());
    auto pages = [&] {
        size_t count = 0;
        for (const char* type : types) count += sim.RequestsOfType(type).size();
        return count;
    };
    const size_t before = pages();
    clicks.Start();
    QElapsedTimer clock;
    clock.start();
    QTreeWidgetItem* item = start();
    auto loading = [&] { return manager.TreeLoading() || manager.HandOverWalking() || manager.ElementsLoading(); };
    while (loading() && clock.elapsed() < 120000) DispatchTurn();
    figures.ms = clock.nsecsElapsed() / 1e6;
    clicks.Stop();
    DispatchTurn();
    figures.pages = pages() - before;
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
    // Every domain's top area is area 1, with no sub-areas.
    sim.SetHandler("GetDefenceArea", [](cmssim::CmsSimulator&, const cmssim::SimRequest& r) {
        cmssim::SimMessage answer = cmssim::CmsSimulator::MakeAnswer(r);
        const bool top = r.message.FieldInt("areaId", 0) == -1;
        answer.Add("count", top ? 1LL : 0LL);
        cmssim::SimElement& list = answer.Add("areaList");
        if (top) {
            cmssim::SimElement& area = list.Add("area");
            area.Add("id", 1LL);
            area.Add("name", "Root area");
            area.Add("isActive", 1LL);
            area.Add("defenceEnable", 1LL);
            area.Add("policy", 0LL);
        }
        return answer;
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

    const LevelFigures login = MeasureLevel(*manager, sim, {"GetChildDomain"}, [&] {
        tab->Init(channel, "bench", "1000", "Benchmark domain", "1", "Root area", "0;6;");
        return manager->Tree()->topLevelItem(0);
    });
    QTreeWidgetItem* root = manager->Tree()->topLevelItem(0);
    QTreeWidgetItem* area = root && root->childCount() > 0 ? root->child(0) : nullptr;
    const LevelFigures maps = MeasureLevel(*manager, sim, {"GetDefenceMap"}, [&] {
        if (area) manager->ClickItem(area, false);
        return area;
    });
    // A camera of the fifth child domain, on a map of its top area.
    QTreeWidgetItem* domain = root && root->childCount() > 5 ? root->child(5) : nullptr;
    const std::string domainId = domain ? "D" + domain->text(0).toStdString().substr(7) : std::string();
    const int mapId = 100010;
    const LevelFigures handOver = MeasureLevel(*manager, sim, {"GetChildDomain", "GetDefenceMap"}, [&] {
        GuMapLocation location{};
        std::snprintf(location.guId, sizeof location.guId, "GU-1");
        std::snprintf(location.domainId, sizeof location.domainId, "%s", domainId.c_str());
        std::snprintf(location.route, sizeof location.route, "%s", domainId.c_str());
        location.defenceId = 1;
        location.mapId = mapId;
        const std::wstring path = L"1000\\" + std::wstring(domainId.begin(), domainId.end()) + L"\\1\\NVR\\Camera";
        tab->Notify(TableNotifyMapHandOver, nullptr, 0, 0);
        tab->Notify(TableNotifyMapHandOver, const_cast<wchar_t*>(path.c_str()), static_cast<int>(path.size()), 1);
        tab->Notify(TableNotifyMapHandOver, &location, sizeof location, 2);
        tab->Notify(TableNotifyMapHandOver, nullptr, 0, -1);
        return domain;  // its level is the first the walk reads
    });
    const bool mapShown = manager->CurrentNode() >= 0 && manager->Tree()->currentItem() &&
                          manager->Tree()->currentItem()->text(0) == QString("Map %1").arg(mapId);

    CClickLatencyProbe clicks(*manager->Tree());
    clicks.Start();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 1000) DispatchTurn();
    clicks.Stop();
    DispatchTurn();

    Print("the login's level (child domains announced INT_MAX)", login, answerDelayMs);
    Print("the root area's level (maps announced INT_MAX)", maps, answerDelayMs);
    Print("the live-video hand-over's walk to a map of a child domain not read yet (its level, then its area's)",
          handOver, answerDelayMs);
    std::printf("  the hand-over's map %s\n", mapShown ? "was shown" : "was NOT shown");
    std::printf("a click on the idle tab waited: longest %.1f ms, median %.1f ms over %zu clicks\n", clicks.LongestMs(),
                clicks.MedianMs(), clicks.Clicks());
    tab->Close();
    channel->Release();
    texts->Release();
    // Figures that could not be measured fail the run rather than read as good.
    if (login.clicks == 0 || maps.clicks == 0 || handOver.clicks == 0 || clicks.Clicks() == 0 || login.pages == 0 ||
        maps.pages == 0 || handOver.pages == 0 || login.items <= 1 || maps.items <= 1 || !mapShown) {
        std::fprintf(stderr,
                     "could not measure: %zu, %zu, %zu and %zu clicks, %zu, %zu and %zu pages, %d and %d items, the "
                     "hand-over's map %s\n",
                     login.clicks, maps.clicks, handOver.clicks, clicks.Clicks(), login.pages, maps.pages,
                     handOver.pages, login.items, maps.items, mapShown ? "shown" : "not shown");
        return 1;
    }
    return 0;
}
