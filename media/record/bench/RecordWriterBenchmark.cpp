// Figures of the recording writers: one recording of 1080p25 H.264 at
// 8 Mbit/s with G.711 A-law audio (a 10-second clip made by x264 and repeated
// with running frame numbers and times) written through the Matroska writer
// (ZevoRecordMKV, loaded as it ships), the AVI writer and the raw writer into
// a temporary folder, and, as the reference in the same run, ffmpeg remuxing
// the same stream (the clip repeated, as elementary files) to Matroska with
// -c copy; its CPU is the child's.
//
// Per writer: MB/s, CPU seconds per MB, WriteFrame p50/p99, peak resident
// memory while writing (the process's peak is reset before each writer), and
// the time Close takes.
//
//   build/bench/RecordWriterBenchmark [seconds of recording, default 3600]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestMedia.h"
#include "record/CH264ToAvi.h"
#include "record/CMatroskaRec.h"
#include "record/CPrivateRec.h"
#include "stream/ZFrameHeader.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClipSeconds = 10;
// A-law takes one byte per sample: 8000 x 0.040 = 320.
constexpr size_t kAudioBytesPerFrame = 320;  // 40 ms at 8000 samples per second

// User plus system time so far, of this process or of its children. Children count only once they
// have ended and been waited for, and the total never restarts, so callers take the difference of
// two readings.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long FileSize(const std::string& path) {
    // Opened at its end, the stream's position is the file's size. A file that cannot be opened
    // counts as 0.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? long(in.tellg()) : 0;
}

// One clip cut up for the writers: `keys[i]` belongs to `units[i]`, and the sound of unit i starts
// at byte i x 320 of `alaw`.
struct Clip {
    std::vector<Bytes> units;
    std::vector<bool> keys;
    Bytes alaw;
};

// Results of one run. A figure left at 0 means "not measured", and Print leaves its column out;
// the ffmpeg run fills in just size, time and CPU.
struct Figures {
    double megabytes = 0;
    double seconds = 0;
    double cpu = 0;
    double p50 = 0, p99 = 0;
    long peakKb = 0;
    long baseKb = 0;  // resident before Open
    double closeMs = 0;
    double stoppedAt = 0;  // seconds of recording when the size limit refused a frame
};

void Print(const char* name, const Figures& f) {
    // The two rates divide by the time and by the size, so neither may be 0. Megabytes here are
    // 10^6 bytes, while the memory figures below divide kB by 1024.
    std::printf("%-22s %9.1f MB %8.1f MB/s %8.4f CPU s/MB", name, f.megabytes, f.megabytes / f.seconds,
                f.cpu / f.megabytes);
    if (f.p99 > 0) std::printf("   WriteFrame p50 %6.1f us p99 %7.1f us", f.p50, f.p99);
    if (f.peakKb > 0)
        std::printf("   peak RSS %6.1f MB (%5.1f MB before Open)", double(f.peakKb) / 1024, double(f.baseKb) / 1024);
    if (f.closeMs > 0) std::printf("   Close %7.1f ms", f.closeMs);
    if (f.stoppedAt > 0) std::printf("   (size limit reached after %.0f s)", f.stoppedAt);
    std::printf("\n");
    // Shows the line now, since the next run may take long.
    std::fflush(stdout);
}

