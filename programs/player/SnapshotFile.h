#pragma once
// Snapshots are written first to a file of a unique name in the user's own
// private folder, never to a name another user could guess and plant.
#include <ctime>
#include <string>

// A new empty 0600 file "<folder>snapshot-XXXXXX.jpg" (folder ends with "/"),
// or "" when it cannot be made.
std::string MakeSnapshotFile(const std::string& folder);

// Copies the snapshot to `destination` (replacing a file there); true when
// every byte arrived. A new file gets the user's usual mode (the umask's).
bool CopySnapshot(const std::string& snapshot, const std::string& destination);

// The file the save dialog proposes: "snapshot-<date>-<time>.jpg" (local time)
// in the pictures folder, or in the home folder when there is no pictures folder.
std::string ProposedSnapshotPath(const std::string& picturesFolder, const std::string& homeFolder, time_t now);
