#pragma once
// A record session as its owner drives it: one control entry with the codes
// below. See CFileCodec for what each does.
class IFileCodec {
public:
    virtual int Control(int code, int argument, void* pointer) = 0;
    virtual ~IFileCodec() = default;
};

enum FileCodecControl : int {
    kControlTogglePause = 0,
    kControlPause = 1,
    kControlFaster = 3,
    kControlSlower = 4,
    kControlPosition = 5,
    kControlSeek = 6,
    kControlChannelRecord = 8,
    kControlToggleSound = 9,
    kControlSoundFlag = 10,
    kControlSnapshot = 11,
    kControlPlayedSeconds = 12,
    kControlTimeText = 13,
    kControlIsPaused = 14,
    kControlRefresh = 15,
    kControlVideoInfo = 16,
    kControlScreenScale = 17,
    kControlInterceptShow = 18,
    kControlPlayRender = 19,
    kControlDigitalZoom = 20,
    kControlHasDecoder = 21,
    kControlIsRecording = 22,
    kControlClip = 23,
};

// The request of control 23 (argument 1): three integers, then the file name.
struct ClipRequest {
    int limitType;  // 0 size in MiB, 1 minutes
    int limit;
    int format;  // 0 Matroska, 1 AVI, 2 raw vendor file
    char fileName[260];
};
