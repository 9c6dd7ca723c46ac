// The play engine under load: 1, 4 and 16 simultaneous 1080p25 H.264 streams
// fed in real time, decoded, converted and painted into offscreen windows
// (one 1920 x 1080 screen split into as many cells), with and without the
// smooth display. Prints the CPU per picture of one stream beside ffmpeg
// decoding the same file (-f null, one thread and its default threads, its
// start-up taken off), and
// the memory of the smooth display's rings.
//
//   build/bench/PlayEngineBenchmark [seconds [streams]]
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "TestMedia.h"
#include "decode/FFmpegOwners.h"
#include "display/PictureConverter.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playsdk/CPlayerChannel.h"

namespace {

// User and system time together; `who` selects this process with all its threads, or its children
// that have ended.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reads the highest resident size so far from the kernel's status text, where it stands in kB
// after the six characters "VmHWM:". Gives 0 when there is no such line.
long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// CPU seconds of `count` simultaneous ffmpeg decodings of the file (of its
// first `frames` pictures; "0" for all).
double FfmpegCpu(const std::string& file, int count, const char* threads, const char* frames = "0") {
    // The kernel adds a child's time to RUSAGE_CHILDREN only once it has been waited for, so the
    // difference holds the children reaped below.
    const double before = CpuSeconds(RUSAGE_CHILDREN);
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        // All children are started before the first wait, so that they compete for the processor
        // as the streams of one run do.
        pid_t pid = fork();
        if (pid == 0) {
            if (std::strcmp(frames, "0") == 0)
                execl("/usr/bin/ffmpeg", "ffmpeg", "-nostdin", "-v", "error", "-threads", threads, "-i", file.c_str(),
                      "-f", "null", "-", nullptr);
            else
                execl("/usr/bin/ffmpeg", "ffmpeg", "-nostdin", "-v", "error", "-threads", threads, "-i", file.c_str(),
                      "-frames:v", frames, "-f", "null", "-", nullptr);
            // Reached only when execl fails. _exit ends the child without running the parent's
            // exit handlers or writing its copied output buffers a second time.
            _exit(127);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return CpuSeconds(RUSAGE_CHILDREN) - before;
}

struct RunResult {
    double cpuSeconds;
    // The sum over all channels of the run, not the size of one ring.
    size_t ringBytes;
    double wallSeconds;
};

// Plays `count` streams at 25 pictures per second into offscreen cells.
RunResult PlayStreams(const std::vector<Bytes>& frames, int count, bool smooth) {
    // Cells per row and column: 4 streams give 2 and cells of 960 x 540, 16 give 4 and cells of
    // 480 x 270.
    const int side = int(std::lround(std::sqrt(double(count))));
    // The channels draw into these widgets, which are destroyed on return, after each channel has
    // been closed and released.
    std::vector<std::unique_ptr<QWidget>> cells;
    std::vector<CPlayerChannel*> channels;
    Bytes header(10, 0);
    const uint16_t width = 1920, height = 1080;
    // The width goes to bytes 1 and 2 and the height to bytes 3 and 4, in the machine's own byte
    // order; the other bytes stay 0.
    std::memcpy(header.data() + 1, &width, 2);
    std::memcpy(header.data() + 3, &height, 2);
    for (int i = 0; i < count; ++i) {
        auto cell = std::make_unique<QWidget>();
        cell->resize(1920 / side, 1080 / side);
        cell->show();
        auto* channel = new CPlayerChannel();
        if (channel->PC_CreatePlayer(WindowHandle(cell.get()), header.data(), int32_t(header.size())) != 0)
            std::fprintf(stderr, "channel %d did not open\n", i);
        if (smooth) channel->PC_StartSmooth();
        cells.push_back(std::move(cell));
        channels.push_back(channel);
    }
    // Handles the events of showing the cells now, so that they don't fall into the measured time.
    QCoreApplication::processEvents();

    std::atomic<int> running{count};
    QEventLoop loop;
    std::atomic<size_t> ringBytes{0};
    // Taken after the channels exist, so the cost of opening them is left out.
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pumps;
    for (CPlayerChannel* channel : channels) {
        pumps.emplace_back([&, channel] {
            const auto begin = std::chrono::steady_clock::now();
            for (size_t i = 0; i < frames.size(); ++i) {
                // Each deadline counts from the common start and not from the previous picture, so
                // one late picture doesn't delay the rest: picture 25 is due at 1000 ms whatever
                // came before.
                std::this_thread::sleep_until(begin + std::chrono::milliseconds(40 * i));
                channel->PC_InputData(frames[i].data(), int32_t(frames[i].size()));
            }
            // Read after the stream's last picture and before the channel is closed; the pumps add
            // to one atomic sum.
            ringBytes += channel->SmoothRingBytes();
            // The pump that brings the counter to zero ends the loop, and does so through the
            // user-interface thread that runs it.
            if (--running == 0) PostToUiThread([&loop] { loop.quit(); });
        });
    }
    // The user-interface thread paints until the last pump has fed its last frame.
    loop.exec();
    // The pumps use the channels and this function's locals by reference, so they must all have
    // ended before a channel is released.
    for (std::thread& pump : pumps) pump.join();
    for (CPlayerChannel* channel : channels) {
        channel->PC_Close();  // the smooth display shows what waits no more
        channel->Release();
    }
    // What the pumps and the closing left in the event queue is still handled inside the measured
    // time.
    QCoreApplication::processEvents();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return RunResult{CpuSeconds(RUSAGE_SELF) - cpuBefore, ringBytes, wall};
}

// One candidate way of converting a 4:2:0 picture to RGB32 at a cell's size.
struct Candidate {
    const char* name;
    // The caller creates `out` at the wanted size, and the candidate scales to that size. True
    // means the picture was converted.
    std::function<bool(const uint8_t* const planes[3], const int strides[3], int width, int height, QImage& out)>
        convert;
};

std::function<bool(const uint8_t* const[3], const int[3], int, int, QImage&)> Swscale(int flags) {
    // std::function needs a copyable callable and the context's owner can't be copied, so the
    // copies share it through a shared_ptr.
    auto context = std::make_shared<SwsContextPtr>();
    return [context, flags](const uint8_t* const planes[3], const int strides[3], int width, int height, QImage& out) {
        // sws_getCachedContext either returns the context it was given or frees it and makes a new
        // one. The owner must therefore let go with release() first, or it would free the old
        // context again.
        context->reset(sws_getCachedContext(context->release(), width, height, AV_PIX_FMT_YUV420P, out.width(),
                                            out.height(), AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr));
        if (!*context) return false;
        // Format_RGB32 lies in memory as B, G, R and a filler byte on a little-endian machine,
        // which is why the target format is BGRA.
        uint8_t* dst[4] = {out.bits(), nullptr, nullptr, nullptr};
        int dstStrides[4] = {int(out.bytesPerLine()), 0, 0, 0};
        return sws_scale(context->get(), planes, strides, 0, height, dst, dstStrides) > 0;
    };
}

// Each candidate's cost per picture from one decoded 1080p picture into the
// cells of the rows below; printed once, so the display library's choice is visible.
void PrintConversionCandidates(const std::string& clip, const std::string& folder) {
    const std::string raw = folder + "/first.yuv";
    int status = 0;
    RunCommand(
        "/usr/bin/ffmpeg -nostdin -v error -y -i '" + clip + "' -frames:v 1 -f rawvideo -pix_fmt yuv420p '" + raw + "'",
        &status);
    Bytes yuv = ReadFileBytes(raw);
    const int width = 1920, height = 1080;
    // The plane pointers below rely on this length: 1920 x 1080 x 3 / 2 = 3110400 bytes.
    if (status != 0 || yuv.size() != size_t(width) * height * 3 / 2) {
        std::fprintf(stderr, "ffmpeg could not decode the first picture\n");
        return;
    }
    // Y takes 2073600 bytes, so U starts there; U takes a quarter as many, 518400, so V starts at
    // 2592000, which is 5/4 of the Y size.
    const uint8_t* planes[3] = {yuv.data(), yuv.data() + width * height, yuv.data() + width * height * 5 / 4};
    const int strides[3] = {width, width / 2, width / 2};
    // The last candidate holds this converter by reference; being declared first, it is destroyed
    // after the list.
    CPictureConverter converter;
    std::vector<Candidate> candidates{
        {"swscale bilinear", Swscale(SWS_BILINEAR)},
        {"swscale fast-bilinear", Swscale(SWS_FAST_BILINEAR)},
        {"swscale area", Swscale(SWS_AREA)},
        {"libyuv box + I420ToARGB",
         [&converter](const uint8_t* const p[3], const int s[3], int w, int h, QImage& out) {
             return converter.Convert(p, s, w, h, out.width(), out.height(), out);
         }},
    };
    // The first three sizes are the cells of 1, 4 and 16 streams; the last would be a cell of a 6
    // x 6 grid.
    const int cells[][2] = {{1920, 1080}, {960, 540}, {480, 270}, {320, 180}};
    std::printf("conversion of one 1080p picture to RGB32 at the cell size, ms per picture:\n%24s", "");
    for (const auto& cell : cells) std::printf(" %10dx%-4d", cell[0], cell[1]);
    std::printf("\n");
    for (Candidate& candidate : candidates) {
        std::printf("%24s", candidate.name);
        for (const auto& cell : cells) {
            QImage out(cell[0], cell[1], QImage::Format_RGB32);
            candidate.convert(planes, strides, width, height, out);  // set-up outside the timing
            // The mean of 40 conversions into the same image, so allocating the image is not in
            // the figure.
            const int rounds = 40;
            const auto begin = std::chrono::steady_clock::now();
            for (int i = 0; i < rounds; ++i) candidate.convert(planes, strides, width, height, out);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() / rounds;
            std::printf(" %15.2f", ms);
        }
        std::printf("\n");
    }
    // Shows the table before the long stream runs begin, even when the output goes to a pipe.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt reads this variable while QApplication is being constructed, so it has to be set before
    // that. A platform the user chose is kept.
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // At 25 pictures per second the default of 8 seconds gives 200 pictures per stream.
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 8;
    std::string missing = MissingProgram("/usr/bin/ffmpeg", "ffmpeg");
    if (!missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 1;
    }
    TempFolder folder("playbench");
    const std::string clip = folder.File("hd.h264");
    std::ostringstream command;
    // No B pictures, so the coded order is the display order; an access unit delimiter marks the
    // start of each picture for the splitting below, and a key picture comes at least every 50
    // pictures.
    command << "/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -t " << seconds
            << " -c:v libx264 -preset veryfast -bf 0 -pix_fmt yuv420p -x264-params aud=1:keyint=50 -f h264 '" << clip
            << "'";
    int status = 0;
    RunCommand(command.str(), &status);
    if (status != 0) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    PrintConversionCandidates(clip, folder.File(""));
    // One entry for each PC_InputData call; every stream plays this same list, and the threads
    // only read it.
    const std::vector<Bytes> frames = WrapVideo(SplitAccessUnits(ReadFileBytes(clip)), 1, 1920, 1080);
    const double pictures = double(frames.size());
    std::printf("1080p25 x264 (veryfast, CABAC), %zu pictures per stream, cells of one 1920x1080 screen\n",
                frames.size());
    std::printf("%8s %7s %14s %14s %14s %8s %12s %10s\n", "streams", "smooth", "ours ms/pic", "ffmpeg-1 ms/pic",
                "ffmpeg-auto", "ratio", "rings MiB", "wall s");
    std::vector<int> counts{1, 4, 16};
    // A stream count on the command line replaces the whole list, so a single count is measured.
    if (argc > 2) counts = {std::atoi(argv[2])};
    for (int count : counts) {
        // ffmpeg's cost per picture without its start (loading, probing): a run
        // that decodes one picture is taken off.
        // The least of three runs each, since other work on the machine only adds.
        auto perPicture = [&](const char* threads) {
            // Start values far above any real run, so the first measurement replaces them.
            double all = 1e9, start = 1e9;
            for (int i = 0; i < 3; ++i) {
                all = std::min(all, FfmpegCpu(clip, count, threads));
                start = std::min(start, FfmpegCpu(clip, count, threads, "1"));
            }
            // The run taken off decodes one picture itself, hence pictures - 1. With 4 decodings
            // of 200 pictures, 9.96 s in all and 2.00 s for the start, it is 7.96 / 4 / 199 x 1000
            // = 10 ms.
            return (all - start) / count / (pictures - 1) * 1000;
        };
        const double ffmpegOne = perPicture("1");
        // With "0" ffmpeg chooses the number of threads itself.
        const double ffmpegAuto = perPicture("0");
        for (bool smooth : {false, true}) {
            RunResult run = PlayStreams(frames, count, smooth);
            // Divided by all pictures, since opening the channels was not measured and nothing has
            // to be taken off.
            const double ours = run.cpuSeconds / count / pictures * 1000;
            std::printf("%8d %7s %14.2f %14.2f %14.2f %8.2f %12.1f %10.1f\n", count, smooth ? "on" : "off", ours,
                        ffmpegOne, ffmpegAuto, ours / ffmpegOne, double(run.ringBytes) / (1024.0 * 1024.0),
                        run.wallSeconds);
            std::fflush(stdout);
        }
    }
    // The peak over this process's whole life, the conversion table included; the ffmpeg children
    // are not in it.
    std::printf("peak resident memory: %.1f MiB\n", double(PeakRssKb()) / 1024.0);
    return 0;
}
