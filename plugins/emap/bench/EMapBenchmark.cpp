// The e-map under load, beside reference runs in the same process:
//  - 3,000 alarm-link notices pushed by the simulated CMS in one burst while
//    a map is open: each becomes a linkage record on the command worker, and
//    the window drains them as the map manager does (the linkage queue, the
//    linkage list's rows, the layer's blinking), with the list keeping the
//    default 100 rows and the most its settings page allows, 3,000. A burst
//    that does not drain within 60 s fails the run. Figures: the longest stall
//    of the user-interface thread (gaps of a 1 ms timer) and the longest gap
//    between the channel's heartbeats (every second), for notices of the
//    shown map and of a map not shown, beside the same burst of a notice
//    nobody subscribes;
//    The same bursts measure how long a click (a real input event through
//    the event loop) waits for the user-interface thread;
//  - clicks while a map picture comes from a server that drips it a byte
//    every 20 ms, beside clicks on the idle map;
//  - repainting a map with 500 elements blinking (ms per frame), beside the
//    same map without elements.
//
//   EMapBenchmark [rounds]
#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "IdleMapLayerOwner.h"
#include "StartMapServer.h"
#include "command/IZevoCommand.h"
#include "platform/Clock.h"
#include "platform/ui/UiWorker.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/emap/models/CEMapConfig.h"
#include "plugins/emap/models/CLinkageQueue.h"
#include "plugins/emap/view/CEMapLayer.h"
#include "plugins/emap/view/CMapLinkageDlg.h"
#include "plugins/emap/view/ILinkageListOwner.h"
#include "tests/support/ClickLatencyProbe.h"
#include "tests/support/UiStallProbe.h"
#include "tests/support/cms/BenchChannel.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimEMapStore.h"

