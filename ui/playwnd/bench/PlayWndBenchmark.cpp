// Figures of the stream sessions:
//  1. Pacing error of the paced pump against the frames' time stamps at 25 and
//     30 fps when frames arrive with jitter (0-40 ms late, uniform), simulated
//     on a millisecond timeline with the pump's own pacing rule: mean and 99th
//     percentile of |handed-over interval - time-stamp interval|, and the
//     largest queue seen.
//  2. CPU of 36 sessions: while waiting for a stream that never sends (the
//     workers' own polling), and while playing a 320x240 live stream each
//     from the GStreamer RTSP server into offscreen windows, beside 36 ffmpeg
//     processes decoding the same streams for as long (the reference).
//
//   build/bench/PlayWndBenchmark [seconds]
#include <QApplication>
#include <QWidget>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RtspTestServer.h"
#include "device/ZevoDevice.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playctrl/loader/DecoderModules.h"
#include "playwnd/session/CStreamDataEx.h"
#include "playwnd/session/FramePacer.h"
#include "stream/KolStream.h"
#include "tests/support/CpuSeconds.h"

namespace {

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
    if (waitForPlay && running < count) return -1;
    return used;
}

// The reference: as many ffmpeg processes receiving and decoding the same
// streams (one thread each, pictures dropped); their CPU over `seconds` once
// their start and stream probing are over, for `count` streams, or -1 when
// fewer than half of them decoded all along.
double ReferenceCpu(const std::string& url, int count, int seconds) {
    constexpr int kStartSeconds = 4;
    std::vector<pid_t> children;
    const std::string duration = std::to_string(kStartSeconds + seconds + 5);
    for (int i = 0; i < count; ++i) {
        const std::string input = url + "?peer=" + std::to_string(i);
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/usr/bin/ffmpeg", "ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-rtsp_transport", "tcp",
                  "-i", input.c_str(), "-an", "-t", duration.c_str(), "-f", "null", "-", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid > 0) children.push_back(pid);
        // One after another: the server drops streams of a burst of connections.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::seconds(kStartSeconds));
    std::vector<double> before;
    for (pid_t pid : children) before.push_back(ProcessCpuSeconds(pid));
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::vector<double> after;
    for (pid_t pid : children) after.push_back(ProcessCpuSeconds(pid));
    // Only the processes that decoded all along count: the server now and
    // then ends a stream early.
    double used = 0;
    int whole = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        if (waitpid(children[i], &status, WNOHANG) == children[i]) continue;
        kill(children[i], SIGTERM);
        waitpid(children[i], &status, 0);
        used += after[i] - before[i];
        ++whole;
    }
    if (whole < count / 2 || used <= 0) return -1;
    std::printf(
        "  reference, ffmpeg processes decoding the same streams (%d of %d all along): %.2f %% of one core "
        "per stream\n",
        whole, count, 100.0 * used / seconds / whole);
    return used / whole * count;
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
    // 36 sessions and 36 references join and leave at once: each gets a stream of its own.
    RtspTestServer server{RtspTestServerOptions::Unshared()};
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf(" waiting for a stream that never comes (no server on the port):\n");
    SessionsCpu("rtsp://127.0.0.1:9/none", 36, seconds, false);
    std::printf(" playing 320x240 at 25 fps:\n");
    const double ours = SessionsCpu(server.Url(), 36, seconds, true);
    const double reference = ReferenceCpu(server.Url(), 36, seconds);
    if (ours <= 0 || reference <= 0) {
        std::printf("%s\n", ours <= 0 ? "not every session decoded: not measured" : "the ffmpeg processes failed");
        return 1;
    }
    std::printf("  ours over ffmpeg's: %.2fx\n", ours / reference);
    return 0;
}
