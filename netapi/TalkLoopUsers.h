#pragma once
// The one talk loop of kol_net_api: started with the first talk, stopped with
// the last.
#include "talk/koltalk/KolTalk.h"

// Counts one more talk; the first starts the loop. Null when it cannot start.
kol_talk_context TalkLoopAcquire();
// Counts one talk less; the last stops the loop (after its connections closed).
void TalkLoopRelease();
