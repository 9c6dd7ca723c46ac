#pragma once
// A wall sink that keeps nothing, for runs that only need the answers to
// come (benchmarks, soaks); it counts the screens the wall described.
#include "plugins/tvwall/models/CNullWallSink.h"

class NullWallSink : public CNullWallSink {
public:
    void OnScreenInfo(const ST_SCREEN_INFO&, float, float, float, float) override { ++screens; }
    int screens = 0;
};
