#pragma once
// Controls made while a dialog is being shown are not shown with it: this
// shows every direct child that was not hidden on purpose.
class QWidget;

void ShowCreatedControls(QWidget* dialog);
