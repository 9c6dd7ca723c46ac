#pragma once
// Skinned top-level windows draw their own caption and frame, so they have no
// system frame; they are still moved by dragging their caption (or face) and
// closed by their own close button.
//
// One way for all of them: a left press on the window's own caption or face
// arms a move, which starts only once the pointer has passed the drag
// distance with the button held; a release first ends it. So a click never
// leaves the window following the pointer, and a press a child takes (an area
// editor, a slider, a list) never reaches the window and never becomes a move.
#include "common/ZevoExport.h"

#include <functional>

class QKeyEvent;
class QPoint;
class QWidget;

// Takes the system frame off a top-level window.
ZEVO_EXPORT void MakeFrameless(QWidget* window);

// Arms a move of the window from a left-button press at the global point.
// Once the pointer passes the drag distance with the button held, `started`
// runs and the window follows the mouse until the button is released (the
// system moves it where the platform can; otherwise we do). A release, or a
// move without the button, first disarms it. A later press arms afresh.
ZEVO_EXPORT void ArmWindowMove(QWidget* window, const QPoint& globalPress, std::function<void()> started = {});

// True while a press on the window is armed and has not become a move yet.
ZEVO_EXPORT bool IsWindowMoveArmed(const QWidget* window);

// Whether a pointer that went from `press` to `now` has been dragged
// (QApplication::startDragDistance, as a drag of an item counts it).
ZEVO_EXPORT bool PassedDragDistance(const QPoint& press, const QPoint& now);

// Sees every key press aimed at the window or one of its controls before the
// control does; the hook returns true to swallow the key.
ZEVO_EXPORT void SetKeyPreview(QWidget* window, std::function<bool(QKeyEvent*)> hook);

// The key preview of skinned dialogs and sheets: Return and Escape never close them.
ZEVO_EXPORT bool SwallowReturnAndEscape(QKeyEvent* key);
