#pragma once
// A sink that takes nothing: for a wall client that only loads lists (a
// worker's load hears no notices) and for runs without a wall.
#include "plugins/tvwall/models/IWallConfigSink.h"

class CNullWallSink : public IWallConfigSink {
public:
    void OnScreenInfo(const ST_SCREEN_INFO&, float, float, float, float) override {}
    void OnDivisionInfo(int, int, int, const ST_DIVISION_INFO&, int) override {}
    void OnTwOperate(int, int, int, int, int, int) override {}
    void OnScreenOnline(int, int, int) override {}
    void OnScreenLock(int, int, int) override {}
    void OnTwPlay(int, int, int, int) override {}
    void OnFullScreenState(int, const ST_DIVISION_INFO&) override {}
};
