// One talk against the fake talk device, which sends every frame back: tone
// bursts go into the microphone (a PulseAudio null sink's monitor), travel to
// the device and back, and are heard at the speaker (another null sink's
// monitor). Prints mouth-to-ear latency (mean, p99) beside the same sound rig
// without the talk, blocks lost on the way, CPU, open files and the size of
// kol_talk.log every 10 seconds, so a leak or drift shows as a rising column.
// Latency is timed from the microphone's own recording to the ear's, so the
// figure is the delay the talk adds (capture fragments, network, received
// queue, playback buffer); the reference times the microphone against itself.
//
//   build/bench/TalkSoakBenchmark [seconds]     (default 60; 600 for the 10-minute soak)
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "FakeTalkDevice.h"
#include "TalkAudioCheck.h"
#include "talk/zevotalk/ZevoTalk.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kRate = 8000;
constexpr uint32_t kStepSamples = 40;  // 5 ms
constexpr int kBurstEverySteps = 200;  // one burst a second
constexpr int kBurstSteps = 20;        // of 100 ms

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int OpenFiles() {
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return -1;
    int count = 0;
    while (dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    closedir(folder);
    return count - 1;  // less the one listing them
}

long FileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Latencies {
    std::vector<double> ms;
    std::vector<double> byMinute[16];  // the 10-minute soak's drift, minute by minute
    int bursts = 0;
    void Add(double atSeconds, double latencyMs) {
        ms.push_back(latencyMs);
        byMinute[std::min(15, static_cast<int>(atSeconds / 60))].push_back(latencyMs);
    }
    void PrintByMinute() const {
        std::printf("mean latency by minute:");
        for (const auto& minute : byMinute) {
            if (minute.empty()) continue;
            double sum = 0;
            for (double v : minute) sum += v;
            std::printf(" %.0f", sum / static_cast<double>(minute.size()));
        }
        std::printf(" ms\n");
    }
    void Print(const char* name) {
        if (ms.empty()) {
            std::printf("%-28s no burst heard of %d\n", name, bursts);
            return;
        }
        std::sort(ms.begin(), ms.end());
        double mean = 0;
        for (double v : ms) mean += v;
        mean /= static_cast<double>(ms.size());
        double p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(std::ceil(0.99 * ms.size())) - 1)];
        std::printf("%-28s mean %6.1f ms  p99 %6.1f ms  heard %zu of %d bursts\n", name, mean, p99, ms.size(), bursts);
    }
};

// When bursts begin in a recording read as it comes: the arrival of the
// first loud 5 ms after at least 300 ms of quiet.
struct Onsets {
    explicit Onsets(ChildProcess* from) : source(from) {}
    ChildProcess* source;
    bool loud = false;
    int quiet = 0;
    std::vector<Clock::time_point> times;

    void ReadAvailable() {
        std::string heard;
        while (source->ReadBytes(heard, kStepSamples * 2, 0)) {
            std::vector<int16_t> chunk = SamplesOf(heard);
            double energy = 0;
            for (int16_t sample : chunk) energy += double(sample) * sample;
            const bool now = std::sqrt(energy / static_cast<double>(chunk.size())) > 2000;
            if (now && !loud && quiet >= 60) times.push_back(Clock::now());
            quiet = now ? 0 : quiet + 1;
            loud = now;
        }
    }
};

