#include "platform/ui/WindowResize.h"

#include "platform/ui/WindowConstants.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

constexpr const char* kResizeFilterName = "zevoWindowResize";

// Sizes a window with the mouse until the left button is released, for
// platforms that cannot size a window themselves (and headless tests).
class CWindowResizeFilter : public QObject {
public:
    CWindowResizeFilter(QWidget* window, Qt::Edges edges, const QPoint& globalPress)
        : QObject(window), m_window(window), m_edges(edges), m_pressAt(globalPress), m_start(window->geometry()) {
        setObjectName(kResizeFilterName);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove && m_window) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() & Qt::LeftButton) {
                const QPoint moved = mouse->globalPosition().toPoint() - m_pressAt;
                m_window->setGeometry(ResizedRect(m_start, m_edges, moved, m_window->minimumSize()));
            }
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            qApp->removeEventFilter(this);
            setObjectName(QString());  // no longer sizing, though deleted later
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    Qt::Edges m_edges;
    QPoint m_pressAt;
    QRect m_start;
};

}  // namespace

Qt::Edges EdgesOfHit(int hit) {
    switch (hit) {
    case HTLEFT:
        return Qt::LeftEdge;
    case HTRIGHT:
        return Qt::RightEdge;
    case HTTOP:
        return Qt::TopEdge;
    case HTBOTTOM:
        return Qt::BottomEdge;
    case HTTOPLEFT:
        return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT:
        return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT:
        return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

Qt::CursorShape CursorOfHit(int hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM:
        return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QRect ResizedRect(const QRect& start, Qt::Edges edges, const QPoint& moved, const QSize& minimum) {
    int left = start.x(), top = start.y();
    int right = start.x() + start.width(), bottom = start.y() + start.height();
    if (edges & Qt::LeftEdge) left = std::min(left + moved.x(), right - minimum.width());
    if (edges & Qt::RightEdge) right = std::max(right + moved.x(), left + minimum.width());
    if (edges & Qt::TopEdge) top = std::min(top + moved.y(), bottom - minimum.height());
    if (edges & Qt::BottomEdge) bottom = std::max(bottom + moved.y(), top + minimum.height());
    return QRect(left, top, right - left, bottom - top);
}

bool StartWindowResize(QWidget* window, Qt::Edges edges, const QPoint& globalPress) {
    if (!window || edges == Qt::Edges()) return false;
    QWindow* handle = window->windowHandle();
    if (handle && QGuiApplication::platformName() != "offscreen" && handle->startSystemResize(edges)) return true;
    if (!IsResizingItself(window)) new CWindowResizeFilter(window, edges, globalPress);  // ends itself on release
    return true;
}

bool IsResizingItself(const QWidget* window) {
    return window && window->findChild<QObject*>(kResizeFilterName, Qt::FindDirectChildrenOnly) != nullptr;
}
