#pragma once
// Who keeps the stream library started in this process: the non-blocking
// streams between ZSreamNonBlockInit and ZStreamNonBlockUninit, and every open
// blocking stream. The library is stopped only when neither needs it any more,
// so closing the last blocking stream never stops the streams of the play windows.
#include <cstdint>

// 0, or the stream library's failure code (nothing is remembered then).
int32_t KolStreamStartForNonBlocking();
void KolStreamStopForNonBlocking();
// A blocking stream opens or closes a session.
int32_t KolStreamAcquireSession();
void KolStreamReleaseSession();
