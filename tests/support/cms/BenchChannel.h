#pragma once
// A benchmark's command channel to the simulator: made and connected, or null
// with the reason on standard error (a benchmark reports and ends; it has no
// assertions to fail).
#include <cstdint>
#include <cstdio>

#include "command/IZevoCommand.h"
#include "tests/support/cms/CmsSimulator.h"

inline IZevoCommand* ConnectBenchChannel(const cmssim::CmsSimulator& sim, uint32_t timeoutMs) {
    IZevoCommand* channel = ZevoCreateCommand();
    if (channel && channel->Connect("127.0.0.1", sim.Port(), timeoutMs) == 0) return channel;
    std::fprintf(stderr, "cannot connect to the simulator\n");
    if (channel) channel->Release();
    return nullptr;
}
