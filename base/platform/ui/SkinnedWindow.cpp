#include "platform/ui/SkinnedWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Moves a window with the mouse until the left button is released, for
// platforms that cannot move a window themselves (and headless tests).
class CWindowDragFilter : public QObject {
public:
    CWindowDragFilter(QWidget* window, const QPoint& globalPress)
        : QObject(window), m_window(window), m_pressAt(globalPress), m_windowAt(window->pos()) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove && m_window) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() & Qt::LeftButton) {
                m_window->move(m_windowAt + (mouse->globalPosition().toPoint() - m_pressAt));
            }
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPoint m_pressAt;
    QPoint m_windowAt;
};

class CKeyPreviewFilter : public QObject {
public:
    CKeyPreviewFilter(QWidget* window, std::function<bool(QKeyEvent*)> hook)
        : QObject(window), m_window(window), m_hook(std::move(hook)) {
        setObjectName("zevoKeyPreview");
        qApp->installEventFilter(this);
    }
    void SetHook(std::function<bool(QKeyEvent*)> hook) { m_hook = std::move(hook); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !m_hook) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(target);
        if (!widget || widget->window() != m_window) {
            return false;
        }
        return m_hook(static_cast<QKeyEvent*>(event));
    }

private:
    QWidget* m_window;
    std::function<bool(QKeyEvent*)> m_hook;
};

}  // namespace

void MakeFrameless(QWidget* window) { window->setWindowFlag(Qt::FramelessWindowHint, true); }

void StartWindowDrag(QWidget* window, const QPoint& globalPress) {
    if (!window) {
        return;
    }
    QWindow* handle = window->windowHandle();
    if (handle && QGuiApplication::platformName() != "offscreen" && handle->startSystemMove()) {
        return;
    }
    new CWindowDragFilter(window, globalPress);  // owned by the window; ends itself on release
}

void SetKeyPreview(QWidget* window, std::function<bool(QKeyEvent*)> hook) {
    if (!window) {
        return;
    }
    auto* existing = window->findChild<CKeyPreviewFilter*>("zevoKeyPreview", Qt::FindDirectChildrenOnly);
    if (existing) {
        existing->SetHook(std::move(hook));
    } else {
        new CKeyPreviewFilter(window, std::move(hook));  // owned by the window
    }
}

bool SwallowReturnAndEscape(QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
}
