// Figures of the record sessions against the GStreamer server serving a
// recording (720p25 H.264 with G.711 sound, made by ffmpeg) as a storage
// server does: download throughput with 1 and 5 sessions at once, and the CPU
// a playback cell costs at speed 1 (fed from the stream) and 8 (from the
// cache), fed into a decoder that decodes nothing, so the figure is the
// engine's own. Beside them, in the same run: ffmpeg copying the same stream
// into a Matroska file (-c copy), its CPU the child's.
//
//   build/bench/HisVideoBenchmark [seconds of recording, default 20]
#include <dlfcn.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "device/ZevoDevice.h"
#include "playctrl/loader/DecoderModules.h"
#include "plugins/hisvideo/engine/CFileCodec.h"
#include "plugins/hisvideo/tests/RecordMedia.h"
#include "record/CMatroskaRec.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// User and kernel time together, as a running total, so callers subtract an earlier reading. For
// RUSAGE_CHILDREN the system counts only children that have ended and been waited for.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Counts the sessions that have ended. The count is atomic, so the notices may come from other
// threads than the one waiting.
struct Counter {
    std::atomic<int> done{0};
    // A download ends when the upper half of its value says complete, a playback when its position
    // reaches 1000. An error counts as an end too, so a failed session does not hold the wait
    // until its deadline.
    static void Proc(HWND, int mode, int kind, int value, void*, void* user) {
        auto* self = static_cast<Counter*>(user);
        bool ended = mode == kModeDownload
                         ? (kind == kNoticeDownload && (value >> 16) == kDownloadComplete) || kind == kNoticeError
                         : (kind == kNoticePosition && value == 1000) || kind == kNoticeError;
        if (ended) ++self->done;
    }
    // Looks every 20 ms until enough sessions have ended or the time is up; false means the
    // deadline came first.
    bool WaitFor(int count, int seconds) {
        auto end = Clock::now() + std::chrono::seconds(seconds);
        while (done < count && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done >= count;
    }
};

// Each device number gives its own channel id, so sessions running together ask for different
// channels: device 3 gives an id ending in 13-VI-0-01.
ZPlayChannelInfo Record(const std::string& url, int seconds, int device) {
    std::string id = "PU-00000000000" + std::to_string(10 + device) + "-VI-0-01";
    return RecordOn(url, seconds, "ZevoPlayCtrlTav", id.c_str());
}

void Download(const std::string& url, int seconds, int sessions, const std::string& folder) {
    // The sessions keep a pointer to this counter, so they are stopped and released before it goes
    // out of scope.
    Counter counter;
    std::vector<CFileCodec*> running;
    // The clock starts before the sessions are made, so their setup and the 300 ms pause after the
    // first one are part of the elapsed time.
    auto start = Clock::now();
    double cpu = CpuSeconds(RUSAGE_SELF);
    for (int i = 0; i < sessions; ++i) {
        CFileCodec* session = CFileCodec::Create();
        session->SetPluginFolder(folder + "/");
        std::string target = folder + "/download" + std::to_string(i) + ".mkv";
        session->SetupDownload(static_cast<uint16_t>(i + 1), target, Record(url, seconds, i), &Counter::Proc, &counter);
        running.push_back(session);
        if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));  // one client before a burst
    }
    // Three times the recording plus 30 s: a 20 s recording is given 90 s.
    bool complete = counter.WaitFor(sessions, seconds * 3 + 30);
    // Both figures are taken before the sessions are stopped, which keeps the teardown out of
    // them.
    double elapsed = Since(start);
    cpu = CpuSeconds(RUSAGE_SELF) - cpu;
    uintmax_t bytes = 0;
    for (CFileCodec* session : running) {
        session->Stop();
        session->Release();
    }
    // Sizes are read only after the sessions have let go of their files. Each file is then
    // removed, because the next run uses the same names again from download0.mkv.
    for (int i = 0; i < sessions; ++i) {
        std::error_code error;
        std::string target = folder + "/download" + std::to_string(i) + ".mkv";
        bytes += fs::file_size(target, error);
        fs::remove(target, error);
    }
    // Megabytes are millions of bytes here, and 0.5 s of CPU over 20 s prints as 2.5 % of a core.
    std::printf("download, %d session(s): %.2f MB in %.1f s = %.2f MB/s, CPU %.2f s (%.1f %% of a core)%s\n", sessions,
                bytes / 1e6, elapsed, bytes / 1e6 / elapsed, cpu, cpu / elapsed * 100, complete ? "" : "  INCOMPLETE");
}

