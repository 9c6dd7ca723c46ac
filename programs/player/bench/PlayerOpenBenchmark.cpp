// Figures of the local player's open: a 12 s clip, a 2-hour recording at
// 2 Mbit/s (720p H.264 in MP4, as a camera records it: about 1.8 GB) and a
// 2 GB Matroska file at 8 Mbit/s, all made by stream copy of a clip into a
// temporary folder. Per file, medians of three runs (or the number given) of
// whole processes: the player's (this program with --one FILE: start, open,
// first picture decoded, exit) beside `ffmpeg -i FILE -frames:v 1 -f null -`
// (start, first picture decoded, exit), and the peak resident memory of each. Inside our process it
// also prints the time from OpenFile to its answer and to the first picture.
// A row that could not be measured fails the run.
//
//   build/bench/PlayerOpenBenchmark [hours of the long recording, default 2] [GB of the large file, default 2]
//                                   [runs per file, default 3]
//
// Each open runs in a child process, so each peak is its own.


#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestMedia.h"
#include "common/StringUtil.h"
#include "platform/ui/WindowMessage.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playctrl/loader/DecoderModules.h"
#include "player/CZevoPlayerDlg.h"

#include <QApplication>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClipSeconds = 12;

// The child: opens the file in the player window and prints the time to the
// first picture and the resident memory before the open.
int OpenOne(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    SetDecoderFolder(ZEVO_BIN_DIR "/");
    auto* player = new CZevoPlayerDlg();
    player->showError = [](const std::wstring& text) { std::fprintf(stderr, "%s\n", WideToUtf8(text).c_str()); };
    player->show();
    QApplication::processEvents();
    const long baseKb = MemoryKb("VmRSS:");
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(120);
    double answeredMs = -1;  // the open's call returned: the window answers again
    if (player->OpenFile(Utf8ToWide(argv[2]).c_str()) == 0)
        answeredMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    auto shown = [player] {
        ZVideoInfo info{};
        // (Adapters answer 1 or 0 for success: the size tells.)
        if (player->Decoder() != nullptr) player->Decoder()->GetVideoInfo(&info, nullptr);
        return info.width > 0;
    };
    // Standing in for the event loop, outside any wait: a wait's hold would
    // keep the open's own result from arriving.
    PumpUntil([&] {
        QApplication::processEvents();
        return shown() || (!player->Opening() && !player->HasDecoder()) || Clock::now() > deadline;
    });
    const double firstMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const bool ok = shown();
    player->Destroy();
    if (!ok) return 1;
    std::printf("%.1f %.1f %ld\n", firstMs, answeredMs, baseKb);
    return 0;
}

struct Run {
    double ms = 0;  // the whole process
    double firstMs = 0;
    double answeredMs = 0;
    long peakKb = 0;
    long baseKb = 0;
    bool ok = false;
};

// Runs the program with its arguments; its output, wall time and peak memory.
Run RunChild(const std::vector<std::string>& args, std::string* out) {
    Run run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    // Spawned (no copy of this process's memory), so the child's peak is its own.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return run;
    }
    close(pipeFds[1]);
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) out->append(buffer, size_t(got));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

Run Median(std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    return runs[runs.size() / 2];
}

Run Ours(const std::string& self, const std::string& file, int count) {
    std::vector<Run> runs;
    for (int i = 0; i < count; ++i) {
        std::string out;
        Run run = RunChild({self, "--one", file}, &out);
        if (run.ok && std::sscanf(out.c_str(), "%lf %lf %ld", &run.firstMs, &run.answeredMs, &run.baseKb) != 3)
            run.ok = false;
        if (!run.ok) return run;
        runs.push_back(run);
    }
    return Median(runs);
}

Run Ffmpeg(const std::string& file, int count) {
    std::vector<Run> runs;
    for (int i = 0; i < count; ++i) {
        std::string out;
        runs.push_back(RunChild(
            {"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", file, "-frames:v", "1", "-f", "null", "-"}, &out));
        if (!runs.back().ok) return runs.back();
    }
    return Median(runs);
}

