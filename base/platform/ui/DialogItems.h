#pragma once
// Control ids, dialog groups and owners of widgets, so a dialog finds its
// controls by the ids the system gives them. User-interface thread only.
#include "common/WinTypes.h"
#include "common/ZevoExport.h"

class QWidget;

ZEVO_EXPORT void SetDlgCtrlID(QWidget* control, int id);
// 0 when the widget has no id.
ZEVO_EXPORT int GetDlgCtrlID(const QWidget* control);
ZEVO_EXPORT int GetDlgCtrlID(HWND control);

// The first descendant of the dialog (breadth first) with the id, or null.
ZEVO_EXPORT QWidget* GetDlgItem(const QWidget* dialog, int id);
ZEVO_EXPORT HWND GetDlgItem(HWND dialog, int id);

// A control that starts a dialog group (the Windows WS_GROUP style). A group
// runs from its first control to the control before the next group start, in
// the order of the parent's children.
ZEVO_EXPORT void SetGroupStart(QWidget* control, bool start);
ZEVO_EXPORT bool IsGroupStart(const QWidget* control);

// The next (or previous) control of the control's group, wrapping at the
// group's ends; the control itself when it is alone.
ZEVO_EXPORT QWidget* GetNextDlgGroupItem(QWidget* control, bool previous = false);

// The owner of a window (who receives its notifications when set); the
// parent when no owner is set or the owner is gone.
ZEVO_EXPORT void SetWindowOwner(QWidget* window, QWidget* owner);
ZEVO_EXPORT QWidget* GetWindowOwner(const QWidget* window);
