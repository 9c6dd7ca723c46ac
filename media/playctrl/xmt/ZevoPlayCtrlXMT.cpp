// ZevoPlayCtrlXMT's one export, over H264Play's functions.
#include "common/ZevoExport.h"
#include "playctrl/xmt/CXMTPlayCtrl.h"
#include "vendor/h264play/H264Play.h"

namespace {
// Entries are matched to PortLibrary by position, so their order has to follow that type; a
// nullptr fills a place for which no library function is given. The two stream open entries share
// one function, as do the two close entries.
const PortLibrary kH264Play{
    H264_PLAY_GetPort,
    H264_PLAY_FreePort,
    H264_PLAY_SetStreamOpenMode,
    H264_PLAY_OpenStream,
    H264_PLAY_OpenStream,
    H264_PLAY_CloseStream,
    H264_PLAY_CloseStream,
    H264_PLAY_RigisterDrawFun,
    H264_PLAY_Play,
    H264_PLAY_Stop,
    H264_PLAY_Pause,
    H264_PLAY_Fast,
    H264_PLAY_Slow,
    nullptr,
    H264_PLAY_InputData,
    H264_PLAY_InputAudioData,
    H264_PLAY_OpenFile,
    H264_PLAY_CloseFile,
    H264_PLAY_PlaySound,
    H264_PLAY_StopSound,
    H264_PLAY_GetFileTime,
    H264_PLAY_GetPlayedTime,
    H264_PLAY_SetPlayedTime,
    H264_PLAY_GetPictureSize,
    H264_PLAY_SetDisplayRegion,
    H264_PLAY_GetSourceBufferRemain,
    H264_PLAY_ResetSourceBuffer,
    H264_PLAY_GetLastError,
    nullptr,
    nullptr,
    nullptr,
    H264_PLAY_GetStreamTime,
    H264_PLAY_CatchPic,
    nullptr,
    nullptr,
};
}  // namespace

// C linkage keeps the exported name unmangled. Each call makes a new adapter, and no pointer to it
// is kept here.
extern "C" ZEVO_EXPORT IZevoPlayCtrl* ZCreateDecPlay() { return new CXMTPlayCtrl(kH264Play); }