// Plays bursts into the microphone in real time, 5 ms at a time, and times
// each burst's onset twice: as the microphone hears it (`mic`, the null
// sink's monitor) and at the far end (`ear`). Their difference is the delay
// between the two, free of how far ahead the sound server renders. Bursts of
// the first 3 s (the streams settle, the talk connects) are not counted.
// `report` runs every 10 s.
template <class Report>
Latencies Run(ChildProcess& mouth, ChildProcess& mic, ChildProcess& ear, int seconds, Report report) {
    std::vector<int16_t> tone = Tone(1000, kRate, kStepSamples * kBurstSteps, 12000);
    std::vector<int16_t> silence(kStepSamples, 0);
    Onsets heardByMic(&mic), heardByEar(&ear);
    const Clock::time_point start = Clock::now();
    const Clock::time_point counted = start + std::chrono::seconds(3);
    const int warmUp = 3 * 200;
    const int steps = warmUp + seconds * 200;
    for (int step = 0; step < steps; ++step) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(5000LL * step));
        const int inCycle = step % kBurstEverySteps;
        mouth.WriteInput(inCycle < kBurstSteps ? tone.data() + inCycle * kStepSamples : silence.data(),
                         kStepSamples * 2);
        heardByMic.ReadAvailable();
        heardByEar.ReadAvailable();
        if (step > warmUp && (step - warmUp) % 2000 == 0) report((step - warmUp) / 200);
    }
    Latencies result;
    result.bursts = seconds * 200 / kBurstEverySteps;
    for (Clock::time_point said : heardByMic.times) {
        if (said < counted) continue;
        auto heard = std::lower_bound(heardByEar.times.begin(), heardByEar.times.end(), said);
        if (heard != heardByEar.times.end() && Ms(*heard - said) < 900)
            result.Add(Ms(said - counted) / 1000, Ms(*heard - said));
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 60;
    TempFolder folder("talk-soak");
    setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    TalkSoundServer sound;
    std::string error = sound.Start();
    if (!error.empty()) {
        std::fprintf(stderr, "TalkSoakBenchmark: %s\n", error.c_str());
        return 1;
    }
    // koltalk logs beside the program, into its log folder.
    char exe[4096] = {};
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string logDir = length > 0 ? std::string(exe, static_cast<size_t>(length)) : std::string(".");
    logDir.erase(logDir.rfind('/'));
    mkdir((logDir + "/log").c_str(), 0700);
    const std::string logPath = logDir + "/log/kol_talk.log";

    // Reference: the same rig, the microphone heard directly.
    {
        ChildProcess mouth, mic, ear;
        sound.StartMouthFromInput(mouth, kRate);
        sound.StartMicrophoneRecord(mic, kRate);
        sound.StartMicrophoneRecord(ear, kRate);
        Latencies reference = Run(mouth, mic, ear, 10, [](int) {});
        reference.Print("reference (mic to mic)");
    }

    FakeTalkDevice device;
    FakeTalkDevice::Options options;
    options.echo = true;
    device.Start(options);
    IZTalkBase* talk = ZCreateTalk();
    if (talk == nullptr || talk->Init() != 0) return 1;
    ChildProcess mouth, mic, ear;
    sound.StartMouthFromInput(mouth, kRate);
    sound.StartMicrophoneRecord(mic, kRate);
    sound.StartEar(ear, kRate);
    if (talk->StartTalk("127.0.0.1", device.Port(), "PU-SOAK", 0, "ZevoPlayCtrlTav") != 0) {
        std::fprintf(stderr, "TalkSoakBenchmark: StartTalk failed\n");
        return 1;
    }
    const double cpuStart = CpuSeconds();
    const long logStart = FileSize(logPath);
    auto lastCpu = cpuStart;
    std::printf("%8s %8s %10s %8s %10s\n", "seconds", "cpu %", "open files", "frames", "log bytes");
    Latencies talkLatency = Run(mouth, mic, ear, seconds, [&](int at) {
        double cpu = CpuSeconds();
        std::printf("%8d %8.1f %10d %8zu %10ld\n", at, (cpu - lastCpu) * 10, OpenFiles(), device.FrameCount(),
                    FileSize(logPath) - logStart);
        std::fflush(stdout);
        lastCpu = cpu;
    });
    const double cpu = CpuSeconds() - cpuStart;
    talk->StopTalk();

    // Blocks lost between capture and device: gaps in the sequence numbers.
    auto frames = device.Frames();
    size_t lost = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].sequence > frames[i - 1].sequence + 1) lost += frames[i].sequence - frames[i - 1].sequence - 1;
    talkLatency.Print("talk (mic to ear)");
    talkLatency.PrintByMinute();
    std::printf("frames at the device %zu (expected about %d), lost in sequence %zu, connections %zu\n", frames.size(),
                seconds * 50, lost, device.Connections());
    std::printf("CPU %.1f %% of one core over %d s; kol_talk.log grew %ld bytes\n", 100 * cpu / seconds, seconds,
                FileSize(logPath) - logStart);
    talk->Release();
    return 0;
}
