#pragma once
// A wall sink that keeps nothing, for runs that only need the answers to
// come (benchmarks, soaks); it counts the screens the wall described.
#include "plugins/tvwall/models/IWallConfigSink.h"

class NullWallSink : public IWallConfigSink {
public:
    void OnScreenInfo(const ST_SCREEN_INFO&, float, float, float, float) override { ++screens; }
    void OnDivisionInfo(int, int, int, const ST_DIVISION_INFO&, int) override {}
    void OnTwOperate(int, int, int, int, int, int) override {}
    void OnScreenOnline(int, int, int) override {}
    void OnScreenLock(int, int, int) override {}
    void OnTwPlay(int, int, int, int) override {}
    void OnFullScreenState(int, const ST_DIVISION_INFO&) override {}
    int screens = 0;
};
