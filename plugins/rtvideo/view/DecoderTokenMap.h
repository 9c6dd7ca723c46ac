#pragma once
// Who may use a window's decoder: the live view, or the window's stream
// session that is about to close it. One token per video surface: 1 free for
// the view, 0 in use (by the view, or by a session that lost its stream).
// Tokens change only by one step at a time and atomically, so the user-interface
// thread and the sessions' worker threads never both hold a decoder.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "common/WinTypes.h"

class DecoderTokenMap {
public:
    // Puts the surface in with the token (kept when it is there already).
    void Add(HWND surface, int32_t token);
    // The surface's token; a surface not yet known is added with 0.
    int32_t Token(HWND surface);
    // From 1 to 0: true when taken.
    bool Take(HWND surface);
    // Any non-zero token one step down (recording and snapshots): true when taken.
    bool TakeAny(HWND surface);
    // From 0 to 1: true when given back.
    bool GiveBack(HWND surface);
    void Clear();
    size_t Size() const;

private:
    std::atomic<int32_t>& Slot(HWND surface);

    mutable std::mutex m_mutex;  // guards the map's structure; tokens are atomics
    std::map<HWND, std::unique_ptr<std::atomic<int32_t>>> m_tokens;
};
