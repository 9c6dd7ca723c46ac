#pragma once
// The process's table of window handles (internal to this library).
#include "platform/ui/MessageHandler.h"

#include <QPointer>
#include <QWidget>

#include <mutex>
#include <unordered_map>

class CWindowRegistry {
public:
    static CWindowRegistry& Instance();

    HWND HandleOf(QWidget* widget);
    QWidget* WidgetOf(HWND window);
    bool Contains(HWND window);
    void SetHandler(QWidget* widget, MessageHandlerFn handler);
    // Runs the handler of the window (user-interface thread); 0 when there is none.
    LRESULT Deliver(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    struct Entry {
        QPointer<QWidget> widget;
        const QWidget* key = nullptr;
        MessageHandlerFn handler;
    };
    void Forget(uintptr_t id);

    std::mutex m_mutex;
    uintptr_t m_lastId = 0x10000;
    std::unordered_map<uintptr_t, Entry> m_entries;
    std::unordered_map<const QWidget*, uintptr_t> m_ids;
};
