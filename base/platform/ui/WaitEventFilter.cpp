#include "platform/ui/WaitEventFilter.h"

#include "platform/ui/WaitHold.h"
#include "platform/ui/WindowMessage.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>
#include <QVariant>

namespace {
const char kFilterName[] = "zevoWaitEventFilter";
}  // namespace

CWaitEventFilter::CWaitEventFilter(QObject* app) : QObject(app) { setObjectName(kFilterName); }

CWaitEventFilter* CWaitEventFilter::Of(QObject* app, bool create) {
    auto* filter = app->findChild<CWaitEventFilter*>(kFilterName, Qt::FindDirectChildrenOnly);
    if (!filter && create) filter = new CWaitEventFilter(app);  // owned by the application
    return filter;
}

void CWaitEventFilter::InstallOn(QObject* app) { app->installEventFilter(Of(app, true)); }

void CWaitEventFilter::RemoveFrom(QObject* app) {
    if (CWaitEventFilter* filter = Of(app, false)) app->removeEventFilter(filter);
}

bool CWaitEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (!IsInsideWait()) return false;
    if (event->type() == QEvent::DeferredDelete) {
        // A deleteLater from before the wait goes once the wait is over.
        PostToUiThread([target = QPointer<QObject>(watched)] {
            if (target) target->deleteLater();
        });
        return true;
    }
    if (event->type() != QEvent::Timer) return false;
    // Our code ticks through timer objects; the widgets' own timers (a menu's
    // submenu delay, a caret, an item view's layout) and a window's update
    // requests are Qt's and change no model of ours. Marked timers only repaint.
    const bool timerObject = qobject_cast<QTimer*>(watched) != nullptr ||
                             qstrcmp(watched->metaObject()->className(), "QSingleShotTimer") == 0;
    if (!timerObject || watched->property("zevoRunsDuringWaits").toBool()) return false;
    return HoldTimer(watched, static_cast<QTimerEvent*>(event)->timerId());
}

bool CWaitEventFilter::HoldTimer(QObject* receiver, int timerId) {
    const std::pair<const QObject*, int> key(receiver, timerId);
    if (!m_held.insert(key).second) return true;  // one tick per timer is enough
    PostToUiThread([filter = QPointer<CWaitEventFilter>(this), target = QPointer<QObject>(receiver), timerId, key] {
        if (filter) filter->m_held.erase(key);
        // A timer stopped meanwhile (or one that ticked on its own since) stays quiet.
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (!target || !dispatcher || dispatcher->remainingTime(timerId) < 0) return;
        QTimerEvent tick(timerId);
        QCoreApplication::sendEvent(target, &tick);
    });
    return true;
}
