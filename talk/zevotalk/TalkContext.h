#pragma once
// The talk client context shared by every talk object and listener of the
// process: made by the first user, ended by the last. Safe from any thread.
#include "talk/koltalk/KolTalk.h"

// The context with one more user, or null when none can be made.
kol_talk_context AcquireTalkContext();
// One user less; the last one ends the context.
void ReleaseTalkContext();
