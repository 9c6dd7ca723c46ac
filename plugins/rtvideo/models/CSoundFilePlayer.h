#pragma once
// Plays one sound file of the installation at a time through the platform's
// sound (PulseAudio), on a thread of its own so the caller never waits. A
// missing or unreadable file is logged and not played.
#include <string>

#include "common/ZThreadOwner.h"

class CSoundFilePlayer : private CZThreadOwner {
public:
    CSoundFilePlayer() = default;
    ~CSoundFilePlayer() override;

    // Stops what plays and starts the file; false (logged) when it cannot be read.
    bool Play(const std::string& path);
    // Ends the sound at once and waits for its thread.
    void Stop();
    // Waits until the sound has been played (tests).
    void WaitUntilPlayed();
};
