#pragma once
// The single-instance player launcher: the first start of the user runs the
// player window until it is closed and takes the files later starts hand
// over; a later start hands its path to it and ends.
#include <string>

#include "platform/SharedLibrary.h"

// Made before the application and gone after it: the player's library must
// stay loaded until the application has dropped the calls the library still
// had queued for the window's thread when the window closed.
class CIndiePlayerApp {
public:
    // Runs for the command line's path (may be empty); the exit status: 0, or
    // 1 when the player cannot be run (no private runtime folder, no library).
    int Run(const std::string& path);

private:
    SharedLibrary m_library;
};