bool Make(const std::string& command) {
    int status = -1;
    const std::string out = RunCommand(command + " 2>&1", &status);
    if (status != 0) std::fprintf(stderr, "%s\n%s\n", command.c_str(), out.c_str());
    return status == 0;
}

// A clip of kClipSeconds of 720p H.264 at `mbits`, then `copies` of it one after another.
std::string MakeFile(const TempFolder& folder, const std::string& name, int mbits, double copiesOrBytes, bool bytes) {
    const std::string clip = folder.File("clip-" + std::to_string(mbits) + "M.mkv");
    if (!std::filesystem::exists(clip) &&
        !Make("/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -t " +
              std::to_string(kClipSeconds) + " -pix_fmt yuv420p -c:v libx264 -preset veryfast -b:v " +
              std::to_string(mbits) + "M -maxrate " + std::to_string(mbits) + "M -bufsize " +
              std::to_string(2 * mbits) + "M -g 50 '" + clip + "'"))
        return "";
    long copies = long(copiesOrBytes);
    if (bytes) copies = long(copiesOrBytes / double(std::filesystem::file_size(clip))) + 1;
    const std::string path = folder.File(name);
    if (!Make("/usr/bin/ffmpeg -nostdin -v error -y -stream_loop " + std::to_string(copies - 1) + " -i '" + clip +
              "' -c copy '" + path + "'"))
        return "";
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--one") == 0) return OpenOne(argc, argv);
    const double hours = argc > 1 ? std::atof(argv[1]) : 2.0;
    const double gigabytes = argc > 2 ? std::atof(argv[2]) : 2.0;
    const int count = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    if (MissingProgram("/usr/bin/ffmpeg", "ffmpeg") != "") {
        std::fprintf(stderr, "ffmpeg is missing\n");
        return 1;
    }
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    TempFolder folder("player-bench");
    struct Case {
        std::string label;
        std::string path;
    };
    std::printf("making the files in %s ...\n", folder.Path().c_str());
    std::fflush(stdout);
    const std::vector<Case> cases = {
        {"12 s clip, 2 Mbit/s MP4", MakeFile(folder, "clip.mp4", 2, 1, false)},
        {std::to_string(hours).substr(0, 4) + " h at 2 Mbit/s, MP4",
         MakeFile(folder, "long.mp4", 2, hours * 3600 / kClipSeconds, false)},
        {std::to_string(gigabytes).substr(0, 4) + " GB at 8 Mbit/s, Matroska",
         MakeFile(folder, "large.mkv", 8, gigabytes * (1 << 30), true)},
    };
    std::printf("%-30s %9s | %13s %12s | %12s %12s %10s %10s | %6s %6s\n", "file", "MiB", "ffmpeg: proc", "peak MiB",
                "ours: proc", "answer", "first pic", "peak MiB", "time", "peak");
    int failed = 0;
    for (const Case& c : cases) {
        if (c.path.empty()) {
            std::printf("%-30s: could not be made\n", c.label.c_str());
            return 1;
        }
        const double mib = double(std::filesystem::file_size(c.path)) / (1 << 20);
        const Run ours = Ours(self, c.path, count);
        const Run reference = Ffmpeg(c.path, count);
        if (!ours.ok || !reference.ok) {
            std::printf("%-30s %9.0f | %s\n", c.label.c_str(), mib, !ours.ok ? "the player failed" : "ffmpeg failed");
            ++failed;
            continue;
        }
        std::printf("%-30s %9.0f | %10.1f ms %12.1f | %9.1f ms %9.1f ms %7.1f ms %10.1f | %5.2fx %5.2fx\n",
                    c.label.c_str(), mib, reference.ms, reference.peakKb / 1024.0, ours.ms, ours.answeredMs,
                    ours.firstMs, ours.peakKb / 1024.0, ours.ms / reference.ms,
                    double(ours.peakKb) / double(reference.peakKb));
        std::fflush(stdout);
    }
    std::printf("time and peak: ours over ffmpeg's, whole processes\n");
    if (failed > 0) {
        std::printf("%d of %zu files could not be measured\n", failed, cases.size());
        return 1;
    }
    return 0;
}
