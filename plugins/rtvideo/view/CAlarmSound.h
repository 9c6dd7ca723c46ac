#pragma once
// The alarm sound: plays a wave file on the sound output in the background.
// A new Play stops what still plays and starts the file from the beginning;
// Stop silences it. Neither waits for the player thread, so a burst of alarms
// never holds up the user-interface thread; only the destructor joins it.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "common/ZThreadOwner.h"

class CAlarmSound : public CZThreadOwner {
public:
    CAlarmSound() = default;
    ~CAlarmSound() override;

    void Play(const std::string& path);
    void Stop();
    void RequestStop() override;

    // How many sounds the player has started (tests).
    uint64_t SoundsStarted() const;

private:
    void Run();
    // False when a newer request (or the end) arrived since `generation`.
    bool StillWanted(uint64_t generation);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_path;
    uint64_t m_generation = 0;  // one more for every Play or Stop
    uint64_t m_started = 0;
    bool m_ending = false;
};
