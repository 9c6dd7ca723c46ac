/*
 * Gives a control its parent, rectangle and id, then shows it.
 */
#include "controls/ControlPlacement.h"

#include "platform/ui/DialogItems.h"

void CreateControl(QWidget* control, QWidget* parent, const QRect& rect, int id) {
    if (control->parentWidget() != parent) {
        control->setParent(parent);
    }
    control->setGeometry(rect);
    SetDlgCtrlID(control, id);
    // setParent() hides the widget, so showing it comes last.
    control->show();
}
