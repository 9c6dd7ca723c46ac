#pragma once
// ZevoTalk's return codes.
constexpr int kTalkOk = 0;
constexpr int kTalkNoMemory = 4001;
constexpr int kTalkBadArgument = 4002;  // no context, no IP, or a port outside 1..65535
constexpr int kTalkDeviceOpen = 4003;   // the sound input or output cannot open
constexpr int kTalkPrepare = 4004;
constexpr int kTalkAddBuffer = 4005;
constexpr int kTalkStart = 4006;        // recording cannot start
constexpr int kTalkUnsupported = 4007;  // no talk connection exists for the adapter
constexpr int kTalkNoContext = 4008;
constexpr int kTalkOpenFailed = 4009;
