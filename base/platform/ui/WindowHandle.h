#pragma once
// The window handle: an opaque value that names a widget. Handles are never
// reused; a handle whose widget is gone is detected and never dereferenced.
// One registry per process (this library is shared), so every library that
// passes an HWND agrees on what it names.
#include "common/WinTypes.h"
#include "common/ZevoExport.h"

class QWidget;

// The handle of a widget, made on first use. Null for a null widget.
// User-interface thread only.
ZEVO_EXPORT HWND WindowHandle(QWidget* widget);

// The widget a handle names, or null when the handle is null, unknown or its
// widget has been destroyed. User-interface thread only.
ZEVO_EXPORT QWidget* WidgetFromHandle(HWND window);

// Whether the handle still names a live widget. Any thread.
ZEVO_EXPORT bool IsWindow(HWND window);
