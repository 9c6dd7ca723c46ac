// One play window as an owner makes it (ZCreatePlayWnd, the real decoder
// adapter), laid out on a 1920x1080 screen with 16 and then 36 cells, each
// cell playing its own live stream of 720p and then of 1080p from the
// GStreamer RTSP server, offscreen. Once every cell shows pictures, it
// measures for a while and prints per layout:
//  - the pictures the cells showed (their paints) per cell and second;
//  - CPU of this process (user + sys per wall second) in all and per cell,
//    and per picture shown, and the server's CPU beside it (it encodes every
//    stream itself, so a saturated machine shows there first);
//  - resident memory (VmRSS, and VmHWM, the peak so far) and the resident
//    memory per cell above the empty layout.
//
//   build/bench/PlayWndCellsBenchmark [seconds [--engine | --brief]]
//
// --engine also runs build/bench/PlayEngineBenchmark for 16 streams of 1080p
// and prints its lines: the play engine alone, without the play window.
// Beside our 16 cells of 1080p it measures a GStreamer client doing the same
// work from the same server (gst-launch-1.0, see MeasureGStreamerPeer), with
// the pictures it composed counted the same way, so the two compare by CPU
// per picture whatever rate the server reached. --brief measures 4 cells of
// 720p and the peer beside them only. The run fails when a count could not be had.
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QWidget>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RtspTestServer.h"
#include "device/ZevoDevice.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/tests/LivePlaySupport.h"
#include "stream/KolStream.h"
#include "tests/support/CpuSeconds.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in KiB.
long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, length, key) == 0) return std::atol(line.c_str() + length);
    return 0;
}

double Mib(long kb) { return double(kb) / 1024.0; }

// Whether the cell shows a picture: the test picture is a white ball over
// black, so a cell still black has shown none yet.
bool ShowsPicture(IVideoPlayWnd* play, int index) {
    if (play->IsPlaying(index) != 1) return false;
    QWidget* video = WidgetFromHandle(play->GetVideoHwnd(index));
    if (video == nullptr) return false;
    return LitShare(video->grab().toImage()) > 0;
}

int CellsShowingPictures(IVideoPlayWnd* play, int cells) {
    int showing = 0;
    for (int i = 0; i < cells; ++i) showing += ShowsPicture(play, i);
    return showing;
}

// Counts the paints of the cells' video windows: each is a picture shown (a
// picture that comes while one waits to be painted replaces it).
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++m_paints;
        return false;
    }
    long Paints() const { return m_paints; }

private:
    long m_paints = 0;
};

struct Layout {
    int side;
    int width;
    int height;
};

// The figures one client gave for a layout, to set beside the other's.
struct Measured {
    double cpuSeconds = 0;
    long pictures = 0;
};