namespace {

constexpr int kNotices = 3000;
constexpr int kElements = 500;
// The linkage list's rows: the default keep count and the most its settings allow.
constexpr int kKeepCounts[] = {EMapSettings().maxCount, kMaxKeptLinks};

class Owner : public IdleMapLayerOwner, public ILinkageListOwner {
public:
    void GoToLinkage(int, int, int, const std::string&) override {}
    void RemoveLinkage(int, int, const std::string&) override {}
    std::optional<std::string> LinkageTip(int, int) const override { return std::nullopt; }
};

// The model wired as the map manager wires it: records copied into the
// linkage queue on the command worker, drained on the user-interface thread
// into the linkage list and the layer.
class LinkingConfig : public CEMapConfig, private ILinkageSink {
public:
    LinkingConfig(CEMapLayer& layer, CMapLinkageDlg& list) : m_layer(layer), m_list(list) {
        m_list.SetCurrentArea(L"Root", "1000", "Home", 1);
    }
    ~LinkingConfig() override {
        StopAlarmLinks();
        m_worker.Shutdown();
    }
    std::atomic<int> received{0};
    double longestDrainMs = 0;  // user-interface thread
    void SetKeepCount(int count) {
        EMapSettings settings = m_queue.Settings();
        settings.maxCount = count;
        m_queue.SetSettings(settings);
    }
    // Every notice received was drained.
    bool Settled(int expected) const { return received >= expected && m_queue.Waiting() == 0; }

protected:
    void OnAlarmLink(const AlarmLinkRecord& record) override {
        ++received;
        if (m_queue.Push(record)) m_worker.Post([this] { Drain(); });
    }

private:
    void Drain() {
        LinkageScene scene;
        scene.areaId = m_list.CurrentAreaId();
        scene.areaDomainId = m_list.CurrentDomainId();
        scene.mapId = 1;
        scene.tabShown = true;
        scene.now = SystemClock().TickMs();
        const auto start = std::chrono::steady_clock::now();
        m_queue.Drain(scene, *this);
        longestDrainMs =
            std::max(longestDrainMs,
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    void AddLinkageRow(const AlarmLinkRecord& record) override { m_list.AddLinkageRow(record); }
    void RemoveLinkageRow(int seq) override { m_list.RemoveLinkageRow(seq); }
    void ApplyLinkageRows(const std::vector<int>& removed, const std::vector<AlarmLinkRecord>& added) override {
        m_list.ApplyLinkageRows(removed, added);
    }
    void Blink(const BlinkOrder& order) override {
        m_layer.BlinkElement(order.guId, order.domainId, order.start, order.duration, order.resetOnly, order.openVideo,
                             order.streamKind);
    }
    void BlinkAll(const std::vector<BlinkOrder>& orders) override {
        for (const MapVideoRequest& request : m_layer.BlinkElements(orders)) (void)request;
    }

    CEMapLayer& m_layer;
    CMapLinkageDlg& m_list;
    CLinkageQueue m_queue;
    CUiWorker m_worker;  // last: goes first
};

struct ClickFigures {
    double longestMs = 0;
    double medianMs = 0;
    size_t clicks = 0;
};

struct Figures {
    double longestStallMs = 0;
    double longestHeartbeatGapMs = 0;
    double seconds = 0;
    bool finished = false;
    ClickFigures clicks;
};

// Runs the window's thread for `ms`.
void DispatchMs(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Stops the probe; the clicks still queued are taken and measured.
ClickFigures StopClicks(CClickLatencyProbe& clicks) {
    clicks.Stop();
    DispatchMs(50);
    return {clicks.LongestMs(), clicks.MedianMs(), clicks.Clicks()};
}

std::atomic<int64_t> g_lastBeatNs{0};
std::atomic<int64_t> g_longestBeatGapNs{0};

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<int> g_beats{0};
std::atomic<int> g_linksLost{0};

int OnHeartbeat(IZevoCommand* channel, void*) {
    SendBenchHeartbeat(channel, ++g_beats);
    const int64_t now = NowNs();
    const int64_t last = g_lastBeatNs.exchange(now);
    if (last) g_longestBeatGapNs = std::max<int64_t>(g_longestBeatGapNs, now - last);
    return 0;
}

int OnLinkLost(IZevoCommand*, void*) {
    ++g_linksLost;
    return 0;
}

Figures Burst(cmssim::CmsSimulator& sim, const std::vector<cmssim::SimMessage>& burst,
              const std::function<bool()>& finished, QWidget& clickTarget) {
    Figures figures;
    g_lastBeatNs = 0;
    g_longestBeatGapNs = 0;
    CUiStallProbe stalls;
    DispatchMs(2500);
    CClickLatencyProbe clicks(clickTarget);
    clicks.Start();
    const auto start = std::chrono::steady_clock::now();
    sim.PushBurst(burst);
    const auto limit = start + std::chrono::seconds(60);
    while (!finished() && std::chrono::steady_clock::now() < limit)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    figures.finished = finished();
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.clicks = StopClicks(clicks);
    // Two more heartbeats after the burst show the worker kept its pace.
    DispatchMs(2500);
    figures.longestHeartbeatGapMs = g_longestBeatGapNs / 1e6;
    figures.longestStallMs = stalls.LongestMs();
    return figures;
}

struct PaintFigures {
    double firstMs = 0;  // the first two frames: both looks of the blink drawn
    double frameMs = 0;  // each later frame
};

// Whole frames of the layer as the blink timer turns.
PaintFigures PaintMs(CEMapLayer& layer, int frames) {
    QImage target(layer.size(), QImage::Format_ARGB32_Premultiplied);
    auto paint = [&](int count) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            layer.BlinkTick();
            layer.render(&target);
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    PaintFigures figures;
    figures.firstMs = paint(2) / 2;
    figures.frameMs = paint(frames) / frames;
    return figures;
}

// Clicks on `target` while the window's thread runs for `ms`.
ClickFigures ClicksFor(QWidget& target, int ms) {
    CClickLatencyProbe clicks(target);
    clicks.Start();
    DispatchMs(ms);
    return StopClicks(clicks);
}

// Runs the window's thread until the layer's picture has come back.
void WaitForMap(CEMapLayer& layer) {
    while (layer.MapLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QApplication app(argc, argv);

    auto organisation = std::make_shared<cmssim::SimOrganisation>();
    organisation->SetOwnDomain("1000", "Home", "1", "Root");
    cmssim::CmsSimulator sim;
    cmssim::SimEMapStore store(sim, organisation);
    if (!sim.Start()) {
        std::fprintf(stderr, "simulator: %s\n", sim.LastError().c_str());
        return 1;
    }
    // The map picture from pyftpdlib, as the layer always gets it.
    char folder[] = "/tmp/emap-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    QImage picture(2400, 1600, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(QString(folder) + "/ground.jpg");
    FtpTestServer server;
    MapFtpAccount account;
    if (!StartMapServer(server, folder, account)) return 1;
    Owner owner;
    CEMapLayer layer(owner, account, SystemClock());
    layer.resize(1280, 800);
    layer.show();
    layer.LoadMap("/ground.jpg", "");
    WaitForMap(layer);
    if (!layer.LastFetchError().empty()) {
        std::fprintf(stderr, "%s\n", layer.LastFetchError().c_str());
        return 1;
    }
    layer.FitPicture();  // the whole map and every element in view
    for (int i = 0; i < kElements; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "PU%014d-AV-0-01", i);
        layer.AddVideoElement(id, "Camera " + std::to_string(i), "1000", "", "1000", (i % 25) / 25.0, (i / 25) / 20.0,
                              1);
    }

    // Clicks while a map comes a byte every 20 ms (for far longer than the
    // run: the load is dropped with its layer), beside clicks on the idle map.
    {
        FtpTestServer dripping;
        std::string error;
        if (!dripping.Start({folder, 0, account.user, account.password, false, 0, 0, 4096}, error)) {
            std::fprintf(stderr, "dripping map server: %s\n", error.c_str());
            return 1;
        }
        MapFtpAccount slow = account;
        slow.port = dripping.Port();
        for (int round = 0; round < rounds; ++round) {
            const ClickFigures idle = ClicksFor(layer, 3000);
            CEMapLayer loading(owner, slow, SystemClock());
            loading.resize(layer.size());
            loading.show();
            loading.LoadMap("/ground.jpg", "");
            const ClickFigures during = ClicksFor(loading, 3000);
            std::printf(
                "round %d: a click while a map drips in waited longest %.1f ms, median %.1f ms over %zu clicks (still "
                "loading: %s) | on the idle map longest %.1f ms, median %.1f ms over %zu clicks\n",
                round + 1, during.longestMs, during.medianMs, during.clicks, loading.MapLoading() ? "yes" : "no",
                idle.longestMs, idle.medianMs, idle.clicks);
        }
        std::printf("aim: no click waits more than 100 ms behind a dripping map server\n");
        dripping.Stop();
    }

    IZevoCommand* channel = ConnectBenchChannel(sim, 2000);
    if (!channel) return 1;
    bool failed = false;
    channel->SetHeartbeatInterval(1);
    channel->SetHeartbeatCallback(&OnHeartbeat, nullptr);
    channel->SetLinkLostCallback(&OnLinkLost, nullptr);
    {
        CMapLinkageDlg list(owner, nullptr, nullptr);
        LinkingConfig config(layer, list);
        config.Init({channel, "s", "1000", "Home", "1", "Root", ""});
        QWidget clickTarget;  // clicks only measure the wait: they act on nothing
        clickTarget.resize(100, 100);

        // Notices of the shown map (1), of a map not shown (2), and of a type nobody hears.
        std::vector<cmssim::SimMessage> shown, hidden, plain;
        for (int i = 0; i < kNotices; ++i) {
            for (int map : {1, 2}) {
                cmssim::SimAlarmLink link;
                char id[32];
                std::snprintf(id, sizeof id, "PU%014d-AV-0-01", i % kElements);
                link.guId = id;
                link.guName = "Camera";
                link.defenceId = "1";
                link.defenceName = "Root";
                link.mapId = map;
                link.mapName = map == 1 ? "Ground" : "Yard";
                link.domainId = "1000";
                for (int k = 1; k <= 4; ++k) {
                    std::snprintf(id, sizeof id, "PU%014d-AV-0-01", (i + k) % kElements);
                    link.linked.push_back({id, "Linked", map, link.mapName, 1});
                }
                cmssim::SimMessage message = cmssim::SimEMapStore::AlarmLinkMessage(link);
                (map == 1 ? shown : hidden).push_back(message);
                if (map == 1) {
                    message.SetType("UnheardNotice");
                    plain.push_back(message);
                }
            }
        }

        std::printf(
            "%d notices in one burst, %d elements on the map (longest stall of the UI thread, "
            "longest gap between heartbeats every 1000 ms)\n",
            kNotices, kElements);
        double worstStall = 0;
        double worstClick = 0;
        for (int round = 0; round < rounds && !failed; ++round) {
            // Nobody drains the unheard burst: it is measured for as long as a drain takes.
            std::optional<std::chrono::steady_clock::time_point> referenceEnd;
            const Figures reference = Burst(
                sim, plain,
                [&] {
                    const auto now = std::chrono::steady_clock::now();
                    if (!referenceEnd) referenceEnd = now + std::chrono::milliseconds(1200);
                    return now >= *referenceEnd;
                },
                clickTarget);
            std::printf(
                "round %d: unheard notices %.1f ms stall, %.0f ms heartbeat gap; a click waited longest %.1f ms "
                "(median %.1f ms)\n",
                round + 1, reference.longestStallMs, reference.longestHeartbeatGapMs, reference.clicks.longestMs,
                reference.clicks.medianMs);
            for (int keep : kKeepCounts) {
                config.SetKeepCount(keep);
                int expected = config.received + kNotices;
                config.longestDrainMs = 0;
                const Figures onMap = Burst(
                    sim, shown, [&] { return config.Settled(expected); }, clickTarget);
                const double onMapDrain = config.longestDrainMs;
                expected = config.received + kNotices;
                config.longestDrainMs = 0;
                const Figures offMap = Burst(
                    sim, hidden, [&] { return config.Settled(expected); }, clickTarget);
                std::printf(
                    "round %d, %d rows kept: shown map %.1f ms stall (longest drain %.1f ms), %.0f ms heartbeat gap, "
                    "drained after %.2f s | map not shown %.1f ms stall (longest drain %.1f ms), %.0f ms heartbeat "
                    "gap, drained after %.2f s\n",
                    round + 1, keep, onMap.longestStallMs, onMapDrain, onMap.longestHeartbeatGapMs, onMap.seconds,
                    offMap.longestStallMs, config.longestDrainMs, offMap.longestHeartbeatGapMs, offMap.seconds);
                std::printf(
                    "round %d, %d rows kept: a click waited longest %.1f ms (median %.1f ms) on the shown map's burst, "
                    "%.1f ms (%.1f ms) on the other map's\n",
                    round + 1, keep, onMap.clicks.longestMs, onMap.clicks.medianMs, offMap.clicks.longestMs,
                    offMap.clicks.medianMs);
                if (g_linksLost > 0) {
                    // Notices on their way when the link went are lost: the figures would not be the burst's.
                    std::fprintf(stderr, "FAILED: the link to the simulator was lost %d times during the bursts\n",
                                 g_linksLost.load());
                    failed = true;
                    break;
                }
                if (!onMap.finished || !offMap.finished) {
                    std::fprintf(stderr,
                                 "FAILED: a burst of %d notices did not drain within 60 s (%d of %d received)\n",
                                 kNotices, config.received.load(), expected);
                    failed = true;
                    break;
                }
                if (onMap.clicks.clicks == 0 || offMap.clicks.clicks == 0 || reference.clicks.clicks == 0) {
                    std::fprintf(stderr, "FAILED: no click was measured during a burst\n");
                    failed = true;
                    break;
                }
                worstStall = std::max({worstStall, onMap.longestStallMs, offMap.longestStallMs});
                worstClick = std::max({worstClick, onMap.clicks.longestMs, offMap.clicks.longestMs});
            }
        }
        std::printf("aim: longest stall 100 ms (worst %.1f ms), no click waits more than 100 ms (worst %.1f ms)\n",
                    worstStall, worstClick);
    }
    if (failed) {
        channel->Release();
        sim.Stop();
        server.Stop();
        (void)!std::system((std::string("rm -rf '") + folder + "'").c_str());
        return 1;
    }

    // The notices of the other map ended the blinking they started: every element blinks again.
    for (const auto& element : layer.Elements())
        layer.BlinkElement(element->Id(), "1000", SystemClock().TickMs(), kAlarmUntilCleared, false, false, -1);
    double worstRatio = 0;
    for (int round = 0; round < rounds; ++round) {
        const PaintFigures with = PaintMs(layer, 200);
        CEMapLayer bare(owner, account, SystemClock());
        bare.resize(layer.size());
        bare.LoadMap("/ground.jpg", "");
        WaitForMap(bare);
        bare.FitPicture();
        const PaintFigures without = PaintMs(bare, 200);
        worstRatio = std::max(worstRatio, with.frameMs / without.frameMs);
        std::printf(
            "round %d: repaint with %d elements blinking %.2f ms per frame (first two %.2f ms) | without elements "
            "%.2f ms per frame (first two %.2f ms) | %.2fx\n",
            round + 1, kElements, with.frameMs, with.firstMs, without.frameMs, without.firstMs,
            with.frameMs / without.frameMs);
    }
    std::printf("aim: with %d elements within 2x of the map without elements (worst %.2fx)\n", kElements, worstRatio);
    channel->Release();
    sim.Stop();
    server.Stop();
    (void)!std::system((std::string("rm -rf '") + folder + "'").c_str());
    return 0;
}
