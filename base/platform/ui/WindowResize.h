#pragma once
// Windows without a system frame answer their own hit test and are sized by
// the edge or corner the pointer pressed. The hit-test codes are the window
// system's (WindowConstants.h).
#include "common/ZevoExport.h"

#include <QRect>
#include <Qt>

class QPoint;
class QSize;
class QWidget;

// The edges a hit-test code moves: none for the caption, the client and nowhere.
ZEVO_EXPORT Qt::Edges EdgesOfHit(int hit);

// The pointer's shape over a hit-test code.
ZEVO_EXPORT Qt::CursorShape CursorOfHit(int hit);

// The rectangle after dragging `edges` of `start` by `moved`, never smaller
// than `minimum`: the opposite edges stay where they were.
ZEVO_EXPORT QRect ResizedRect(const QRect& start, Qt::Edges edges, const QPoint& moved, const QSize& minimum);

// Starts sizing the window by `edges` from a left-button press at the global
// point. The system sizes it where the platform can; otherwise the window
// follows the mouse until the button is released, never below its minimum
// size. False when there are no edges to move.
ZEVO_EXPORT bool StartWindowResize(QWidget* window, Qt::Edges edges, const QPoint& globalPress);

// True while the window follows the mouse itself (the system did not size it).
ZEVO_EXPORT bool IsResizingItself(const QWidget* window);
