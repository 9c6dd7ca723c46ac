#pragma once
// The alarm sound: plays a wave file of the installation on the sound output
// (PulseAudio) in the background, for an alarm or the settings' test button.
// A new Play stops what still plays and starts the file from the beginning;
// Stop silences it. Neither waits for the player thread, so a burst of alarms
// never holds up the user-interface thread; only the destructor joins it, and
// it interrupts what the player waits for on the sound server, so a stalled
// server does not hold it either. The files are read once (CWaveCache).
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "common/ZThreadOwner.h"
#include "plugins/rtvideo/models/CWaveCache.h"
#include "platform/audio/AudioInterrupt.h"

class CAlarmSound : public CZThreadOwner {
public:
    CAlarmSound() = default;
    ~CAlarmSound() override;

    // Silences what plays and starts the file; false (logged) when it cannot
    // be read as 16-bit PCM, and then nothing sounds.
    bool Play(const std::string& path);
    void Stop();
    void RequestStop() override;

    // How many sounds the player has started, and files read from disk (tests).
    uint64_t SoundsStarted() const;
    uint64_t FilesRead() const { return m_files.Reads(); }

private:
    // Hands the sound (null: silence) to the player thread.
    void Hand(std::shared_ptr<const WaveSamples> sound);
    void Run();
    // False when a newer request (or the end) arrived since `generation`.
    bool StillWanted(uint64_t generation);

    CWaveCache m_files;  // the caller's thread only
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<const WaveSamples> m_sound;  // what the player starts next; null: nothing
    uint64_t m_generation = 0;                   // one more for every Play or Stop
    uint64_t m_started = 0;
    bool m_ending = false;
    CAudioInterrupt m_interrupt;  // the player thread's, fired by RequestStop
};
