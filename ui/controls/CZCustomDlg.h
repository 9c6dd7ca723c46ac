#pragma once
// The dialog base with the skin painted over its face and no buttons of its
// own; it moves when dragged anywhere on its face. Derived dialogs lay out
// their controls inside GetClientArea.
#include "controls/CZSkinDialog.h"

class CZCustomDlg : public CZSkinDialog {
public:
    CZCustomDlg(int templateId, QWidget* parent);
};
