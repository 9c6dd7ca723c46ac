#include "platform/ui/SkinnedWindow.h"

#include "platform/ui/PointerFollower.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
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

constexpr const char* kMoveArmName = "zevoWindowMoveArm";

// The window follows the mouse from the press (the pointer now at `now`)
// until the button is released.
void StartWindowDrag(QWidget* window, const QPoint& globalPress, const QPoint& now) {
    QWindow* handle = window->windowHandle();
    if (handle && QGuiApplication::platformName() != "offscreen" && handle->startSystemMove()) {
        return;
    }
    const QPoint windowAt = window->pos();
    const auto follow = [windowAt](QWidget& moving, const QPoint& moved) { moving.move(windowAt + moved); };
    new CPointerFollower(window, globalPress, "zevoWindowDrag", follow);
    follow(*window, now - globalPress);
}

// A press on the window waiting to become a move. It sees the mouse
// application-wide: after a press on a label the moves and the release go to
// the label first. Owned by the window; it ends itself.
class CWindowMoveArm : public QObject {
public:
    CWindowMoveArm(QWidget* window, const QPoint& globalPress, std::function<void()> started)
        : QObject(window), m_window(window), m_pressAt(globalPress), m_started(std::move(started)) {
        setObjectName(kMoveArmName);
        qApp->installEventFilter(this);
    }
    void Disarm() {
        qApp->removeEventFilter(this);
        setObjectName(QString());  // no longer armed, though deleted later
        deleteLater();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (objectName().isEmpty()) return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) Disarm();
        } else if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Without the button the release went elsewhere (a menu or another window took it).
            if (!(mouse->buttons() & Qt::LeftButton)) {
                Disarm();
            } else if (const QPoint now = mouse->globalPosition().toPoint(); PassedDragDistance(m_pressAt, now)) {
                Disarm();
                if (m_window) {
                    if (m_started) m_started();
                    StartWindowDrag(m_window, m_pressAt, now);
                }
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPoint m_pressAt;
    std::function<void()> m_started;
};

CWindowMoveArm* ArmOf(const QWidget* window) {
    return window ? window->findChild<CWindowMoveArm*>(kMoveArmName, Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

void MakeFrameless(QWidget* window) { window->setWindowFlag(Qt::FramelessWindowHint, true); }

void ArmWindowMove(QWidget* window, const QPoint& globalPress, std::function<void()> started) {
    if (!window) return;
    if (CWindowMoveArm* earlier = ArmOf(window)) earlier->Disarm();
    new CWindowMoveArm(window, globalPress, std::move(started));  // owned by the window
}

bool IsWindowMoveArmed(const QWidget* window) { return ArmOf(window) != nullptr; }

bool PassedDragDistance(const QPoint& press, const QPoint& now) {
    return (now - press).manhattanLength() >= QApplication::startDragDistance();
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
