/*
 * Sets up the sound for talk tests and measures what was heard. Start must succeed first, since it
 * creates the sinks that the pacat helpers name; each helper then starts one child process that
 * plays into a sink or records from a monitor, as 16-bit mono. Recorded bytes pass through
 * SamplesOf to ToneShare or BestToneShare, which tell how much of the sound is the expected tone.
 */
#include "TalkAudioCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

std::string TalkSoundServer::Pactl(const std::string& command, bool* ok) {
    int status = 0;
    // Folding stderr into the output lets Start quote pactl's own error text in its message.
    std::string out = RunCommand("/usr/bin/pactl " + command + " 2>&1", &status);
    if (ok != nullptr) *ok = status == 0;
    return out;
}

std::string TalkSoundServer::Start() {
    std::string missing = MissingProgram("/usr/bin/pactl", "pulseaudio-utils");
    if (!missing.empty()) return missing;
    std::string error = m_server.Start();
    if (!error.empty()) return error;
    // The sinks are loaded before the defaults that refer to them, and the first command to fail
    // ends the set-up.
    for (const char* command : {"load-module module-null-sink sink_name=talk_mic rate=16000 channels=1",
                                "load-module module-null-sink sink_name=talk_ear rate=16000 channels=1",
                                "set-default-source talk_mic.monitor", "set-default-sink talk_ear"}) {
        bool ok = false;
        std::string out = Pactl(command, &ok);
        if (!ok) return std::string("pactl ") + command + ": " + out;
    }
    return {};
}

static std::string StartPacat(ChildProcess& pacat, const char* mode, const std::string& device, uint32_t rate,
                              const std::string& file) {
    std::vector<std::string> argv = {"/usr/bin/pacat",
                                     mode,
                                     "--device=" + device,
                                     "--raw",
                                     "--format=s16le",
                                     "--channels=1",
                                     "--rate=" + std::to_string(rate),
                                     "--latency-msec=20"};
    // Without a file, pacat plays its standard input or records to its standard output.
    if (!file.empty()) argv.push_back(file);
    std::string error;
    return pacat.Start(argv, error) ? std::string() : error;
}

std::string TalkSoundServer::StartMouth(ChildProcess& pacat, uint32_t rate, const std::string& file) {
    return StartPacat(pacat, "--playback", "talk_mic", rate, file);
}

std::string TalkSoundServer::StartEar(ChildProcess& pacat, uint32_t rate) {
    std::string error = StartPacat(pacat, "--record", "talk_ear.monitor", rate, "");
    if (!error.empty()) return error;
    // Recording has begun once its first 20 ms arrive: nothing played after
    // this returns is missed.
    std::string first;
    // At 8000 Hz this waits for 8000 / 50 * 2 = 320 bytes. They go into a local string and are not
    // handed to the caller.
    return pacat.ReadBytes(first, rate / 50 * 2, 20000) ? std::string() : "pacat recorded nothing within 20 s";
}

std::string TalkSoundServer::StartMouthFromInput(ChildProcess& pacat, uint32_t rate) {
    return StartPacat(pacat, "--playback", "talk_mic", rate, "");
}

std::string TalkSoundServer::StartMicrophoneRecord(ChildProcess& pacat, uint32_t rate) {
    return StartPacat(pacat, "--record", "talk_mic.monitor", rate, "");
}

void TalkSoundServer::WriteTone(const std::string& file, uint32_t rate, uint32_t seconds) {
    std::vector<int16_t> tone = Tone(1000, rate, static_cast<size_t>(rate) * seconds, 12000);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size() * 2));
}

// The amplitude must stay within 32767, because the cast to int16_t does not clamp.
std::vector<int16_t> Tone(double frequency, uint32_t rate, size_t count, double amplitude) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate));
    return samples;
}

// Correlates the samples with a cosine and a sine, so the tone's phase does not matter. For a pure
// tone of amplitude A over N samples in whole periods, c * c + s * s is (A * N / 2) squared and
// total is A * A * N / 2, which makes the result 1.
double ToneShare(const std::vector<int16_t>& samples, double frequency, uint32_t rate) {
    double c = 0, s = 0, total = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        double phase = 2 * M_PI * frequency * static_cast<double>(i) / rate;
        c += samples[i] * std::cos(phase);
        s += samples[i] * std::sin(phase);
        total += double(samples[i]) * samples[i];
    }
    // Empty or silent input would otherwise divide zero by zero.
    if (total <= 0) return 0;
    return 2 * (c * c + s * s) / (static_cast<double>(samples.size()) * total);
}

double BestToneShare(const std::vector<int16_t>& samples, double frequency, uint32_t rate) {
    // At 8000 Hz a window is 800 samples and the next starts 400 later, so neighbours overlap by
    // half. A recording shorter than one window gives 0. The rate must be at least 20, or the step
    // becomes 0 and the loop cannot advance.
    const size_t window = rate / 10;
    double best = 0;
    for (size_t at = 0; at + window <= samples.size(); at += window / 2) {
        std::vector<int16_t> part(samples.begin() + static_cast<long>(at),
                                  samples.begin() + static_cast<long>(at + window));
        best = std::max(best, ToneShare(part, frequency, rate));
    }
    return best;
}

std::vector<int16_t> SamplesOf(const std::string& bytes) {
    // An odd last byte is left out: 5 bytes give 2 samples. The copy keeps the machine's byte
    // order, which matches pacat's s16le on little-endian machines.
    std::vector<int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}
