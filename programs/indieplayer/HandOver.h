#pragma once
// The hand-over between two starts of the player: the running player listens
// on a local socket in the user's private runtime folder (0700), so only the
// same user can reach it; a second start sends its path there. A message is
// a 4-byte little-endian length and that many bytes of UTF-8 path.
#include <cstdint>
#include <string>

constexpr uint32_t kMaxHandOverBytes = 4096;

// "<runtime folder>player.sock", "" when the user has no private runtime folder.
std::string PlayerSocketPath(const std::string& runtimeFolder);

// The message for `path` (cut to kMaxHandOverBytes).
std::string HandOverMessage(const std::string& path);

// Sends `path` to the player listening at `socketPath` and waits until it has
// read it. False when no player listens there or it does not answer in time.
bool HandOverToRunningPlayer(const std::string& socketPath, const std::string& path, int timeoutMs);
