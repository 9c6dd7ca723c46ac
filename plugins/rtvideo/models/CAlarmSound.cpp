/*
 * Hands sounds from the calling thread to one long-lived player thread through a single slot
 * guarded by m_mutex. Each request replaces the slot and raises m_generation; the player remembers
 * the generation it took and checks it between chunks, so it drops an outdated sound and returns
 * for the newest. Ending sets m_ending, which also makes later requests do nothing.
 */
#include "plugins/rtvideo/models/CAlarmSound.h"

#include <algorithm>
#include <vector>

#include "common/LogWrite.h"
#include "platform/audio/AudioPlayback.h"

namespace {
constexpr size_t kChunkMs = 20;  // a newer alarm interrupts within one chunk
}

CAlarmSound::~CAlarmSound() {
    RequestStop();
    JoinThreads();
}

bool CAlarmSound::Play(const std::string& path) {
    const uint64_t reads = m_files.Reads();
    std::shared_ptr<const WaveSamples> sound = m_files.Get(path);
    if (!sound) {
        // Once per file, not once per alarm.
        if (m_files.Reads() != reads || path.empty())
            LogWrite("the sound file %s is not played: it cannot be read as 16-bit PCM", path.c_str());
        Stop();
        return false;
    }
    Hand(std::move(sound));
    return true;
}

void CAlarmSound::Stop() { Hand(nullptr); }

void CAlarmSound::Hand(std::shared_ptr<const WaveSamples> sound) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ending) return;
    m_sound = std::move(sound);
    ++m_generation;
    // The thread starts with the first real sound, so a Stop before any Play creates none.
    if (m_sound && !CZThreadOwner::Started()) StartNamedThread("alarm-sound", [this] { Run(); });
    m_wake.notify_all();
}

void CAlarmSound::RequestStop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so the player cannot miss the wake-up between testing its condition
        // and going to sleep.
        m_ending = true;
        ++m_generation;
        m_wake.notify_all();
    }
    m_interrupt.Interrupt();
    CZThreadOwner::RequestStop();
}

uint64_t CAlarmSound::SoundsStarted() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_started;
}

bool CAlarmSound::StillWanted(uint64_t generation) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_ending && m_generation == generation;
}

void CAlarmSound::Run() {
    CAudioInterrupt::Scope interruptible(m_interrupt);
    uint64_t seen = 0;
    CAudioPlayback playback;
    for (;;) {
        std::shared_ptr<const WaveSamples> sound;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_ending || m_generation != seen; });
            if (m_ending) return;
            // Requests that pile up during a chunk collapse: if the generation went from 1 to 4,
            // only the sound of 4 is started.
            seen = m_generation;
            sound = m_sound;
            if (sound) ++m_started;
        }
        if (!sound) continue;
        if (!playback.Open(sound->sampleRate, sound->channels, "Zevo alarm sound")) {
            LogWrite("the alarm sound is not played: no sound server");
            continue;
        }
        const std::vector<int16_t>& samples = sound->samples;
        // Samples count all channels: 8000 Hz stereo gives 8000 * 2 * 20 / 1000 = 320. The lower
        // bound keeps the step above zero at very low rates, or the loop would not advance.
        const size_t chunk = std::max<size_t>(sound->sampleRate * sound->channels * kChunkMs / 1000, sound->channels);
        bool interrupted = false;
        for (size_t at = 0; at < samples.size(); at += chunk) {
            if (!StillWanted(seen)) {
                interrupted = true;
                break;
            }
            if (!playback.Write(samples.data() + at, std::min(chunk, samples.size() - at))) break;
        }
        // An interrupted sound is cut off at once; a finished one plays out.
        if (!interrupted) playback.Drain();
        playback.Close();
    }
}
