/*
 * Maps widgets to numeric handles and back, and hands messages to the widget a handle names. m_ids
 * finds the handle by widget and m_entries the entry by handle; one mutex guards both, so they
 * must change together. HandleOf registers a widget on first use and ties Forget to its destroyed
 * signal, which removes both records.
 */
#include "platform/ui/WindowRegistry.h"

#include "platform/ui/WaitHold.h"
#include "platform/ui/WindowHandle.h"

IMessageHandler::~IMessageHandler() = default;

CWindowRegistry& CWindowRegistry::Instance() {
    static CWindowRegistry registry;
    return registry;
}

HWND CWindowRegistry::HandleOf(QWidget* widget) {
    if (!widget) {
        return nullptr;
    }
    uintptr_t id = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_ids.find(widget);
        if (found != m_ids.end()) {
            return reinterpret_cast<HWND>(found->second);
        }
        // Steps of 4 keep handles looking like aligned pointers; they never repeat.
        m_lastId += 4;
        // After a last id of 100 the next widget gets 104, even if it sits at the address of a
        // destroyed one.
        id = m_lastId;
        m_ids[widget] = id;
        m_entries[id] = Entry{QPointer<QWidget>(widget), widget, MessageHandlerFn()};
    }
    QObject::connect(widget, &QObject::destroyed, [this, id]() { Forget(id); });
    return reinterpret_cast<HWND>(id);
}

void CWindowRegistry::Forget(uintptr_t id) {
    CheckNotInsideWait("a window destroyed");
    // Declared before the lock so that it is destroyed after the unlock: whatever the handler
    // captured may call back into the registry as it goes, and the mutex is not recursive.
    MessageHandlerFn dropped;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_entries.find(id);
    if (found == m_entries.end()) {
        return;
    }
    dropped = std::move(found->second.handler);
    // Uses the stored raw pointer, since the QPointer is already null when destroyed is emitted. A
    // leftover record would give a new widget at that address the old handle.
    m_ids.erase(found->second.key);
    m_entries.erase(found);
}

QWidget* CWindowRegistry::WidgetOf(HWND window) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_entries.find(reinterpret_cast<uintptr_t>(window));
    return found == m_entries.end() ? nullptr : found->second.widget.data();
}

bool CWindowRegistry::Contains(HWND window) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_entries.find(reinterpret_cast<uintptr_t>(window));
    // The null test covers a widget already being destroyed whose entry Forget has not yet
    // removed.
    return found != m_entries.end() && !found->second.widget.isNull();
}

void CWindowRegistry::SetHandler(QWidget* widget, MessageHandlerFn handler) {
    HWND window = HandleOf(widget);
    if (!window) {
        return;
    }
    // Locked only after HandleOf, which takes the same mutex itself.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries[reinterpret_cast<uintptr_t>(window)].handler = std::move(handler);
}

LRESULT CWindowRegistry::Deliver(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    QWidget* widget = nullptr;
    MessageHandlerFn handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_entries.find(reinterpret_cast<uintptr_t>(window));
        if (found == m_entries.end() || found->second.widget.isNull()) {
            return 0;
        }
        widget = found->second.widget.data();
        // A copy, so a handler that replaces itself or destroys its window goes on running on a
        // live function object.
        handler = found->second.handler;
    }
    // The handler runs outside the lock: it may send, create or destroy windows.
    if (handler) {
        return handler(msg, wParam, lParam);
    }
    // A handler that was set takes precedence over the widget's own WindowProc; with neither, the
    // answer is 0.
    if (auto* target = dynamic_cast<IMessageHandler*>(widget)) {
        return target->WindowProc(msg, wParam, lParam);
    }
    return 0;
}

HWND WindowHandle(QWidget* widget) { return CWindowRegistry::Instance().HandleOf(widget); }

QWidget* WidgetFromHandle(HWND window) { return CWindowRegistry::Instance().WidgetOf(window); }

bool IsWindow(HWND window) { return window && CWindowRegistry::Instance().Contains(window); }

void SetMessageHandler(QWidget* widget, MessageHandlerFn handler) {
    CWindowRegistry::Instance().SetHandler(widget, std::move(handler));
}
