#pragma once
// Keeps the screens a list load reads, for a load on a worker whose result
// the user-interface thread puts on the wall afterwards; every notice is ignored.
#include <utility>
#include <vector>

#include "plugins/tvwall/models/CNullWallSink.h"

class CScreenListSink : public CNullWallSink {
public:
    void OnScreenInfo(const ST_SCREEN_INFO& screen, float x, float y, float length, float width) override {
        m_screens.push_back({screen, x, y, length, width});
    }
    std::vector<PlacedScreen> TakeScreens() { return std::move(m_screens); }

private:
    std::vector<PlacedScreen> m_screens;
};
