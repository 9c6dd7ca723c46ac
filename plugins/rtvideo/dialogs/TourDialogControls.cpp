#include "plugins/rtvideo/dialogs/TourDialogControls.h"

#include <QWidget>

void ShowCreatedControls(QWidget* dialog) {
    for (QWidget* child : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide)) child->show();
}
