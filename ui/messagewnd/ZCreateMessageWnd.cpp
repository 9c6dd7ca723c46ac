/*
 * Joins the exported C function to the process-wide object, using the system clock.
 */
#include "messagewnd/CZMessageWnd.h"
#include "platform/Clock.h"

IZMessageWnd* ZCreateMessageWnd(HWND owner) { return CZMessageWnd::Acquire(owner, SystemClock()); }