// Writes `seconds` of the clip, repeated, through one writer.
Figures RunWriter(IZRecordMKV* writer, const std::string& path, const Clip& clip, int seconds) {
    Figures figures;
    RecordWriterParam param{1920, 1080, 8000.0f};
    writer->SetParam(&param);
    ResetPeakMemory();
    figures.baseKb = MemoryKb("VmRSS:");
    // Both clocks start before Open and stop after Release, so the header and the index are part
    // of the throughput and CPU figures.
    const double cpuStart = CpuSeconds(RUSAGE_SELF);
    const Clock::time_point start = Clock::now();
    if (writer->Open(path.c_str(), "wb+") != 0) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<float> latencies;
    // 3600 s make 90000 pictures and, with one sound frame per picture, 180000 latencies.
    // Reserving them here keeps the vector from being copied to a larger block in the middle of
    // the run.
    const size_t frames = size_t(seconds) * 25;
    latencies.reserve(frames * 2);
    // Shared by the calls of `write`: resize keeps the capacity, so the buffer stops growing once
    // the largest frame has passed.
    Bytes frame;
    auto write = [&](const Bytes& payload, size_t begin, size_t size, uint32_t number, uint32_t type, uint32_t codec,
                     uint64_t time) {
        ZFrameHeader header{};
        header.magic = kZFrameMagic;
        header.frameNumber = number;
        header.frameType = type;
        header.codec = codec;
        header.width = 1920;
        header.height = 1080;
        // The header holds the time in two parts: 1040000 becomes 1 s and 40000 microseconds.
        header.seconds = uint32_t(time / 1000000);
        header.microseconds = uint32_t(time % 1000000);
        header.payloadLength = uint32_t(size);
        frame.resize(sizeof header + size);
        std::memcpy(frame.data(), &header, sizeof header);
        std::memcpy(frame.data() + sizeof header, payload.data() + begin, size);
        // The latency covers WriteFrame alone. Building the frame above stays out of p50 and p99
        // but is part of the run's total time and CPU.
        Clock::time_point before = Clock::now();
        int result = writer->WriteFrame(frame.data(), int(frame.size()));
        latencies.push_back(std::chrono::duration<float, std::micro>(Clock::now() - before).count());
        return result;
    };
    const size_t clipFrames = clip.units.size();
    // A writer refuses every frame once its file passes 0x7F7FFFFE bytes: the recording ends there.
    for (size_t i = 0; i < frames; ++i) {
        // Times run on across the repeats of the clip: picture 0 is at 1 s, picture 25 at 2 s,
        // picture 250 (the clip's first again) at 11 s.
        const uint64_t time = 1000000 + uint64_t(i) * 40000;
        const Bytes& unit = clip.units[i % clipFrames];
        size_t audioAt = (i % clipFrames) * kAudioBytesPerFrame;
        // Picture and sound of one step share number and time. When the picture is refused, the ||
        // skips the sound and the run ends.
        if (write(unit, 0, unit.size(), uint32_t(i + 1), clip.keys[i % clipFrames] ? 1 : 2, kZFrameCodecH264, time) <
                0 ||
            write(clip.alaw, audioAt, kAudioBytesPerFrame, uint32_t(i + 1), kZFrameTypeAudio, kZFrameCodecPcma, time) <
                0) {
            // Picture 2500 refused means 100 s were recorded.
            figures.stoppedAt = double(i) / 25;
            break;
        }
    }
    const Clock::time_point closeStart = Clock::now();
    // The time printed as "Close" is that of Release, the last use of the writer here. The file's
    // size is read after it, when nothing more is written.
    writer->Release();
    const Clock::time_point end = Clock::now();
    figures.closeMs = std::chrono::duration<double, std::milli>(end - closeStart).count();
    figures.seconds = std::chrono::duration<double>(end - start).count();
    figures.cpu = CpuSeconds(RUSAGE_SELF) - cpuStart;
    figures.peakKb = MemoryKb("VmHWM:");
    // Taken from the file, not from the frames offered, so the rates also hold for a recording
    // that the size limit cut short.
    figures.megabytes = double(FileSize(path)) / 1e6;
    std::sort(latencies.begin(), latencies.end());
    // Pictures and sound are ranked together. With 180000 latencies p50 is entry 90000 and p99
    // entry 178200. At least one write has been timed by now, because main asks for 10 s or more.
    figures.p50 = latencies[latencies.size() / 2];
    figures.p99 = latencies[latencies.size() * 99 / 100];
    ::unlink(path.c_str());
    return figures;
}

// The same stream as elementary files: the clip repeated.
void WriteRepeated(const std::string& path, const std::string& clipPath, int times) {
    // Read once and written `times` over, so memory holds one clip and not the long stream.
    Bytes clip = ReadFileBytes(clipPath);
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < times; ++i) out.write(reinterpret_cast<const char*>(clip.data()), std::streamsize(clip.size()));
}

