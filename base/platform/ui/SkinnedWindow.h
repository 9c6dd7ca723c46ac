#pragma once
// Skinned top-level windows draw their own caption and frame, so they have no
// system frame; they are still moved by dragging their caption (or face) and
// closed by their own close button.
#include "common/ZevoExport.h"

#include <functional>

class QKeyEvent;
class QPoint;
class QWidget;

// Takes the system frame off a top-level window.
ZEVO_EXPORT void MakeFrameless(QWidget* window);

// Starts moving the window with the mouse from a left-button press at the
// global point: the window follows the mouse until the button is released
// (the system moves it where the platform can; otherwise we do).
ZEVO_EXPORT void StartWindowDrag(QWidget* window, const QPoint& globalPress);

// Sees every key press aimed at the window or one of its controls before the
// control does; the hook returns true to swallow the key.
ZEVO_EXPORT void SetKeyPreview(QWidget* window, std::function<bool(QKeyEvent*)> hook);

// The key preview of skinned dialogs and sheets: Return and Escape never close them.
ZEVO_EXPORT bool SwallowReturnAndEscape(QKeyEvent* key);
