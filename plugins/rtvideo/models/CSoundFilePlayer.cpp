/*
 * Loads the whole file on the caller's thread and then plays it on a new thread, one thread per
 * sound. The thread shares ownership of the samples and polls the stop request between writes.
 */
#include "plugins/rtvideo/models/CSoundFilePlayer.h"

#include <algorithm>
#include <memory>

#include "common/LogWrite.h"
#include "platform/audio/AudioPlayback.h"
#include "platform/audio/WaveFile.h"

CSoundFilePlayer::~CSoundFilePlayer() { Stop(); }

bool CSoundFilePlayer::Play(const std::string& path) {
    Stop();
    auto sound = std::make_shared<WaveSamples>();
    if (!ReadWaveFile(path, *sound)) {
        LogWrite("the sound file %s is not played: it cannot be read as 16-bit PCM", path.c_str());
        return false;
    }
    return StartNamedThread("sound file", [this, sound, path] {
        CAudioPlayback playback;
        if (!playback.Open(sound->sampleRate, sound->channels, "Zevo alarm sound")) {
            LogWrite("the sound file %s is not played: no sound server", path.c_str());
            return;
        }
        // Written in tenths of a second, so a stop ends the sound soon.
        const size_t step = std::max<size_t>(sound->sampleRate / 10 * sound->channels, sound->channels);
        for (size_t at = 0; at < sound->samples.size(); at += step) {
            if (WaitForStop(0)) return;
            const size_t count = std::min(step, sound->samples.size() - at);
            if (!playback.Write(sound->samples.data() + at, count)) return;
        }
        if (!WaitForStop(0)) playback.Drain();
    });
}

void CSoundFilePlayer::Stop() {
    RequestStop();
    JoinThreads();
    // Cleared only after the join: earlier, the running thread could miss the request, and left
    // set, it would end the next sound at its first check.
    ResetStopRequest();
}

void CSoundFilePlayer::WaitUntilPlayed() {
    JoinThreads();
    ResetStopRequest();
}
