#pragma once
// Keeps pulling frames of a payload nobody plays and discards them.
#include "stream/sinks/ZFrameSink.h"

class ZDummyFrameSink : public ZFrameSink {
public:
    explicit ZDummyFrameSink(rtsp::UsageEnvironment& env);
    ~ZDummyFrameSink() override;
};
