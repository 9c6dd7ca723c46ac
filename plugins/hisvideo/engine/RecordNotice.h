#pragma once
// What a record session tells its owner: the notice callback, its kinds and
// the codes carried in their values.
#include <cstdint>

#include "common/WinTypes.h"

// (owner window, mode 0 playback / 1 download, kind, value, data, user). Runs on
// a session thread (or the caller's thread for the registry's own notices);
// the data lives only for the call.
using RecordNoticeProc = void (*)(HWND owner, int mode, int kind, int value, void* data, void* user);

enum RecordNoticeKind : int {
    kNoticePosition = 0,  // per mille; 1000 at the end
    kNoticeCaching = 1,   // per mille of the record cached
    kNoticeError = 2,     // error code (downloads: code * 65536 + id)
    kNoticeFeeding = 3,   // the decoder is fed
    kNoticeDownload = 4,  // (percent or download code) * 65536 + id
    kNoticePause = 5,     // 1 playing, 2 paused
    kNoticeMapping = 6,   // P2P mapping begins (1) / ended (0)
};

enum RecordSessionMode : int { kModePlayback = 0, kModeDownload = 1 };

// Download codes in the high half of a kind 4 value.
enum DownloadCode : int {
    kDownloadStarted = 355,
    kDownloadAlreadyRunning = 356,
    kDownloadComplete = 358,
    kDownloadAccepted = 359,
    kDownloadRemoved = 360,
    kDownloadPartial = 361,
};

// Session error codes.
enum RecordError : int {
    kErrorOpenStream = 1001,
    kErrorOpenCacheData = 1002,
    kErrorOpenCacheIndex = 1003,
    kErrorReadIndex = 1004,
    kErrorReadCache = 1005,
    kErrorCreateDecoder = 1006,
    kErrorDecoderRefused = 1007,
    kErrorStreamLost = 1010,
    kErrorNoHeader = 1011,
    kErrorWriter = 1012,
};

inline int DownloadValue(int code, uint16_t id) { return code * 65536 + id; }
