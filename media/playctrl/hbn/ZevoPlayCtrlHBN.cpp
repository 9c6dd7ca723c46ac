// ZevoPlayCtrlHBN's one export, over HBPlaySDK's functions.
#include "common/ZevoExport.h"
#include "playctrl/hbn/CHBNPlayCtrl.h"

namespace {
// The entries are matched to HbnLibrary's members by position, so both lists must change together;
// a swap of two functions with the same signature would still compile.
const HbnLibrary kHbPlaySdk{
    HB_PLAY2_OpenStream,
    HB_PLAY2_OpenFileA,
    HB_PLAY2_Close,
    HB_PLAY2_Play,
    HB_PLAY2_Stop,
    HB_PLAY2_Pause,
    HB_PLAY2_InputData,
    HB_PLAY2_AddViewport,
    HB_PLAY2_RemoveViewport,
    HB_PLAY2_GetEnableFlag,
    HB_PLAY2_SetEnableFlag,
    HB_PLAY2_GetFileDuration,
    HB_PLAY2_GetPlayDuration,
    HB_PLAY2_SeekByTime,
    HB_PLAY2_SetSpeed,
    HB_PLAY2_SnapshotToBmpFileA,
    HB_PLAY2_SnapshotToJpegFileA,
    HB_PLAY2_GetPictureSize,
    HB_PLAY2_GetBufferedFrameCount,
    HB_PLAY2_GetDecodeFrame,
};
}  // namespace

// Each call makes a new decoder over the same table; the caller owns it.
extern "C" ZEVO_EXPORT IZevoPlayCtrl* ZCreateDecPlay() { return new CHBNPlayCtrl(kHbPlaySdk); }
