// ZevoPlayCtrlDAH's one export, over dhplay's functions.
#include "common/ZevoExport.h"
#include "playctrl/dah/CDAHPlayCtrl.h"
#include "vendor/dhplay/DhPlay.h"

namespace {
// The initialisers are matched to PortLibrary's members by position alone, so each nullptr holds
// the place of a function this table does not supply. Dropping one would shift the later entries
// onto the wrong members.
const PortLibrary kDhPlay{
    PLAY_GetFreePort,
    PLAY_ReleasePort,
    PLAY_SetStreamOpenMode,
    PLAY_OpenStream,
    PLAY_OpenAudioStream,
    PLAY_CloseStream,
    PLAY_CloseAudioStream,
    PLAY_RigisterDrawFun,
    PLAY_Play,
    PLAY_Stop,
    PLAY_Pause,
    PLAY_Fast,
    PLAY_Slow,
    nullptr,
    PLAY_InputData,
    PLAY_InputAudioData,
    PLAY_OpenFile,
    PLAY_CloseFile,
    PLAY_PlaySound,
    PLAY_StopSound,
    PLAY_GetFileTime,
    PLAY_GetPlayedTime,
    PLAY_SetPlayedTime,
    PLAY_GetPictureSize,
    PLAY_SetDisplayRegion,
    PLAY_GetSourceBufferRemain,
    PLAY_ResetSourceBuffer,
    PLAY_GetLastError,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    PLAY_QueryInfo,
    PLAY_CatchPicEx,
};
}  // namespace

// Each call builds a separate adapter, while all of them use the one constant table.
extern "C" ZEVO_EXPORT IZevoPlayCtrl* ZCreateDecPlay() { return new CDAHPlayCtrl(kDhPlay); }