Figures RunFfmpeg(const std::string& h264, const std::string& alaw, const std::string& folder, int seconds) {
    Figures figures;
    // Rounded up to whole clips: 3605 s give 361 repeats, so ffmpeg may get up to 9 s more than
    // the writers.
    const int times = (seconds + kClipSeconds - 1) / kClipSeconds;
    const std::string longH264 = folder + "/long.h264", longAlaw = folder + "/long.alaw", out = folder + "/ffmpeg.mkv";
    WriteRepeated(longH264, h264, times);
    WriteRepeated(longAlaw, alaw, times);
    // Elementary streams carry no container times, so the rate and genpts supply them. The output
    // of both channels lands in `said` for the error message.
    std::string command = "/usr/bin/ffmpeg -nostdin -v error -y -fflags +genpts -framerate 25 -f h264 -i '" + longH264 +
                          "' -f alaw -ar 8000 -ac 1 -i '" + longAlaw + "' -map 0:v -map 1:a -c copy -f matroska '" +
                          out + "' 2>&1";
    // The children's total already holds the ffmpeg runs that made the clip, hence the difference.
    // The long inputs were written before this point and do not count.
    const double cpuStart = CpuSeconds(RUSAGE_CHILDREN);
    const Clock::time_point start = Clock::now();
    int status = 0;
    std::string said = RunCommand(command, &status);
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.cpu = CpuSeconds(RUSAGE_CHILDREN) - cpuStart;
    if (status != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", said.c_str());
        std::exit(1);
    }
    figures.megabytes = double(FileSize(out)) / 1e6;
    // At 8 Mbit/s an hour of video is about 3.6 GB, held twice here, so the files go before the
    // next writer starts.
    for (const std::string& path : {longH264, longAlaw, out}) ::unlink(path.c_str());
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    // A text that is no number reads as 0 and is raised to 10 s, one whole clip.
    const int seconds = argc > 1 ? std::max(kClipSeconds, std::atoi(argv[1])) : 3600;
    std::string missing = MissingProgram("/usr/bin/ffmpeg", "ffmpeg");
    if (!missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 1;
    }
    TempFolder folder("recbench");
    const std::string h264 = folder.File("clip.h264");
    const std::string alaw = folder.File("clip.alaw");
    int status = 0;
    // No B-frames, so pictures are stored in the order they are shown and the rising times fit. A
    // key frame comes every 25 pictures, a delimiter marks the start of each access unit, and
    // constant rate with filler keeps the stream near 8 Mbit/s.
    std::string said = RunCommand(
        "/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -t " +
            std::to_string(kClipSeconds) +
            " -c:v libx264 -preset ultrafast -bf 0 -pix_fmt yuv420p -b:v 8M -minrate 8M -maxrate 8M -bufsize 4M"
            " -x264-params aud=1:keyint=25:min-keyint=25:scenecut=0:nal-hrd=cbr:force-cfr=1 -f h264 '" +
            h264 + "' 2>&1",
        &status);
    said += RunCommand("/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000 -t " +
                           std::to_string(kClipSeconds) + " -ac 1 -f alaw '" + alaw + "' 2>&1",
                       &status);
    Clip clip;
    clip.units = SplitAccessUnits(ReadFileBytes(h264));
    for (const Bytes& unit : clip.units) clip.keys.push_back(IsKeyUnit(unit));
    clip.alaw = ReadFileBytes(alaw);
    // The one check on both ffmpeg runs, whose statuses are not looked at. It wants 250 units and
    // 80000 bytes of sound; with less sound RunWriter would read past the end of `alaw`.
    if (clip.units.size() != size_t(kClipSeconds) * 25 || clip.alaw.size() < clip.units.size() * kAudioBytesPerFrame) {
        std::fprintf(stderr, "test clip could not be made: %s\n", said.c_str());
        return 1;
    }
    // Measured, not assumed: a clip of 10000000 bytes prints as 8.00.
    double clipMbit = double(FileSize(h264)) * 8 / 1e6 / kClipSeconds;
    std::printf("%d s of 1920x1080 at 25 per second, H.264 at %.2f Mbit/s, G.711 A-law 8000/s; files in %s\n", seconds,
                clipMbit, folder.Path().c_str());

    CMatroskaRec loader;
    loader.SetModuleDir(ZEVO_BIN_DIR);
    // The writer comes from the library that `loader` loads, and `loader` lives until main
    // returns.
    IZRecordMKV* mkv = loader.CreateRecordMKV();
    if (mkv == nullptr) {
        std::fprintf(stderr, "ZevoRecordMKV.so cannot be loaded from %s\n", ZEVO_BIN_DIR);
        return 1;
    }
    Print("Matroska (ZevoRecordMKV)", RunWriter(mkv, folder.File("rec.mkv"), clip, seconds));
    Print("ffmpeg -c copy to mkv", RunFfmpeg(h264, alaw, folder.Path(), seconds));
    Print("AVI (CH264ToAvi)", RunWriter(new CH264ToAvi(), folder.File("rec.avi"), clip, seconds));
    Print("raw (CPrivateRec)", RunWriter(new CPrivateRec(), folder.File("rec.hbn"), clip, seconds));
    return 0;
}