void FfmpegCopy(const std::string& url, const std::string& folder) {
    std::string target = folder + "/ffmpeg.mkv";
    // The total already holds children that ended earlier, so only the difference belongs to this
    // copy.
    double cpu = CpuSeconds(RUSAGE_CHILDREN);
    auto start = Clock::now();
    int status = 0;
    // The single quotes keep the shell from splitting the command at the & signs of the address.
    // The times ask for one minute, from 00:00:00 to 00:01:00.
    RunCommand("ffmpeg -nostdin -loglevel error -y -rtsp_transport tcp -i '" + url +
                   "/recordType=1&startTime=20260101000000&endTime=20260101000100' -c copy '" + target + "' 2>&1",
               &status);
    double elapsed = Since(start);
    cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu;
    std::error_code error;
    double mb = fs::file_size(target, error) / 1e6;
    std::printf("ffmpeg -c copy (reference): %.2f MB in %.1f s = %.2f MB/s, CPU %.2f s (%.1f %% of a core)%s\n", mb,
                elapsed, mb / elapsed, cpu, cpu / elapsed * 100, status == 0 ? "" : "  FAILED");
}

// `cells` playbacks of one record each; speed 8 plays from complete caches.
void Playback(const std::string& url, int seconds, int cells, int speedSteps, const std::string& folder) {
    Counter counter;
    std::vector<CFileCodec*> running;
    double cpu = CpuSeconds(RUSAGE_SELF);
    auto start = Clock::now();
    for (int i = 0; i < cells; ++i) {
        CFileCodec* session = CFileCodec::Create();
        session->SetPluginFolder(folder + "/");
        // The window handles are only distinct numbers, 0x100 and up; no window is made for them.
        session->SetupPlay(reinterpret_cast<HWND>(static_cast<intptr_t>(0x100 + i)), Record(url, seconds, i),
                           &Counter::Proc, &counter, nullptr, nullptr);
        running.push_back(session);
        if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // A session must have left the idle state before it is sent its speed steps.
    if (speedSteps > 0) {
        for (CFileCodec* session : running) {
            while (session->State() == SessionState::kIdle) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Each step doubles the speed the report prints: three steps give 1 << 3 = 8, none
            // gives 1.
            for (int step = 0; step < speedSteps; ++step) session->Control(kControlFaster, 0, nullptr);
        }
    }
    bool ended = counter.WaitFor(cells, seconds * 3 + 30);
    double elapsed = Since(start);
    cpu = CpuSeconds(RUSAGE_SELF) - cpu;
    for (CFileCodec* session : running) {
        session->Stop();
        session->Release();
    }
    // 4 s of CPU over 20 s with 4 cells is 20 % of a core, printed as 5 % per cell.
    std::printf("playback at speed %d, %d cells: %.1f s, CPU %.2f s = %.2f %% of a core per cell%s\n", 1 << speedSteps,
                cells, elapsed, cpu, cpu / elapsed * 100 / cells, ended ? "" : "  NOT ENDED");
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    // An argument that is not a number reads as 0 and so also becomes 2 seconds.
    if (seconds < 2) seconds = 2;
    TempFolder folder("hisvideo-bench");
    std::string file = folder.File("record.mkv");
    std::string error = MakeRecording(file, seconds, "1280x720");
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The adapter is linked under the module name that Record puts in each record, inside the
    // folder then set as the decoder folder.
    fs::create_directories(folder.File("ZevoPlayCtrlTav"));
    fs::create_symlink(RECORDING_ADAPTER_PATH, folder.File("ZevoPlayCtrlTav/ZevoPlayCtrlTav.so"));
    SetDecoderFolder(folder.Path() + "/");
    CMatroskaRec::Instance().SetModuleDir(std::string(ZEVO_BIN_DIR) + "/");
    if (ZSreamNonBlockInit() != 0) {
        std::fprintf(stderr, "the stream library does not start\n");
        return 1;
    }
    RtspTestServer server(RecordServerOptions(file, true));
    if (!server.Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::error_code sizeError;
    std::printf("recording: %d s of 1280x720 H.264 with G.711, %.2f MB, served in real time\n", seconds,
                fs::file_size(file, sizeError) / 1e6);
    // The measurements run one after another, because the CPU readings cover the whole process and
    // would mix if they overlapped.
    FfmpegCopy(server.Url(), folder.Path());
    Download(server.Url(), seconds, 1, folder.Path());
    Download(server.Url(), seconds, 5, folder.Path());
    Playback(server.Url(), seconds, 4, 0, folder.Path());
    Playback(server.Url(), seconds, 4, 3, folder.Path());
    // Torn down from the users inward: every session is released by now, so the decoders can go,
    // then the server, and the stream library last.
    FreeDecPlayModules();
    server.Stop();
    ZStreamNonBlockUninit();
    return 0;
}
