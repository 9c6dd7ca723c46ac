#pragma once
// Snapshots are written first to a file of a unique name in the user's own
// private folder, never to a name another user could guess and plant.
#include <string>

// A new empty 0600 file "<folder>snapshot-XXXXXX.jpg" (folder ends with "/"),
// or "" when it cannot be made.
std::string MakeSnapshotFile(const std::string& folder);

// Copies the snapshot to `destination` (replacing a file there); true when
// every byte arrived.
bool CopySnapshot(const std::string& snapshot, const std::string& destination);
