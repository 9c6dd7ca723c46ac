/*
 * Turns a hit-test code into the edges and the cursor of a resize, and carries the resize out.
 * StartWindowResize first offers it to the platform window; when that does not take it, a follower
 * attached to the widget sets the geometry through ResizedRect as the pointer moves. The
 * follower's object name is the only record that such a resize is running.
 */
#include "platform/ui/WindowResize.h"

#include "platform/ui/PointerFollower.h"
#include "platform/ui/WindowConstants.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

constexpr const char* kResizeFollowerName = "zevoWindowResize";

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

// With x 100, width 200 and a minimum width of 150, dragging the left edge by +80 gives min(180,
// 300 - 150) = 150: the width stops at 150 and the right side stays at 300.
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
    // A second press during a resize keeps the running follower, so two never set the geometry
    // against each other.
    if (IsResizingItself(window)) return true;
    const QRect start = window->geometry();
    // The movement is applied to the rectangle captured at the press, not to the current one, so
    // steps do not add up.
    new CPointerFollower(window, globalPress, kResizeFollowerName, [start, edges](QWidget& sized, const QPoint& moved) {
        sized.setGeometry(ResizedRect(start, edges, moved, sized.minimumSize()));
    });
    return true;
}

bool IsResizingItself(const QWidget* window) {
    return window && window->findChild<QObject*>(kResizeFollowerName, Qt::FindDirectChildrenOnly) != nullptr;
}
