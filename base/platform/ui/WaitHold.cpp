/*
 * Opens and closes holds on the shared CUiCallQueue, whose Holding state decides what may run
 * during a wait. The application's event filter follows that state: it goes in with the first hold
 * and comes out with the last.
 */
#include "platform/ui/WaitHold.h"

#include "platform/ui/UiCallQueue.h"
#include "platform/ui/WaitEventFilter.h"

#include <QCoreApplication>
#include <QObject>
#include <QVariant>

CWaitHold::CWaitHold() {
    CUiCallQueue& queue = CUiCallQueue::Instance();
    // Read before OpenHold, which would make Holding true. With two nested holds the inner one
    // sees false here, and its destructor leaves the filter in place.
    const bool outermost = !queue.Holding();
    queue.OpenHold();
    if (outermost) {
        if (QCoreApplication* app = QCoreApplication::instance()) CWaitEventFilter::InstallOn(app);
    }
}

CWaitHold::~CWaitHold() {
    CUiCallQueue& queue = CUiCallQueue::Instance();
    queue.CloseHold();
    if (!queue.Holding()) {
        if (QCoreApplication* app = QCoreApplication::instance()) CWaitEventFilter::RemoveFrom(app);
    }
}

bool IsInsideWait() { return CUiCallQueue::Instance().Holding(); }

void RunDuringWaits(QObject* timer) {
    if (timer) timer->setProperty("zevoRunsDuringWaits", true);
}

void SetWaitFaultsFatal(bool fatal) { CUiCallQueue::Instance().SetFaultsFatal(fatal); }

bool WaitFaultsFatal() { return CUiCallQueue::Instance().FaultsFatal(); }

void CheckNotInsideWait(const char* what) {
    CUiCallQueue& queue = CUiCallQueue::Instance();
    if (!queue.Holding()) return;
    if (queue.FaultsFatal()) qFatal("%s inside a wait on the user-interface thread", what);
    qWarning("%s inside a wait on the user-interface thread", what);
}
