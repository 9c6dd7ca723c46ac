// The e-map under load, beside reference runs in the same process:
//  - 3,000 alarm-link notices pushed by the simulated CMS in one burst while
//    a map is open: each becomes a linkage record on the command worker and
//    a blinking element on the user-interface thread. Figures: the longest
//    stall of the user-interface thread (gaps of a 1 ms timer) and the
//    longest gap between the channel's heartbeats (every second), beside the
//    same burst of a notice nobody subscribes;
//  - repainting a map with 500 elements (ms per frame), beside the same map
//    without elements.
//
//   EMapBenchmark [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "FtpTestServer.h"
#include "command/IZevoCommand.h"
#include "platform/Clock.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/emap/models/CEMapConfig.h"
#include "plugins/emap/view/CEMapLayer.h"
#include "plugins/emap/view/IEMapLayerOwner.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimEMapStore.h"

namespace {

constexpr int kNotices = 3000;
constexpr int kElements = 500;

class Owner : public IEMapLayerOwner {
public:
    std::string LoginDomainId() const override { return "1000"; }
    std::string CmsHost() const override { return "127.0.0.1"; }
    void ClearAlarm(const std::string&) override {}
    void GotoMap(int, const std::string&) override {}
    void OpenVideo(const MapVideoRequest&) override {}
};

// The model as the map manager will be: records copied on the command
// worker, handed to the layer on the user-interface thread.
class LinkingConfig : public CEMapConfig {
public:
    explicit LinkingConfig(CEMapLayer& layer) : m_layer(layer) {}
    ~LinkingConfig() override { StopAlarmLinks(); }
    std::atomic<int> delivered{0};

protected:
    void OnAlarmLink(const AlarmLinkRecord& record) override {
        const std::string guId(record.guId);
        const std::string domainId(record.domainId);
        const uint32_t tick = record.tick;
        PostToUiThread([this, guId, domainId, tick] {
            m_layer.BlinkElement(guId, domainId, tick, 30, false, false, -1);
            ++delivered;
        });
    }

private:
    CEMapLayer& m_layer;
};

struct Figures {
    double longestStallMs = 0;
    double longestHeartbeatGapMs = 0;
    double seconds = 0;
};

std::atomic<int64_t> g_lastBeatNs{0};
std::atomic<int64_t> g_longestBeatGapNs{0};

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int OnHeartbeat(IZevoCommand*, void*) {
    const int64_t now = NowNs();
    const int64_t last = g_lastBeatNs.exchange(now);
    if (last) g_longestBeatGapNs = std::max<int64_t>(g_longestBeatGapNs, now - last);
    return 0;
}

Figures Burst(cmssim::CmsSimulator& sim, const std::vector<cmssim::SimMessage>& burst,
              const std::function<bool()>& finished) {
    Figures figures;
    g_lastBeatNs = 0;
    g_longestBeatGapNs = 0;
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
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < settle) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto start = std::chrono::steady_clock::now();
    sim.PushBurst(burst);
    const auto limit = start + std::chrono::seconds(60);
    while (!finished() && std::chrono::steady_clock::now() < limit)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Two more heartbeats after the burst show the worker kept its pace.
    const auto after = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < after) QApplication::processEvents(QEventLoop::AllEvents, 5);
    figures.longestHeartbeatGapMs = g_longestBeatGapNs / 1e6;
    return figures;
}

double PaintMs(CEMapLayer& layer, int frames) {
    QImage target(layer.size(), QImage::Format_ARGB32_Premultiplied);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        layer.BlinkTick();
        layer.render(&target);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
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
    std::string error;
    MapFtpAccount account;
    if (!server.Start({folder, 0, account.user, account.password}, error)) {
        std::fprintf(stderr, "map server: %s\n", error.c_str());
        return 1;
    }
    account.port = server.Port();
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

    IZevoCommand* channel = ZevoCreateCommand();
    if (!channel || channel->Connect("127.0.0.1", sim.Port(), 2000) != 0) {
        std::fprintf(stderr, "cannot connect to the simulator\n");
        return 1;
    }
    channel->SetHeartbeatInterval(1);
    channel->SetHeartbeatCallback(&OnHeartbeat, nullptr);
    {
        LinkingConfig config(layer);
        config.Init(channel, "s", "1000", "Home", "1", "Root");

        std::vector<cmssim::SimMessage> links, plain;
        for (int i = 0; i < kNotices; ++i) {
            cmssim::SimAlarmLink link;
            char id[32];
            std::snprintf(id, sizeof id, "PU%014d-AV-0-01", i % kElements);
            link.guId = id;
            link.guName = "Camera";
            link.defenceId = "1";
            link.defenceName = "Root";
            link.mapId = 1;
            link.mapName = "Ground";
            link.domainId = "1000";
            for (int k = 1; k <= 4; ++k) {
                std::snprintf(id, sizeof id, "PU%014d-AV-0-01", (i + k) % kElements);
                link.linked.push_back({id, "Linked", 1, "Ground", 1});
            }
            cmssim::SimMessage message = cmssim::SimEMapStore::AlarmLinkMessage(link);
            links.push_back(message);
            message.SetType("UnheardNotice");
            plain.push_back(message);
        }

        std::printf(
            "%d notices in one burst, %d elements on the map (longest stall of the UI thread, "
            "longest gap between heartbeats every 1000 ms)\n",
            kNotices, kElements);
        for (int round = 0; round < rounds; ++round) {
            const Figures reference = Burst(sim, plain, [] { return true; });
            const int before = config.delivered;
            const Figures linked = Burst(sim, links, [&] { return config.delivered - before >= kNotices; });
            std::printf(
                "round %d: alarm links %.1f ms stall, %.0f ms heartbeat gap, all blinking after %.2f s"
                " (%d of %d) | unheard notices %.1f ms stall, %.0f ms heartbeat gap\n",
                round + 1, linked.longestStallMs, linked.longestHeartbeatGapMs, linked.seconds,
                config.delivered - before, kNotices, reference.longestStallMs, reference.longestHeartbeatGapMs);
        }
    }

    for (int round = 0; round < rounds; ++round) {
        const double withElements = PaintMs(layer, 50);
        std::printf("round %d: repaint with %d elements %.2f ms per frame", round + 1, kElements, withElements);
        CEMapLayer bare(owner, account, SystemClock());
        bare.resize(layer.size());
        bare.LoadMap("/ground.jpg", "");
        WaitForMap(bare);
        bare.FitPicture();
        std::printf(" | without elements %.2f ms per frame\n", PaintMs(bare, 50));
    }
    channel->Release();
    sim.Stop();
    server.Stop();
    (void)!std::system((std::string("rm -rf '") + folder + "'").c_str());
    return 0;
}
