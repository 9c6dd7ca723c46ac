/*
 * Stateless helpers for setting up the tour dialogs. ShowCreatedControls must follow the creation
 * of the controls, and CentreOverParent must follow sizing, since it uses the dialog's current
 * rectangle.
 */
#include "plugins/rtvideo/dialogs/TourDialogControls.h"

#include <QWidget>

#include "common/StringUtil.h"
#include "controls/CZCustomDlg.h"
#include "plugins/rtvideo/dialogs/ITourDialogOwner.h"
#include "plugins/rtvideo/models/CTourConfigFile.h"

std::unique_ptr<CTourConfigFile> OpenTourFile(ITourDialogOwner& owner, const std::string& path) {
    auto file = std::make_unique<CTourConfigFile>(path);
    file->SetDefaultPrefix(WideToUtf8(owner.TourText("realtime", "cycle_plan")));
    return file;
}

void SetTourCaption(CZCustomDlg* dialog, const std::wstring& caption) {
    dialog->SetCaptionText(QString::fromStdWString(caption));
    dialog->setWindowTitle(QString::fromStdWString(caption));
}

void ShowCreatedControls(QWidget* dialog) {
    for (QWidget* child : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide)) child->show();
}

void CentreOverParent(QWidget* dialog) {
    // With the parent's centre at (800, 450) on screen, a 320 by 330 dialog has its own centre at
    // (159, 164) and moves to (641, 286).
    if (QWidget* parent = dialog->parentWidget())
        dialog->move(parent->mapToGlobal(parent->rect().center()) - dialog->rect().center());
}
