#include "display/WindowWatch.h"

#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct Snapshot {
    std::atomic<bool> known{false};
    std::atomic<bool> visible{false};
    std::atomic<int> width{0};
    std::atomic<int> height{0};
    void Read(const QWidget& widget) {
        width = widget.width();
        height = widget.height();
        visible = widget.isVisible();
        known = true;
    }
};

// Lives as a child of the widget, so it goes with it.
class Watcher : public QObject {
public:
    Watcher(QWidget* widget, std::shared_ptr<Snapshot> snapshot) : QObject(widget), m_snapshot(std::move(snapshot)) {
        widget->installEventFilter(this);
        m_snapshot->Read(*widget);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Resize:
            m_snapshot->Read(*static_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::shared_ptr<Snapshot> m_snapshot;
};

class WatchTable {
public:
    static WatchTable& Instance() {
        static WatchTable table;
        return table;
    }

    // The window's snapshot; the bool is true when it was made by this call.
    std::pair<std::shared_ptr<Snapshot>, bool> Find(HWND window) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto& entry = m_snapshots[window];
        if (entry) return {entry, false};
        entry = std::make_shared<Snapshot>();
        return {entry, true};
    }

    // The library this table is part of (a play library, say) is being
    // unloaded while the windows it watched live on: its watchers and the
    // call on each window's end run its code, so they go first. Libraries
    // are unloaded on the user-interface thread, where the watchers live.
    ~WatchTable() {
        for (Kept& kept : m_watchers) {
            QObject::disconnect(kept.forget);
            if (kept.watcher) delete kept.watcher.data();
        }
    }

    // User-interface thread.
    void Watch(HWND window, const std::shared_ptr<Snapshot>& snapshot) {
        QWidget* widget = WidgetFromHandle(window);
        if (widget == nullptr) return;
        m_watchers.erase(
            std::remove_if(m_watchers.begin(), m_watchers.end(), [](const Kept& kept) { return !kept.watcher; }),
            m_watchers.end());
        Kept kept;
        kept.watcher = new Watcher(widget, snapshot);  // owned by the widget
        kept.forget = QObject::connect(widget, &QObject::destroyed, [this, window] { Forget(window); });
        m_watchers.push_back(std::move(kept));
    }

private:
    struct Kept {
        QPointer<QObject> watcher;
        QMetaObject::Connection forget;
    };

    void Forget(HWND window) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_snapshots.erase(window);
    }

    std::mutex m_mutex;
    std::unordered_map<HWND, std::shared_ptr<Snapshot>> m_snapshots;
    std::vector<Kept> m_watchers;  // user-interface thread
};

}  // namespace

WindowState ReadWindowState(HWND window) {
    WindowState state;
    if (!IsWindow(window)) return state;
    state.exists = true;
    auto [snapshot, made] = WatchTable::Instance().Find(window);
    if (IsUiThread()) {
        if (made) WatchTable::Instance().Watch(window, snapshot);
        if (QWidget* widget = WidgetFromHandle(window)) snapshot->Read(*widget);
    } else if (made) {
        // A structured binding cannot be captured before C++20: capture a copy.
        PostToUiThread([window, watched = snapshot] { WatchTable::Instance().Watch(window, watched); });
    }
    state.known = snapshot->known;
    state.visible = snapshot->visible;
    state.width = snapshot->width;
    state.height = snapshot->height;
    return state;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    WindowState state = ReadWindowState(window);
    if (!state.exists || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, state.width, state.height};
    return TRUE;
}

BOOL IsWindowVisible(HWND window) { return ReadWindowState(window).visible ? TRUE : FALSE; }
