#pragma once
// What may run while the user-interface thread waits.
//
// While a CWaitHold lives (every wait on the user-interface thread opens one,
// and so does a right-button menu's nested loop) nothing runs that can change
// a model or destroy a window: posted calls (PostToUiThread, PostMessage,
// CUiWorker::Post, so every notice and session event), and the ticks of
// timers, stay queued and run in the order they came once the outermost hold
// has closed, from the event loop (never before the waiting code goes on).
// What does run inside a wait: painting; calls whose sender blocks for the
// answer (CallOnUiThread, SendMessage from another thread); calls posted with
// PostToUiThreadDuringWaits (pictures for play cells); the ticks of timers
// marked with RunDuringWaits (they only repaint), and Qt's own window update
// requests. None of those may free a model or destroy a window: a window
// destroyed inside a hold is a fault (fatal in test builds, logged
// otherwise), and a deleteLater that comes due inside a hold is asked again
// after it. Qt's queued calls (QMetaObject::invokeMethod, a zero-time
// QTimer::singleShot) are not ours to hold: code posts with PostToUiThread.
#include "common/ZevoExport.h"

class QObject;

class ZEVO_EXPORT CWaitHold {
public:
    CWaitHold();
    ~CWaitHold();
    CWaitHold(const CWaitHold&) = delete;
    CWaitHold& operator=(const CWaitHold&) = delete;
};

// Whether a hold is open (the user-interface thread waits or runs a menu).
ZEVO_EXPORT bool IsInsideWait();

// Marks a timer (or any object whose own timer events only repaint) as one
// that keeps ticking inside waits.
ZEVO_EXPORT void RunDuringWaits(QObject* timer);

// Code that frees a model or destroys a window calls this: inside a hold it
// is a fault. Test builds make faults fatal (SetWaitFaultsFatal(true)).
ZEVO_EXPORT void CheckNotInsideWait(const char* what);
ZEVO_EXPORT void SetWaitFaultsFatal(bool fatal);
ZEVO_EXPORT bool WaitFaultsFatal();
