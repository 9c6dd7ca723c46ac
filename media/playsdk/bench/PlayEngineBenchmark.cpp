// The play engine under load: 1, 4 and 16 simultaneous 1080p25 H.264 streams
// and 36 of 720p25, fed in real time, decoded, converted and painted into
// offscreen windows (one 1920 x 1080 screen split into as many cells), with
// and without the smooth display. Prints the CPU per picture of one stream
// beside ffmpeg decoding the same file (-f null, one thread and its default
// threads, its start-up taken off; and one thread at the pictures' pace), our
// decoder alone fed the same way as the engine (the least a live client of
// these streams can cost here), the memory of the smooth display's rings per
// stream and each run's peak resident memory; first, the cost of each
// candidate conversion to the cell size (the display library's is the last).
// Short rows run again until their figure is steady, and print the spread.
// A figure that could not be measured (ours, or the paced reference's, not
// above zero) fails the run.
//
//   build/bench/PlayEngineBenchmark [seconds [streams [--brief]]]
//
// --brief: each row and each ffmpeg figure once, without the conversion candidates.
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
#include "decode/VDecode.h"
#include "display/PictureConverter.h"

#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playsdk/CPlayerChannel.h"
#include "stream/ZFrameHeader.h"
#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

namespace {

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Starts the peak resident memory afresh, so each row prints its own.
void ResetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// CPU seconds of `count` simultaneous ffmpeg decodings of the file (of its
// first `frames` pictures; "0" for all); `paced` reads the input at its own
// pace (-re), as live pictures arrive, instead of as fast as it can;
// `toRgb` converts every picture to 32-bit RGB at its own size, as a client
// that shows the pictures must (decoding alone does not).
double FfmpegCpu(const std::string& file, int count, const char* threads, const char* frames = "0", bool paced = false,
                 bool toRgb = false) {
    const double before = CpuSeconds(RUSAGE_CHILDREN);
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            std::vector<const char*> args{"ffmpeg", "-nostdin", "-v", "error", "-threads", threads};
            if (paced) args.push_back("-re");
            for (const char* arg : {"-i", file.c_str()}) args.push_back(arg);
            if (std::strcmp(frames, "0") != 0)
                for (const char* arg : {"-frames:v", frames}) args.push_back(arg);
            if (toRgb)
                for (const char* arg : {"-pix_fmt", "bgra"}) args.push_back(arg);
            for (const char* arg : {"-f", "null", "-"}) args.push_back(arg);
            args.push_back(nullptr);
            execv("/usr/bin/ffmpeg", const_cast<char* const*>(args.data()));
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

// Runs of a short row at most.
constexpr int kMostRuns = 6;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One run of a row: ffmpeg paced, then ours without and with the smooth display.
struct RowRun {
    double paced;
    double pacedRgb;
    double ours[2];
    double rings[2];
    double peak[2];
    double wall[2];
};

struct RunResult {
    double cpuSeconds;
    size_t ringBytes;
    double wallSeconds;
};

// Hands the frames to `feed` at 25 pictures per second, as a live camera sends them.
void FeedAtLivePace(const std::vector<Bytes>& frames, const std::function<void(const Bytes&)>& feed) {
    const auto begin = std::chrono::steady_clock::now();
    for (size_t i = 0; i < frames.size(); ++i) {
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(40 * i));
        feed(frames[i]);
    }
}

// CPU seconds of our decoder alone decoding `count` streams at the live pace,
// one thread each as in the engine, every picture dropped.
double DecodeAloneCpu(const std::vector<Bytes>& frames, int count) {
    const FFPictureCallbackEx drop = [](FFChannel, const FFPictureInfo*, const uint8_t* const*, const int32_t*,
                                        void*) -> int32_t { return 0; };
    const double before = CpuSeconds(RUSAGE_SELF);
    std::vector<std::thread> pumps;
    for (int i = 0; i < count; ++i)
        pumps.emplace_back([&] {
            FFChannel channel = FFOpenChannelEx(FF_FORM_YUV420P, drop, nullptr);
            if (channel == nullptr) return;
            FeedAtLivePace(frames, [channel](const Bytes& frame) {
                ZFrameHeader header;
                std::memcpy(&header, frame.data(), sizeof header);
                FFInputData(channel, int32_t(header.frameType), frame.data() + sizeof header,
                            int32_t(header.payloadLength), 0, 0);
            });
            FFCloseChannel(channel);
        });
    for (std::thread& pump : pumps) pump.join();
    return CpuSeconds(RUSAGE_SELF) - before;
}

// Plays `count` streams at 25 pictures per second into offscreen cells.
RunResult PlayStreams(const std::vector<Bytes>& frames, uint16_t width, uint16_t height, int count, bool smooth) {
    const int side = int(std::lround(std::sqrt(double(count))));
    std::vector<std::unique_ptr<QWidget>> cells;
    std::vector<CPlayerChannel*> channels;
    Bytes header(10, 0);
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
    QCoreApplication::processEvents();

    std::atomic<int> running{count};
    QEventLoop loop;
    std::atomic<size_t> ringBytes{0};
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pumps;
    for (CPlayerChannel* channel : channels) {
        pumps.emplace_back([&, channel] {
            FeedAtLivePace(
                frames, [channel](const Bytes& frame) { channel->PC_InputData(frame.data(), int32_t(frame.size())); });
            ringBytes += channel->SmoothRingBytes();
            if (--running == 0) PostToUiThread([&loop] { loop.quit(); });
        });
    }
    // The user-interface thread paints until the last pump has fed its last frame.
    loop.exec();
    for (std::thread& pump : pumps) pump.join();
    for (CPlayerChannel* channel : channels) {
        channel->PC_Close();  // the smooth display shows what waits no more
        channel->Release();
    }
    QCoreApplication::processEvents();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return RunResult{CpuSeconds(RUSAGE_SELF) - cpuBefore, ringBytes, wall};
}

// One candidate way of converting a 4:2:0 picture to RGB32 at a cell's size.
using ConvertFunction =
    std::function<bool(const uint8_t* const planes[3], const int strides[3], int width, int height, QImage& out)>;
struct Candidate {
    const char* name;
    ConvertFunction convert;
};

ConvertFunction Swscale(int flags) {
    auto context = std::make_shared<SwsContextPtr>();
    return [context, flags](const uint8_t* const planes[3], const int strides[3], int width, int height, QImage& out) {
        context->reset(sws_getCachedContext(context->release(), width, height, AV_PIX_FMT_YUV420P, out.width(),
                                            out.height(), AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr));
        if (!*context) return false;
        uint8_t* dst[4] = {out.bits(), nullptr, nullptr, nullptr};
        int dstStrides[4] = {int(out.bytesPerLine()), 0, 0, 0};
        return sws_scale(context->get(), planes, strides, 0, height, dst, dstStrides) > 0;
    };
}

// libyuv's scaling in one step with the filter, then its conversion.
ConvertFunction LibyuvOneStep(libyuv::FilterMode filter) {
    auto scaled = std::make_shared<std::vector<uint8_t>>();
    return [scaled, filter](const uint8_t* const p[3], const int s[3], int w, int h, QImage& out) {
        const int cw = (out.width() + 1) / 2, ch = (out.height() + 1) / 2;
        scaled->resize(size_t(out.width()) * out.height() + 2 * size_t(cw) * ch);
        uint8_t* y = scaled->data();
        uint8_t* u = y + size_t(out.width()) * out.height();
        uint8_t* v = u + size_t(cw) * ch;
        libyuv::I420Scale(p[0], s[0], p[1], s[1], p[2], s[2], w, h, y, out.width(), u, cw, v, cw, out.width(),
                          out.height(), filter);
        return libyuv::I420ToARGB(y, out.width(), u, cw, v, cw, out.bits(), int(out.bytesPerLine()), out.width(),
                                  out.height()) == 0;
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
    if (status != 0 || yuv.size() != size_t(width) * height * 3 / 2) {
        std::fprintf(stderr, "ffmpeg could not decode the first picture\n");
        return;
    }
    const uint8_t* planes[3] = {yuv.data(), yuv.data() + width * height, yuv.data() + width * height * 5 / 4};
    const int strides[3] = {width, width / 2, width / 2};
    CPictureConverter converter;
    std::vector<Candidate> candidates{
        {"swscale bilinear", Swscale(SWS_BILINEAR)},
        {"swscale fast-bilinear", Swscale(SWS_FAST_BILINEAR)},
        {"swscale area", Swscale(SWS_AREA)},
        {"libyuv bilinear + I420ToARGB", LibyuvOneStep(libyuv::kFilterBilinear)},
        {"libyuv box + I420ToARGB", LibyuvOneStep(libyuv::kFilterBox)},
        {"exact 1/4|1/2, box + ARGB",
         [&converter](const uint8_t* const p[3], const int s[3], int w, int h, QImage& out) {
             return converter.Convert(p, s, w, h, out.width(), out.height(), out);
         }},
    };
    // Cells of one screen, and of a play window, whose borders take a few pixels.
    const int cells[][2] = {{1920, 1080}, {960, 540}, {480, 270}, {320, 180}, {958, 538}, {478, 268}};
    std::printf("conversion of one 1080p picture to RGB32 at the cell size, ms per picture:\n%30s", "");
    for (const auto& cell : cells) std::printf(" %10dx%-4d", cell[0], cell[1]);
    std::printf("\n");
    for (Candidate& candidate : candidates) {
        std::printf("%30s", candidate.name);
        for (const auto& cell : cells) {
            QImage out(cell[0], cell[1], QImage::Format_RGB32);
            candidate.convert(planes, strides, width, height, out);  // set-up outside the timing
            const int rounds = 40;
            const auto begin = std::chrono::steady_clock::now();
            for (int i = 0; i < rounds; ++i) candidate.convert(planes, strides, width, height, out);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() / rounds;
            std::printf(" %15.2f", ms);
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 8;
    std::string missing = MissingProgram("/usr/bin/ffmpeg", "ffmpeg");
    if (!missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 1;
    }
    TempFolder folder("playbench");
    // An H.264 clip of testsrc2 at that size (x264 veryfast, CABAC, no B-frames, a key frame every 2 s).
    auto makeClip = [&](const std::string& path, int width, int height) {
        std::ostringstream command;
        command << "/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=" << width << "x" << height
                << ":rate=25 -t " << seconds
                << " -c:v libx264 -preset veryfast -bf 0 -pix_fmt yuv420p -x264-params aud=1:keyint=50 -f h264 '"
                << path << "'";
        int status = 0;
        RunCommand(command.str(), &status);
        return status == 0;
    };
    const std::string clip = folder.File("hd.h264"), clip720 = folder.File("hd720.h264");
    if (!makeClip(clip, 1920, 1080) || !makeClip(clip720, 1280, 720)) {
        std::fprintf(stderr, "ffmpeg could not make the clips\n");
        return 1;
    }
    const bool brief = argc > 3 && std::strcmp(argv[3], "--brief") == 0;
    if (!brief) PrintConversionCandidates(clip, folder.File(""));
    struct Row {
        int streams;
        const std::string* clip;
        uint16_t width, height;
    };
    std::vector<Row> rows{
        {1, &clip, 1920, 1080}, {4, &clip, 1920, 1080}, {16, &clip, 1920, 1080}, {36, &clip720, 1280, 720}};
    if (argc > 2) rows = {{std::atoi(argv[2]), &clip, 1920, 1080}};
    std::printf("x264 (veryfast, CABAC) at 25 pictures per second, %d s per stream, cells of one 1920x1080 screen\n",
                seconds);
    std::printf(
        "ratio: ours against ffmpeg-1 (one thread, as fast as it can); ffmpeg-1 paced: the same at 25 "
        "pictures per second (-re), as live pictures come; vs paced: ours against that (the median of the runs, "
        "each beside its own paced ffmpeg run, and their spread); decode alone: our decoder fed as the engine is, "
        "pictures dropped, and its ratio against ffmpeg-1; paced RGB: ffmpeg-1 paced converting each picture to "
        "32-bit RGB at its own size, as a client that shows it must, and vs RGB ours against that; rings: the most "
        "of the runs. Aim: vs paced at most "
        "1.10, rings at most 8 MiB per stream\n");
    std::printf("%8s %6s %7s %12s %15s %15s %12s %7s %9s %17s %4s %10s %9s %13s %11s %17s %12s %7s\n", "streams",
                "size", "smooth", "ours ms/pic", "ffmpeg-1 ms/pic", "ffmpeg-1 paced", "ffmpeg-auto", "ratio",
                "vs paced", "vs paced spread", "runs", "paced RGB", "vs RGB", "decode alone", "its ratio",
                "rings MiB/stream", "peak RSS MiB", "wall s");
    bool measured = true;
    for (const Row& row : rows) {
        const std::vector<Bytes> frames =
            WrapVideo(SplitAccessUnits(ReadFileBytes(*row.clip)), 1, row.width, row.height);
        const double pictures = double(frames.size());
        // ffmpeg's cost per picture without its start (loading, probing): a run
        // that decodes one picture is taken off.
        // The least of three runs each, since other work on the machine only adds.
        auto perPicture = [&](const char* threads) {
            double all = 1e9, start = 1e9;
            for (int i = 0; i < (brief ? 1 : 3); ++i) {
                all = std::min(all, FfmpegCpu(*row.clip, row.streams, threads));
                start = std::min(start, FfmpegCpu(*row.clip, row.streams, threads, "1"));
            }
            return (all - start) / row.streams / (pictures - 1) * 1000;
        };
        const double ffmpegOne = perPicture("1");
        const double ffmpegAuto = perPicture("0");
        const double decodeAlone = DecodeAloneCpu(frames, row.streams) / row.streams / pictures * 1000;
        // A short row (one stream: few pictures) swings from run to run: it
        // runs again, beside ffmpeg paced each time, until three runs in a row
        // agree within 5 % (at most kMostRuns), and prints the median and the spread.
        const bool shortRow = row.streams * seconds < 32;
        const int mostRuns = shortRow && !brief ? kMostRuns : 1;
        std::vector<RowRun> runs;
        auto steady = [&](int smooth) {
            if (runs.size() < 3) return false;
            std::vector<double> last;
            for (size_t i = runs.size() - 3; i < runs.size(); ++i) last.push_back(runs[i].ours[smooth] / runs[i].paced);
            const auto [low, high] = std::minmax_element(last.begin(), last.end());
            return *high - *low <= 0.05 * Median(last);
        };
        while (int(runs.size()) < mostRuns && !(steady(0) && steady(1))) {
            RowRun run{};
            // The same decoding at the pictures' own pace (it takes the clip's length).
            // Its start is the least of three short runs, even briefly: on a busy
            // machine one start alone cost more than a whole brief paced run.
            double pacedStart = 1e9;
            for (int i = 0; i < 3; ++i) pacedStart = std::min(pacedStart, FfmpegCpu(*row.clip, row.streams, "1", "1"));
            run.paced =
                (FfmpegCpu(*row.clip, row.streams, "1", "0", true) - pacedStart) / row.streams / (pictures - 1) * 1000;
            run.pacedRgb = (FfmpegCpu(*row.clip, row.streams, "1", "0", true, true) - pacedStart) / row.streams /
                           (pictures - 1) * 1000;
            for (int smooth : {0, 1}) {
                ResetPeakRss();
                const RunResult played = PlayStreams(frames, row.width, row.height, row.streams, smooth != 0);
                run.ours[smooth] = played.cpuSeconds / row.streams / pictures * 1000;
                run.rings[smooth] = double(played.ringBytes) / row.streams / (1024.0 * 1024.0);
                run.peak[smooth] = double(PeakRssKb()) / 1024.0;
                run.wall[smooth] = played.wallSeconds;
            }
            runs.push_back(run);
        }
        std::vector<double> paced, pacedRgb;
        for (const RowRun& run : runs) {
            paced.push_back(run.paced);
            pacedRgb.push_back(run.pacedRgb);
        }
        for (int smooth : {0, 1}) {
            std::vector<double> ours, ratios, rgbRatios, rings, peaks, walls;
            for (const RowRun& run : runs) {
                ours.push_back(run.ours[smooth]);
                ratios.push_back(run.ours[smooth] / run.paced);
                rgbRatios.push_back(run.ours[smooth] / run.pacedRgb);
                rings.push_back(run.rings[smooth]);
                peaks.push_back(run.peak[smooth]);
                walls.push_back(run.wall[smooth]);
            }
            const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
            measured = measured && Median(ours) > 0 && Median(paced) > 0 && *low > 0;
            std::printf(
                "%8d %6dp %7s %12.2f %15.2f %15.2f %12.2f %7.2f %9.2f %11.2f-%-5.2f %4zu %10.2f %9.2f %13.2f %11.2f "
                "%17.2f %12.1f %7.1f\n",
                row.streams, row.height, smooth ? "on" : "off", Median(ours), ffmpegOne, Median(paced), ffmpegAuto,
                Median(ours) / ffmpegOne, Median(ratios), *low, *high, runs.size(), Median(pacedRgb), Median(rgbRatios),
                decodeAlone, decodeAlone / ffmpegOne, *std::max_element(rings.begin(), rings.end()), Median(peaks),
                Median(walls));
            std::fflush(stdout);
        }
    }
    if (!measured) {
        std::printf("a figure of ours or of the paced reference was not above zero: not measured\n");
        return 1;
    }
    return 0;
}
