#pragma once
// What the tour dialogs share while they are built: their tour file, their
// caption, the controls made while the dialog was being shown, and their place.
#include <memory>
#include <string>

class CTourConfigFile;
class CZCustomDlg;
class ITourDialogOwner;
class QWidget;

// The tour file at `path`; a tour it adds is headed by the owner's "cycle_plan" text.
std::unique_ptr<CTourConfigFile> OpenTourFile(ITourDialogOwner& owner, const std::string& path);

// The caption in the dialog's title bar and as its window title.
void SetTourCaption(CZCustomDlg* dialog, const std::wstring& caption);

// Controls made while a dialog is being shown are not shown with it: this
// shows every direct child that was not hidden on purpose.
void ShowCreatedControls(QWidget* dialog);

// Centres the dialog over its parent, when it has one.
void CentreOverParent(QWidget* dialog);
