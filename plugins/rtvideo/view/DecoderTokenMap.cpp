/*
 * Finds a surface's counter under the mutex, then changes it outside the lock by
 * compare-and-exchange, so a refused step returns false and leaves the token as it was. Clear
 * frees the counters, so no other call may still be using one.
 */
#include "plugins/rtvideo/view/DecoderTokenMap.h"

std::atomic<int32_t>& DecoderTokenMap::Slot(HWND surface) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& slot = m_tokens[surface];
    if (!slot) slot = std::make_unique<std::atomic<int32_t>>(0);
    return *slot;  // the atomic stays where it is until Clear
}

void DecoderTokenMap::Add(HWND surface, int32_t token) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& slot = m_tokens[surface];
    if (!slot) slot = std::make_unique<std::atomic<int32_t>>(token);
}

int32_t DecoderTokenMap::Token(HWND surface) { return Slot(surface).load(); }

bool DecoderTokenMap::Take(HWND surface) {
    int32_t expected = 1;
    return Slot(surface).compare_exchange_strong(expected, 0);
}

bool DecoderTokenMap::TakeAny(HWND surface) {
    std::atomic<int32_t>& token = Slot(surface);
    // A failed exchange reloads value, so each retry starts from the current token; 2 becomes 1,
    // and 0 ends the loop.
    int32_t value = token.load();
    while (value != 0) {
        if (token.compare_exchange_weak(value, value - 1)) return true;
    }
    return false;
}

bool DecoderTokenMap::GiveBack(HWND surface) {
    int32_t expected = 0;
    return Slot(surface).compare_exchange_strong(expected, 1);
}

void DecoderTokenMap::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tokens.clear();
}

size_t DecoderTokenMap::Size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tokens.size();
}
