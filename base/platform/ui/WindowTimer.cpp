/*
 * Gives a window repeating timers by number on top of QTimer. The functions find a set object
 * among the window's direct children, and its map holds one QTimer per id, whose timeout sends
 * WM_TIMER to the window's handle. SetTimer makes the set on first use; the other two treat a
 * missing set as no timer.
 */
#include "platform/ui/WindowTimer.h"

#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"

#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>

namespace {

const char kTimerSetName[] = "zevoWindowTimers";

// The timers of one window, a hidden child object so they end with it.
class CWindowTimerSet : public QObject {
public:
    CWindowTimerSet(QWidget* window, HWND handle) : QObject(window), m_handle(handle) { setObjectName(kTimerSetName); }

    void Start(UINT id, UINT elapseMs) {
        auto& timer = m_timers[id];
        // The connection is made once per id: a restart that connected again would send two
        // messages for each tick.
        if (!timer) {
            timer = std::make_unique<QTimer>();
            HWND handle = m_handle;
            QObject::connect(timer.get(), &QTimer::timeout, [handle, id] { SendMessage(handle, WM_TIMER, id, 0); });
        }
        timer->start(static_cast<int>(elapseMs));
    }

    bool Stop(UINT id) {
        auto found = m_timers.find(id);
        if (found == m_timers.end()) {
            return false;
        }
        // A timer may be killed from its own tick: let the tick finish first.
        found->second.release()->deleteLater();
        // Erasing at once makes Running false and frees the id for a new timer, even while the
        // released one still waits for its deletion.
        m_timers.erase(found);
        return true;
    }

    bool Running(UINT id) const { return m_timers.count(id) != 0; }

private:
    HWND m_handle;
    std::map<UINT, std::unique_ptr<QTimer>> m_timers;
};

CWindowTimerSet* TimerSetOf(HWND window, bool create) {
    QWidget* widget = WidgetFromHandle(window);
    if (!widget) {
        return nullptr;
    }
    auto* set = widget->findChild<CWindowTimerSet*>(kTimerSetName, Qt::FindDirectChildrenOnly);
    if (!set && create) {
        set = new CWindowTimerSet(widget, window);  // owned by the window
    }
    return set;
}

}  // namespace

BOOL SetTimer(HWND window, UINT id, UINT elapseMs) {
    CWindowTimerSet* set = TimerSetOf(window, true);
    if (!set) {
        return FALSE;
    }
    set->Start(id, elapseMs);
    return TRUE;
}

BOOL KillTimer(HWND window, UINT id) {
    CWindowTimerSet* set = TimerSetOf(window, false);
    // A dead handle, a window without a set and an unknown id all give FALSE.
    return set && set->Stop(id) ? TRUE : FALSE;
}

bool IsTimerRunning(HWND window, UINT id) {
    CWindowTimerSet* set = TimerSetOf(window, false);
    return set && set->Running(id);
}
