#pragma once
// Where a record session stands.
enum class SessionState : int {
    kIdle = 0,
    kPlaying = 1,
    kPaused = 2,
    kEnded = 3,
    kFailed = 4,
    kDownloading = 5,
    kStopping = 6,
};
