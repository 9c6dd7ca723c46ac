#pragma once
// ZevoTalk's exports.
#include "common/ZevoExport.h"
#include "talk/zevotalk/IZTalkBase.h"
#include "talk/zevotalk/IZTalkManage.h"

extern "C" {
// The process-wide talk object: created by the first call, one more reference per later call.
ZEVO_EXPORT IZTalkBase* ZCreateGlobalTalk();
// The process-wide talk manager, the same way.
ZEVO_EXPORT IZTalkManage* ZCreateGlobalTalkManage();
// A new talk object of the caller's own, with one reference.
ZEVO_EXPORT IZTalkBase* ZCreateTalk();
// Unloads the decoder adapters playback loaded, except ZevoPlayCtrlDAH.
ZEVO_EXPORT void ZFreeTalk();
}