Measured MeasureLayout(IVideoPlayWnd* play, const RtspTestServer& server, const Layout& layout, int seconds,
                       long baselineKb) {
    const int cells = layout.side * layout.side;
    play->SetSplit(layout.side, layout.side, FALSE);
    // GStreamer 1.22 may abort on a burst of first connections: the first
    // cell finishes its set-up before the others start.
    // A query of its own per cell and layout: separate requests, so every cell opens its own stream.
    auto playCell = [&](int index) {
        ZPlayChannelInfo record = LiveTavRecord(server.Url() + "?cell=" + std::to_string(cells * 100 + index));
        play->PlayWindow(index, &record, nullptr, nullptr, nullptr, nullptr, FALSE);
    };
    playCell(0);
    DispatchUntil([&] { return play->IsPlaying(0) == 1; }, 30);
    for (int i = 1; i < cells; ++i) playCell(i);

    // Looking at the pictures costs a grab of each cell: a few times a second is enough.
    const auto waitStart = SteadyClock::now();
    auto nextLook = waitStart;
    int showing = 0;
    DispatchUntil(
        [&] {
            if (SteadyClock::now() < nextLook) return false;
            nextLook = SteadyClock::now() + std::chrono::milliseconds(250);
            showing = CellsShowingPictures(play, cells);
            return showing == cells;
        },
        60);
    const double waited = std::chrono::duration<double>(SteadyClock::now() - waitStart).count();

    // Installed now, after the cells' own painters, so it sees every paint first.
    PaintCounter counter;
    for (int i = 0; i < cells; ++i)
        if (QWidget* video = WidgetFromHandle(play->GetVideoHwnd(i))) video->installEventFilter(&counter);
    const double cpuBefore = CpuSeconds();
    const double serverBefore = ProcessCpuSeconds(server.Pid());
    const auto start = SteadyClock::now();
    DispatchUntil([] { return false; }, seconds);
    const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const double cpuSeconds = CpuSeconds() - cpuBefore;
    const long pictures = counter.Paints();
    for (int i = 0; i < cells; ++i)
        if (QWidget* video = WidgetFromHandle(play->GetVideoHwnd(i))) video->removeEventFilter(&counter);
    const double cpu = 100.0 * cpuSeconds / wall;
    const double serverCpu = 100.0 * (ProcessCpuSeconds(server.Pid()) - serverBefore) / wall;
    const long rss = StatusKb("VmRSS:");
    const long hwm = StatusKb("VmHWM:");
    const int showingAtEnd = CellsShowingPictures(play, cells);

    const int playing = std::max(showingAtEnd, 1);
    const double msPerPicture = pictures > 0 ? 1000.0 * cpuSeconds / double(pictures) : 0;
    std::printf("%5d %5dp %8d/%-3d %7.1f %9.1f %9.1f %8.2f %8.2f %9.1f %9.1f %9.1f %9.2f %8.1f\n", cells, layout.height,
                showingAtEnd, cells, waited, double(pictures) / cells / wall, cpu, cpu / playing, msPerPicture,
                serverCpu, Mib(rss), Mib(hwm), Mib(rss - baselineKb) / playing, wall);
    std::fflush(stdout);

    play->StopAll(FALSE);
    DispatchUntil([] { return false; }, 1);  // lets the sessions close before the next layout
    return Measured{cpuSeconds, pictures};
}

