#pragma once
#include "common/WinTypes.h"
#include "plugins/rtvideo/view/DecoderTokenMap.h"

// Holds a window's token for a scope and gives it back at the end.
class DecoderTokenHold {
public:
    DecoderTokenHold(DecoderTokenMap& map, HWND surface) : m_map(map), m_surface(surface) {
        m_held = map.Take(surface);
    }
    ~DecoderTokenHold() {
        if (m_held) m_map.GiveBack(m_surface);
    }
    DecoderTokenHold(const DecoderTokenHold&) = delete;
    DecoderTokenHold& operator=(const DecoderTokenHold&) = delete;
    bool Held() const { return m_held; }

private:
    DecoderTokenMap& m_map;
    HWND m_surface;
    bool m_held = false;
};
