// Map pictures that take long to decode, beside reference runs in the same
// process:
//  - the close of a layer while its picture decodes (a PNG of 11585 x 11585,
//    under 1 MB, just within what is decoded at all), beside the close of an
//    idle layer and beside the decode alone (what a close that waited for
//    the decode would take);
//  - the peak resident memory of 16 loads of that picture clicked 50 ms
//    apart, beside one load alone;
//  - a picture far past the budget (16384 x 16384): how long its refusal takes.
//
//   MapPictureBenchmark [rounds]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "IdleMapLayerOwner.h"
#include "StartMapServer.h"
#include "platform/Clock.h"
#include "plugins/emap/view/CEMapLayer.h"
#include "plugins/emap/view/MapPictureFetch.h"
#include "tests/support/DispatchUntil.h"
#include "tests/support/ResidentMemory.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool SavePng(const std::string& path, int side) {
    const std::string script = std::string(ZEVO_SOURCE_DIR) + "/plugins/emap/tests/make_huge_png.py";
    return std::system(("python3 '" + script + "' '" + path + "' " + std::to_string(side)).c_str()) == 0;
}

// The highest resident memory seen while `busy` holds, sampled every 5 ms
// with the event loop running.
double PeakMiBWhile(const std::function<bool()>& busy, double seconds) {
    size_t peak = ResidentBytes();
    const auto start = Clock::now();
    while (busy() && MsSince(start) < seconds * 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        peak = std::max(peak, ResidentBytes());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return double(peak) / (1024 * 1024);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QApplication app(argc, argv);

    char folder[] = "/tmp/emap-picture-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string root = folder;
    constexpr int kLargeSide = 11585;  // the largest square decoded at all
    if (!SavePng(root + "/large.png", kLargeSide) || !SavePng(root + "/huge.png", 16384)) {
        std::fprintf(stderr, "cannot write the pictures (python3)\n");
        return 1;
    }
    FtpTestServer server;
    MapFtpAccount account;
    if (!StartMapServer(server, root, account)) return 1;
    IdleMapLayerOwner owner;
    int failures = 0;

    // The decode alone: what a close that waited for it would take at worst.
    double decodeMs = 0;
    {
        QImage picture;
        const auto start = Clock::now();
        const MapFetchResult fetched = FetchMapPicture(account, "127.0.0.1", "/large.png", picture);
        decodeMs = MsSince(start);
        if (!fetched.ok) {
            std::fprintf(stderr, "the large picture did not load: %s\n", fetched.error.c_str());
            return 1;
        }
        std::printf("fetch and decode of %dx%d alone: %.0f ms (decoded at %dx%d)\n", kLargeSide, kLargeSide, decodeMs,
                    picture.width(), picture.height());
    }

    double worstCloseMs = 0;
    for (int round = 0; round < rounds; ++round) {
        double idleMs = 0;
        {
            auto idle = std::make_unique<CEMapLayer>(owner, account, SystemClock());
            const auto start = Clock::now();
            idle.reset();
            idleMs = MsSince(start);
        }
        auto layer = std::make_unique<CEMapLayer>(owner, account, SystemClock());
        layer->resize(800, 600);
        layer->show();
        layer->LoadMap("/large.png", "");
        // The transfer of under 1 MB is over long before the decode: the close comes during the decode.
        DispatchUntil([] { return false; }, std::min(0.3, decodeMs / 4000));
        const bool loading = layer->MapLoading();
        const auto start = Clock::now();
        layer.reset();
        const double closeMs = MsSince(start);
        worstCloseMs = std::max(worstCloseMs, closeMs);
        std::printf(
            "round %d: close during the decode %.1f ms (still loading: %s) | close of an idle layer %.1f ms | "
            "the decode alone %.0f ms\n",
            round + 1, closeMs, loading ? "yes" : "no", idleMs, decodeMs);
        if (!loading) ++failures;
        // The decode left behind ends on its own before the next round.
        std::this_thread::sleep_for(std::chrono::milliseconds(int(decodeMs) + 200));
    }
    std::printf("aim: a close within 100 ms whatever the decode (worst %.1f ms)\n", worstCloseMs);

    // Peak memory: 16 loads clicked 50 ms apart beside one load alone.
    const double before = double(ResidentBytes()) / (1024 * 1024);
    double oneMiB = 0;
    {
        CEMapLayer layer(owner, account, SystemClock());
        layer.LoadMap("/large.png", "");
        oneMiB = PeakMiBWhile([&] { return layer.MapLoading(); }, 60);
        if (layer.MapLoading() || !layer.LastFetchError().empty()) ++failures;
    }
    double sixteenMiB = 0;
    {
        CEMapLayer layer(owner, account, SystemClock());
        for (int click = 0; click < 16; ++click) {
            layer.LoadMap("/large.png", "");
            DispatchUntil([] { return false; }, 0.05);
        }
        sixteenMiB = PeakMiBWhile([&] { return layer.MapLoading(); }, 120);
        if (layer.MapLoading() || !layer.LastFetchError().empty()) ++failures;
        std::printf(
            "16 loads clicked 50 ms apart: peak %.0f MiB, %d loads started (each ended at the next click, none side by "
            "side) | one load alone: peak %.0f MiB "
            "| before both: %.0f MiB\n",
            sixteenMiB, layer.PictureLoadsStarted(), oneMiB, before);
    }
    std::printf("aim: 16 loads within 1.5x the peak of one (%.2fx)\n",
                (sixteenMiB - before) / std::max(1.0, oneMiB - before));

    // A picture far past the budget is refused before its decode.
    {
        QImage picture;
        const auto start = Clock::now();
        const MapFetchResult fetched = FetchMapPicture(account, "127.0.0.1", "/huge.png", picture);
        std::printf("16384x16384 refused in %.0f ms: %s\n", MsSince(start), fetched.ok ? "no" : fetched.error.c_str());
        if (fetched.ok) ++failures;
    }
    server.Stop();
    (void)!std::system(("rm -rf '" + root + "'").c_str());
    if (failures > 0) std::fprintf(stderr, "%d measurements could not be made\n", failures);
    return failures > 0 ? 1 : 0;
}
