#include "stream/sinks/ZDummyFrameSink.h"

#include "stream/log/KsLog.h"

ZDummyFrameSink::ZDummyFrameSink(rtsp::UsageEnvironment& env) : ZFrameSink(env, 0x20000, 0, nullptr, nullptr) {}

ZDummyFrameSink::~ZDummyFrameSink() { KsTrace("ZDummyFrameSink is destroying ...\r\n"); }
