#pragma once
// A dialog, message box or menu that runs a nested loop, made on the heap
// with its parent rather than on the stack: the parent may close during the
// loop and delete its children, and a window on the stack would then be
// deleted twice. It is watched: afterwards it is null when it went with its
// parent, and what is left is deleted when this goes.
//
//   CWatchedWindow<CMessageBoxDlg> box(parent);
//   box->SetMessage(text, caption, type);
//   const int result = box->DoModal();
//   if (!box) return IDCANCEL;  // the parent closed meanwhile
#include <QPointer>

#include <utility>

template <class Window>
class CWatchedWindow {
public:
    template <class... Args>
    explicit CWatchedWindow(Args&&... args) : m_window(new Window(std::forward<Args>(args)...)) {}
    ~CWatchedWindow() { delete m_window.data(); }
    CWatchedWindow(const CWatchedWindow&) = delete;
    CWatchedWindow& operator=(const CWatchedWindow&) = delete;

    Window* operator->() const { return m_window.data(); }
    Window& operator*() const { return *m_window; }
    Window* get() const { return m_window.data(); }
    explicit operator bool() const { return !m_window.isNull(); }

private:
    QPointer<Window> m_window;
};
