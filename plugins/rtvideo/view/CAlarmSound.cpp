#include "plugins/rtvideo/view/CAlarmSound.h"

#include <algorithm>

#include "platform/audio/AudioPlayback.h"
#include "platform/audio/WaveFile.h"

namespace {
constexpr size_t kChunkMs = 20;  // a newer alarm interrupts within one chunk
}

CAlarmSound::~CAlarmSound() {
    RequestStop();
    JoinThreads();
}

void CAlarmSound::Play(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ending) return;
    m_path = path;
    ++m_generation;
    if (!CZThreadOwner::Started()) StartNamedThread("alarm-sound", [this] { Run(); });
    m_wake.notify_all();
}

void CAlarmSound::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path.clear();
    ++m_generation;
    m_wake.notify_all();
}

void CAlarmSound::RequestStop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
        ++m_generation;
        m_wake.notify_all();
    }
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
    uint64_t seen = 0;
    CAudioPlayback playback;
    for (;;) {
        std::string path;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_ending || m_generation != seen; });
            if (m_ending) return;
            seen = m_generation;
            path = m_path;
            if (!path.empty()) ++m_started;
        }
        if (path.empty()) continue;
        WaveSamples wave;
        // A file that cannot be played stays silent.
        if (!ReadWaveFile(path, wave) || !playback.Open(wave.sampleRate, wave.channels, "alarm")) continue;
        const size_t chunk = std::max<size_t>(wave.sampleRate * wave.channels * kChunkMs / 1000, wave.channels);
        bool interrupted = false;
        for (size_t at = 0; at < wave.samples.size(); at += chunk) {
            if (!StillWanted(seen)) {
                interrupted = true;
                break;
            }
            if (!playback.Write(wave.samples.data() + at, std::min(chunk, wave.samples.size() - at))) break;
        }
        // An interrupted sound is cut off at once; a finished one plays out.
        if (!interrupted) playback.Drain();
        playback.Close();
    }
}
