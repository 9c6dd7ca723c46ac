// Receives 1, 16 and 36 simultaneous 1080p H.264 streams from the local
// GStreamer RTSP server with kolstream, and the same streams at the same time
// with ffmpeg (-c copy -f null), and prints the CPU cost per stream-minute,
// the frames delivered and the frames lost of each. Fails when either
// received no frame.
//
//   build/bench/KolStreamBenchmark [seconds per run, default 10 [most streams, default 36]]
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RtspTestServer.h"
#include "stream/KolStream.h"
#include "stream/ZFrameHeader.h"

namespace {

constexpr int kFps = 25;
constexpr int kDefaultSeconds = 10;

struct StreamCount {
    uint64_t frames = 0;
    uint64_t lost = 0;
    uint64_t lastMs = 0;
};

// Counts frames and, from the gaps between presentation times, the frames lost.
void OnFrame(ZStreamHandle, const void* frame, uint32_t, void* user) {
    auto* count = static_cast<StreamCount*>(user);
    const auto* header = static_cast<const ZFrameHeader*>(frame);
    if (header->codec != kZFrameCodecH264) return;
    const uint64_t ms = uint64_t(header->seconds) * 1000 + header->microseconds / 1000;
    const uint64_t step = 1000 / kFps;
    if (count->frames > 0 && ms > count->lastMs + step + step / 2) count->lost += (ms - count->lastMs) / step - 1;
    count->lastMs = ms;
    ++count->frames;
}

double CpuSeconds(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Ffmpeg {
    pid_t pid = -1;
    std::string log;
};

Ffmpeg StartFfmpeg(const std::string& url, int seconds, const std::string& log) {
    Ffmpeg f;
    f.log = log;
    f.pid = fork();
    if (f.pid == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) dup2(fd, STDERR_FILENO);
        execl("/usr/bin/ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "warning", "-stats", "-rtsp_transport", "tcp", "-i",
              url.c_str(), "-t", std::to_string(seconds).c_str(), "-copyinkf", "-c", "copy", "-f", "null", "-",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return f;
}

// The last "frame=" figure that ffmpeg printed, and the packets it reported missing.
uint64_t FfmpegFrames(const std::string& log, uint64_t& missed) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    for (size_t at = all.find("missed "); at != std::string::npos; at = all.find("missed ", at + 1))
        missed += std::strtoull(all.c_str() + at + 7, nullptr, 10);
    size_t at = all.rfind("frame=");
    return at == std::string::npos ? 0 : std::strtoull(all.c_str() + at + 6, nullptr, 10);
}

struct Totals {
    uint64_t frames = 0;
    uint64_t lost = 0;
    uint64_t mediaMs = 0;  // presentation time reached, summed over the streams
};

Totals Sum(const std::vector<StreamCount>& counts) {
    Totals t;
    for (const StreamCount& c : counts) {
        t.frames += c.frames;
        t.lost += c.lost;
        t.mediaMs += c.lastMs;
    }
    return t;
}

bool Run(const RtspTestServer& server, int streams, int seconds) {
    const std::string url = server.Url();
    std::vector<StreamCount> counts(static_cast<size_t>(streams));
    std::vector<ZStreamHandle> handles;
    for (int i = 0; i < streams; ++i) {
        ZStreamHandle h = ZStreamOpen(url.c_str(), ZSTREAM_TRANSPORT_INTERLEAVED, &OnFrame, &counts[size_t(i)]);
        if (h <= 0) {
            std::printf("open %d failed: %d\n", i, h);
            continue;
        }
        handles.push_back(h);
    }
    std::vector<Ffmpeg> ffmpegs;
    for (int i = 0; i < streams; ++i)
        ffmpegs.push_back(
            StartFfmpeg(url, seconds,
                        "/tmp/kolstream-bench-ffmpeg-" + std::to_string(getpid()) + "-" + std::to_string(i) + ".log"));

    for (ZStreamHandle h : handles) ZStreamControl(h, ZSTREAM_PLAY, nullptr);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // every stream under way
    // The callbacks run on the stream threads; the totals are read between them.
    const Totals start = Sum(counts);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const Totals end = Sum(counts);
    for (ZStreamHandle h : handles) ZStreamClose(h);

    double ffmpegCpu = 0;
    uint64_t ffmpegFrames = 0, ffmpegMissed = 0;
    for (Ffmpeg& f : ffmpegs) {
        int status = 0;
        rusage usage{};
        wait4(f.pid, &status, 0, &usage);
        ffmpegCpu += CpuSeconds(usage);
        ffmpegFrames += FfmpegFrames(f.log, ffmpegMissed);
        unlink(f.log.c_str());
    }
    const double streamMinutes = streams * seconds / 60.0;
    // The server sends in bursts under load: the frames of a window follow the
    // media time it covered, shown beside them.
    std::printf(
        "%3d streams | kolstream %6.3f CPU s/stream-min, %6llu frames (%5.1f media s/stream), %4llu lost | "
        "ffmpeg %6.3f CPU s/stream-min, %6llu frames, %4llu packets missed\n",
        streams, (CpuSeconds(after) - CpuSeconds(before)) / streamMinutes,
        static_cast<unsigned long long>(end.frames - start.frames),
        double(end.mediaMs - start.mediaMs) / 1000.0 / streams, static_cast<unsigned long long>(end.lost - start.lost),
        ffmpegCpu / streamMinutes, static_cast<unsigned long long>(ffmpegFrames),
        static_cast<unsigned long long>(ffmpegMissed));
    std::fflush(stdout);
    return end.frames > start.frames && ffmpegFrames > 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultSeconds;
    const int mostStreams = argc > 2 ? std::atoi(argv[2]) : 36;
    RtspTestServerOptions options;
    options.width = 1920;
    options.height = 1080;
    options.fps = kFps;
    options.keyInterval = 50;
    options.audio = "none";
    options.transport = "tcp";
    RtspTestServer server(options);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (KolStreamInit(1, 8) != 0) return 1;
    // One client first: the server can abort on a burst of first connections.
    ZStreamHandle warm = ZStreamOpen(server.Url().c_str(), ZSTREAM_TRANSPORT_INTERLEAVED, nullptr, nullptr);
    std::printf(
        "1080p H.264 at %d fps over RTSP/TCP, %d s per run, %d frames per stream expected; "
        "kolstream and ffmpeg receive at the same time\n",
        kFps, seconds, kFps * seconds);
    bool received = true;
    for (int streams : {1, 16, 36})
        if (streams <= std::max(1, mostStreams)) received = Run(server, streams, seconds) && received;
    ZStreamClose(warm);
    KolStreamUninit();
    if (!received) {
        std::printf("a client received no frame: no figures to compare\n");
        return 1;
    }
    return 0;
}
