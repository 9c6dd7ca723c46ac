#pragma once
// A benchmark's command channel to the simulator: made and connected, or null
// with the reason on standard error (a benchmark reports and ends; it has no
// assertions to fail).
#include <cstdint>
#include <cstdio>

#include "command/IZevoCommand.h"
#include "tests/support/cms/CmsSimulator.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

inline IZevoCommand* ConnectBenchChannel(const cmssim::CmsSimulator& sim, uint32_t timeoutMs) {
    IZevoCommand* channel = ZevoCreateCommand();
    if (channel && channel->Connect("127.0.0.1", sim.Port(), timeoutMs) == 0) return channel;
    std::fprintf(stderr, "cannot connect to the simulator\n");
    if (channel) channel->Release();
    return nullptr;
}

// The heartbeat a logged-in client sends at each beat. The channel takes a
// link that has sent nothing for three beats as lost and connects again,
// losing what was on its way: a benchmark that shortens the beat sends them.
inline void SendBenchHeartbeat(IZevoCommand* channel, int sequence) {
    ZXmlPtr<IZXmlParser> parser(ZevoCreateParser());
    IZXmlDocument* heart = nullptr;
    IZXmlElement* root = parser ? parser->CreateMessage(&heart, "CuHeart") : nullptr;
    if (root == nullptr) return;
    parser->AddChildText(root, "sessionId", "benchmark");
    if (channel->Send(sequence, heart) != 0) heart->Release();
}
