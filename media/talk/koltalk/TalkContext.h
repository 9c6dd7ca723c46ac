#pragma once
// The talk client context (its loop) shared by the talk users of a library
// (ZevoTalk's talks and listeners, kol_net_api's talks): made by the first
// user, ended by the last, after the users closed their connections. Safe
// from any thread.
#include "talk/koltalk/KolTalk.h"

// The context with one more user, or null when none can be made.
kol_talk_context AcquireTalkContext();
// One user less; the last one ends the context.
void ReleaseTalkContext();