// The peer: a GStreamer client doing the same work from the same server, one
// stream per cell (rtspsrc ! rtph264depay ! avdec_h264 with one thread each),
// scaled and converted to the cell size, composed into one 1920x1080 picture
// with compositor and shown at the streams' pace (fakesink sync=true). Its
// CPU is measured like ours, once every cell has had a picture (at most 60 s
// of waiting: on a small loaded machine the start takes longer than ours);
// its pictures are those that reached the compositor, counted by an identity
// element in front of each of its inputs (gst-launch-1.0 -v prints one line a
// picture). Nothing counted when the peer could not run or a cell stayed dark.
Measured MeasureGStreamerPeer(const RtspTestServer& server, const Layout& layout, int seconds) {
    const int cells = layout.side * layout.side;
    const int cellWidth = 1920 / layout.side, cellHeight = 1080 / layout.side;
    std::vector<std::string> args{"gst-launch-1.0", "-v", "compositor", "name=mix", "background=black"};
    for (int i = 0; i < cells; ++i) {
        args.push_back("sink_" + std::to_string(i) + "::xpos=" + std::to_string(i % layout.side * cellWidth));
        args.push_back("sink_" + std::to_string(i) + "::ypos=" + std::to_string(i / layout.side * cellHeight));
    }
    for (const char* word :
         {"!", "video/x-raw,format=BGRA,width=1920,height=1080,framerate=25/1", "!", "fakesink", "sync=true"})
        args.emplace_back(word);
    for (int i = 0; i < cells; ++i) {
        const std::string url = server.Url() + "?peer=" + std::to_string(cells * 100 + i);
        for (const std::string& word :
             {std::string("rtspsrc"),
              "location=" + url,
              std::string("protocols=tcp"),
              std::string("!"),
              std::string("rtph264depay"),
              std::string("!"),
              std::string("avdec_h264"),
              std::string("max-threads=1"),
              std::string("!"),
              std::string("videoscale"),
              std::string("!"),
              std::string("videoconvert"),
              std::string("!"),
              "video/x-raw,format=BGRA,width=" + std::to_string(cellWidth) + ",height=" + std::to_string(cellHeight),
              std::string("!"),
              std::string("identity"),
              "name=count" + std::to_string(i),
              std::string("silent=false"),
              std::string("!"),
              "mix.sink_" + std::to_string(i)})
            args.push_back(word);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int output[2];
    if (pipe(output) != 0) {
        std::printf("GStreamer peer: no pipe for its output\n");
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], 1);
        close(output[0]);
        close(output[1]);
        execv("/usr/bin/gst-launch-1.0", argv.data());
        _exit(127);
    }
    close(output[1]);
    if (pid < 0) {
        close(output[0]);
        std::printf("GStreamer peer: not started\n");
        return {};
    }
    // Each picture an identity element passes is a line "...GstIdentity:countN: last-message = chain ...".
    std::atomic<long> pictures{0};
    std::vector<std::atomic<bool>> cellShown(static_cast<size_t>(cells));
    std::atomic<int> cellsShowing{0};
    std::thread reader([&pictures, &cellShown, &cellsShowing, fd = output[0]] {
        std::unique_ptr<FILE, int (*)(FILE*)> in(fdopen(fd, "r"), fclose);
        if (!in) return;
        char line[1024];
        const char kCounter[] = "GstIdentity:count";
        while (std::fgets(line, sizeof line, in.get())) {
            const char* counter = std::strstr(line, kCounter);
            if (!counter || !std::strstr(line, "last-message = chain")) continue;
            ++pictures;
            const long cell = std::strtol(counter + sizeof kCounter - 1, nullptr, 10);
            if (cell >= 0 && cell < static_cast<long>(cellShown.size()) && !cellShown[size_t(cell)].exchange(true))
                ++cellsShowing;
        }
    });
    // Connecting, first key frames.
    if (!DispatchUntil([&] { return cellsShowing == cells; }, 60)) {
        std::printf("GStreamer peer: %d of %d cells showed a picture within 60 s\n", cellsShowing.load(), cells);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        reader.join();
        return {};
    }
    const double before = ProcessCpuSeconds(pid);
    const double serverBefore = ProcessCpuSeconds(server.Pid());
    const long picturesBefore = pictures;
    const auto start = SteadyClock::now();
    DispatchUntil([] { return false; }, seconds);
    const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const double cpuSeconds = ProcessCpuSeconds(pid) - before;
    const long shown = pictures - picturesBefore;
    const double cpu = 100.0 * cpuSeconds / wall;
    const double serverCpu = 100.0 * (ProcessCpuSeconds(server.Pid()) - serverBefore) / wall;
    int status = 0;
    const bool ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    reader.join();  // the output ends with the process
    if (ended) {
        std::printf(
            "GStreamer peer ended early (status %d): gst-launch-1.0 needs gstreamer1.0-tools, "
            "-plugins-good, -plugins-base and gstreamer1.0-libav\n",
            status);
        return {};
    }
    std::printf("%5d %5dp %12s %7s %9.1f %9.1f %8.2f %8.2f %9.1f %9s %9s %9s %8.1f\n", cells, layout.height,
                "GStreamer", "", double(shown) / cells / wall, cpu, cpu / cells,
                shown > 0 ? 1000.0 * cpuSeconds / double(shown) : 0.0, serverCpu, "", "", "", wall);
    std::fflush(stdout);
    return Measured{cpuSeconds, shown};
}

