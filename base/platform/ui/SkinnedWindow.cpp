#include "platform/ui/SkinnedWindow.h"

#include "platform/ui/PointerFollower.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {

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
    const QPoint windowAt = window->pos();
    new CPointerFollower(window, globalPress, "zevoWindowDrag",
                         [windowAt](QWidget& moving, const QPoint& moved) { moving.move(windowAt + moved); });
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
