// ZevoPlayCtrlHIK's one export, over PlayCtrl's functions.
#include "common/ZevoExport.h"
#include "playctrl/hik/CHikPlayCtrl.h"
#include "vendor/playctrl/PlayM4.h"

namespace {
// Matched to PortLibrary's members by position, so an entry added or moved there must be added or
// moved here too. The last four members get null, as this adapter supplies no function for them.
const PortLibrary kPlayCtrl{
    PlayM4_GetPort,
    PlayM4_FreePort,
    PlayM4_SetStreamOpenMode,
    PlayM4_OpenStream,
    PlayM4_OpenStreamEx,
    PlayM4_CloseStream,
    PlayM4_CloseStreamEx,
    PlayM4_RigisterDrawFun,
    PlayM4_Play,
    PlayM4_Stop,
    PlayM4_Pause,
    PlayM4_Fast,
    PlayM4_Slow,
    PlayM4_ThrowBFrameNum,
    PlayM4_InputData,
    PlayM4_InputAudioData,
    PlayM4_OpenFile,
    PlayM4_CloseFile,
    PlayM4_PlaySoundShare,
    PlayM4_StopSoundShare,
    PlayM4_GetFileTime,
    PlayM4_GetPlayedTimeEx,
    PlayM4_SetPlayedTimeEx,
    PlayM4_GetPictureSize,
    PlayM4_SetDisplayRegion,
    PlayM4_GetSourceBufferRemain,
    PlayM4_ResetSourceBuffer,
    PlayM4_GetLastError,
    PlayM4_GetSpecialData,
    PlayM4_GetBMP,
    PlayM4_GetJPEG,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};
}  // namespace

// The caller owns the new decoder; the table has static storage and so outlives each call.
extern "C" ZEVO_EXPORT IZevoPlayCtrl* ZCreateDecPlay() { return new CHikPlayCtrl(kPlayCtrl); }
