#pragma once
// What the operator does, done inside the program on the user-interface
// thread: presses and right clicks go to the real controls as mouse events,
// menu items are chosen in the pop-up that shows, tree nodes are opened by
// their names. The plug-ins' widgets live in modules of their own, so they
// are found by object name, control id and Qt's own classes.
#include <QPoint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/DispatchUntil.h"

class QWidget;

namespace tour {

// The shown top-level window (or a widget below one) with this object name.
QWidget* Named(const char* objectName);
// The control with the id below the widget; null when either is missing.
QWidget* Item(QWidget* parent, int id);
// A left click (or double click) on the middle of the control, as the mouse gives it.
void Click(QWidget* control);
void DoubleClick(QWidget* control, QPoint at);
void RightClick(QWidget* control, QPoint at);
// A left click at that point of the control.
void ClickAt(QWidget* control, QPoint at);
// The context menu a right click at that point asks the control for (what the
// window system sends a widget with its own context menu).
void ContextMenuAt(QWidget* control, QPoint at);
// The same on whatever control shows at that point of `area` (a play window's cell).
void RightClickOn(QWidget* area, QPoint at);
// The shown top-level window made as the class of that name (the plug-ins'
// classes are compared by name: their modules have types of their own).
QWidget* WindowOfClass(const char* className);
// The class a widget was made as.
std::string ClassOf(const QWidget* widget);
// Cancels the window, then the window it was opened from.
void CancelWithOwner(QWidget* window);
// What became of a choice in the next menu: a menu without the item, or with
// the item greyed, is closed unchosen.
enum class MenuChoice { kPending, kChosen, kNotOffered, kNoMenu };
// Chooses the item with the command id in the next pop-up menu that shows.
std::shared_ptr<MenuChoice> ChooseInNextMenu(unsigned commandId);
// Chooses the item at that place (from 0, separators not counted) in the next
// pop-up menu that shows: a plain menu, whose items carry no command id.
void ChooseInNextMenuAt(int position);
// The shown widget below `root` made as the class of that name.
QWidget* ChildOfClass(QWidget* root, const char* className);
// Opens the tree nodes along the path in the tree below `root` that shows its
// first node at the top (waiting for one) and
// returns the last one's box centre in its viewport (null point when missing).
QWidget* OpenTreePath(QWidget* root, const std::vector<std::string>& path, QPoint* centre);
// Shows the sheet's page: a click on its row of the page list.
void ShowSheetPage(QWidget* sheet, int page);
// The Escape key on the window (it leaves full screen).
void PressEscape(QWidget* window);
// Types the text into the line edit with the id and presses the button with the id.
void TypeAndPress(QWidget* dialog, int editId, const char* text, int buttonId);

}  // namespace tour
