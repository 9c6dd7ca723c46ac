#pragma once
// The sound set-up of the talk tests: a headless PulseAudio of the test's own
// with two null sinks, "talk_mic" whose monitor is the default source (what a
// test plays into it is what the microphone hears) and "talk_ear", the default
// sink (its monitor records what talk plays). pacat plays and records.
// Also tones, and how much of a recording is a tone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "PulseTestServer.h"
#include "TestMedia.h"

class TalkSoundServer {
public:
    // "" once the server and both sinks are up, else why not (naming the package).
    std::string Start();
    // Plays raw mono 16-bit `file` into the microphone; records what talk plays.
    std::string StartMouth(ChildProcess& pacat, uint32_t rate, const std::string& file);
    // Returns once recording runs.
    std::string StartEar(ChildProcess& pacat, uint32_t rate);
    // Plays standard input into the microphone; records what the microphone hears.
    std::string StartMouthFromInput(ChildProcess& pacat, uint32_t rate);
    std::string StartMicrophoneRecord(ChildProcess& pacat, uint32_t rate);
    // Writes `seconds` of a 1 kHz tone at `rate` into `file`.
    static void WriteTone(const std::string& file, uint32_t rate, uint32_t seconds);
    const std::string& Folder() const { return m_server.Folder(); }
    // Stops the server's process for at most `limitMs` (PulseTestServer::Stall).
    void Stall(int limitMs) { m_server.Stall(limitMs); }
    // pactl's answer to `command`; `ok` tells whether it succeeded.
    static std::string Pactl(const std::string& command, bool* ok = nullptr);

private:
    PulseTestServer m_server;
};

std::vector<int16_t> Tone(double frequency, uint32_t rate, size_t count, double amplitude);
// The share (0..1) of the samples' power at `frequency`.
double ToneShare(const std::vector<int16_t>& samples, double frequency, uint32_t rate);
// The largest share over the recording's 100 ms windows (a recording may begin with silence).
double BestToneShare(const std::vector<int16_t>& samples, double frequency, uint32_t rate);
std::vector<int16_t> SamplesOf(const std::string& bytes);