// The play engine's own figures for 16 streams of 1080p, from its benchmark beside this one.
void PrintEngineFigures(int seconds) {
    char self[4096] = {};
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, size_t(length)) : std::string();
    folder = folder.substr(0, folder.rfind('/') + 1);
    const std::string engine = folder + "PlayEngineBenchmark";
    if (access(engine.c_str(), X_OK) != 0) {
        std::printf("play engine benchmark: %s is not built (cmake --build build --target PlayEngineBenchmark)\n",
                    engine.c_str());
        return;
    }
    std::printf("\nplay engine alone (%s %d 16):\n", engine.c_str(), seconds);
    std::fflush(stdout);
    const std::string command = "'" + engine + "' " + std::to_string(seconds) + " 16";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) std::printf("  %s", line);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool withEngine = argc > 2 && std::strcmp(argv[2], "--engine") == 0;
    const bool brief = argc > 2 && std::strcmp(argv[2], "--brief") == 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (ZSreamNonBlockInit() != 0) {
        std::fprintf(stderr, "the stream library did not start\n");
        return 1;
    }

    auto parent = std::make_unique<QWidget>();
    IVideoPlayWnd* play = ShowPlayWnd(*parent, 1920, 1080);
    if (play == nullptr) {
        std::fprintf(stderr, "the play window was not made\n");
        return 1;
    }
    play->ReserveWindows(36);
    play->SetSplit(6, 6, FALSE);
    DispatchUntil([] { return false; }, 1);
    const long baselineKb = StatusKb("VmRSS:");

    std::printf(
        "play window on a 1920x1080 screen, %d cores, live H.264 25 fps (x264 ultrafast, key frame every "
        "25) over RTSP/TCP from the GStreamer server on loopback; %d s per layout after every cell shows "
        "pictures (at most 60 s of waiting)\n",
        int(sysconf(_SC_NPROCESSORS_ONLN)), seconds);
    std::printf(
        "CPU in %% of one core; memory in MiB; empty 36-cell layout resident: %.1f MiB; pic/s: pictures shown "
        "per cell and second (ours: the cells' paints; GStreamer's: pictures into its compositor); ms/pic: CPU "
        "milliseconds per picture shown\n",
        Mib(baselineKb));
    if (!withEngine)
        std::printf("the play engine alone, for comparison: build/bench/PlayEngineBenchmark %d 16 (or add --engine)\n",
                    seconds);
    std::printf("%5s %6s %12s %7s %9s %9s %8s %8s %9s %9s %9s %9s %8s\n", "cells", "stream", "showing", "wait s",
                "pic/s", "CPU", "CPU/cell", "ms/pic", "server", "VmRSS", "VmHWM", "RSS/cell", "wall s");
    std::fflush(stdout);

    std::vector<Layout> resolutions{{0, 1280, 720}, {0, 1920, 1080}};
    std::vector<int> sides{4, 6};
    if (brief) {
        resolutions.resize(1);
        sides = {2};
    }
    bool counted = true;
    for (const Layout& resolution : resolutions) {
        // The cells and the peer's streams join and leave at once: each gets a stream of its own.
        RtspTestServerOptions options = RtspTestServerOptions::Unshared();
        options.width = resolution.width;
        options.height = resolution.height;
        options.audio = "none";
        RtspTestServer server(options);
        std::string error;
        if (!server.Start(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        for (int side : sides) {
            const Layout layout{side, resolution.width, resolution.height};
            const Measured ours = MeasureLayout(play, server, layout, seconds, baselineKb);
            counted = counted && ours.pictures > 0;
            // The peer beside our 16 cells of 1080p, from the same server.
            if (brief || (side == 4 && resolution.height == 1080)) {
                const Measured peer = MeasureGStreamerPeer(server, layout, seconds);
                counted = counted && peer.pictures > 0;
                if (ours.pictures > 0 && peer.pictures > 0)
                    std::printf("%5d cells: CPU per picture shown, ours over GStreamer's: %.2fx\n", side * side,
                                (ours.cpuSeconds / double(ours.pictures)) / (peer.cpuSeconds / double(peer.pictures)));
            }
        }
    }
    parent.reset();  // the play window goes with its owner
    QCoreApplication::processEvents();

    if (withEngine) PrintEngineFigures(seconds);
    if (!counted) {
        std::printf("a client's pictures could not be counted (none shown): no figures to compare\n");
        return 1;
    }
    return 0;
}
