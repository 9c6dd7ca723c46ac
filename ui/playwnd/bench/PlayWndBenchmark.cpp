// Figures of the stream sessions:
//  1. Pacing error of the paced pump against the frames' time stamps at 25 and
//     30 fps when frames arrive with jitter (0-40 ms late, uniform), simulated
//     on a millisecond timeline with the pump's own pacing rule: mean and 99th
//     percentile of |handed-over interval - time-stamp interval|, and the
//     largest queue seen.
//  2. CPU of 36 sessions: while waiting for a stream that never sends (the
//     workers' own polling), and while playing a 320x240 live stream each
//     from the GStreamer RTSP server into offscreen windows.
//
//   build/bench/PlayWndBenchmark [seconds]
#include <QApplication>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RtspTestServer.h"
#include "device/ZevoDevice.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playctrl/loader/DecoderModules.h"
#include "playwnd/session/CStreamDataEx.h"
#include "playwnd/session/FramePacer.h"
#include "stream/KolStream.h"

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void PacingFigures(int fps, int frames) {
    std::mt19937 random(fps);
    std::uniform_int_distribution<int> jitter(0, 40);
    const double interval = 1000.0 / fps;
    std::vector<uint32_t> arrival(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        arrival[size_t(i)] = uint32_t(std::lround(i * interval)) + 50 + uint32_t(jitter(random));
    for (int i = 1; i < frames; ++i) arrival[size_t(i)] = std::max(arrival[size_t(i)], arrival[size_t(i - 1)]);

    CFramePacer pacer(0);
    std::deque<int> queue;
    std::vector<uint32_t> handed(static_cast<size_t>(frames));
    size_t next = 0, largest = 0;
    uint32_t now = 0;
    int done = 0;
    auto admit = [&] {
        while (next < size_t(frames) && arrival[next] <= now) queue.push_back(int(next++));
        largest = std::max(largest, queue.size());
    };
    while (done < frames) {
        admit();
        if (queue.empty()) {
            now += 5;  // the pump's empty-queue wait
            continue;
        }
        size_t waiting = queue.size();
        int i = queue.front();
        queue.pop_front();
        ZFrameHeader header{};
        header.frameNumber = uint32_t(i);
        uint32_t stamp = uint32_t(std::lround(i * interval));
        header.seconds = stamp / 1000;
        header.microseconds = (stamp % 1000) * 1000;
        uint32_t wait = pacer.WaitBefore(header, waiting, now);
        for (uint32_t step = 0; step < wait; ++step) {
            ++now;
            admit();
        }
        pacer.Handed(header, now);
        handed[size_t(i)] = now;
        ++done;
    }
    std::vector<double> errors;
    for (int i = 1; i < frames; ++i) {
        double stamps = std::lround(i * interval) - std::lround((i - 1) * interval);
        errors.push_back(std::fabs(double(handed[size_t(i)] - handed[size_t(i - 1)]) - stamps));
    }
    std::sort(errors.begin(), errors.end());
    double mean = 0;
    for (double e : errors) mean += e;
    mean /= double(errors.size());
    double p99 = errors[size_t(double(errors.size() - 1) * 0.99)];
    std::printf(
        "pacing %d fps, %d frames, arrival jitter 0-40 ms: error mean %.2f ms, p99 %.0f ms, queue at most %zu\n", fps,
        frames, mean, p99, largest);
}

struct Release {
    void operator()(CStreamDataEx* session) const {
        session->Stop();
        session->Release();
    }
};

double SessionsCpu(const std::string& url, int count, int seconds, bool waitForPlay) {
    std::vector<std::unique_ptr<QWidget>> windows;
    std::vector<std::unique_ptr<CStreamDataEx, Release>> sessions;
    QWidget owner;
    for (int i = 0; i < count; ++i) {
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->resize(160, 120);
        windows.back()->show();
        ZPlayChannelInfo record{};
        std::snprintf(record.url, sizeof record.url, "%s?cell=%d", url.c_str(), i);
        std::strcpy(record.decoder, "ZevoPlayCtrlTav");
        record.transport = ZSTREAM_TRANSPORT_INTERLEAVED;
        record.mute = 1;
        sessions.emplace_back(CStreamDataEx::Create());
        sessions.back()->SetOwner(WindowHandle(&owner), nullptr);
        sessions.back()->Start(nullptr, WindowHandle(windows.back().get()), record, nullptr);
    }
    auto until = [](double seconds, const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        PumpUntil([&] {
            QCoreApplication::processEvents();
            return done() || std::chrono::steady_clock::now() > end;
        });
    };
    if (waitForPlay)
        until(30, [&] {
            for (auto& session : sessions)
                if (!session->IsDecoderRunning()) return false;
            return true;
        });
    double before = CpuSeconds();
    until(seconds, [] { return false; });
    double used = CpuSeconds() - before;
    int running = 0;
    for (auto& session : sessions) running += session->IsDecoderRunning();
    sessions.clear();
    std::printf("  %d sessions (%d decoding): %.1f %% of one core in all, %.2f %% per session\n", count, running,
                100.0 * used / seconds, 100.0 * used / seconds / count);
    return used;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    PacingFigures(25, 5000);
    PacingFigures(30, 5000);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (ZSreamNonBlockInit() != 0) {
        std::fprintf(stderr, "the stream library did not start\n");
        return 1;
    }
    SetDecoderFolder(ZEVO_BIN_DIR);
    std::printf("CPU over %d s:\n", seconds);
    RtspTestServer server;
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf(" waiting for a stream that never comes (no server on the port):\n");
    SessionsCpu("rtsp://127.0.0.1:9/none", 36, seconds, false);
    std::printf(" playing 320x240 at 25 fps:\n");
    SessionsCpu(server.Url(), 36, seconds, true);
    return 0;
}
