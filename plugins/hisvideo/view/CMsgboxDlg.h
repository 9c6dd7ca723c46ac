#pragma once
// The plug-in's message box: the skinned message box on its own template.
#include "controls/CZCustomMessageBox.h"

class CMsgboxDlg : public CZCustomMessageBox {
public:
    static constexpr int kTemplateId = 26005;
    explicit CMsgboxDlg(QWidget* owner) : CZCustomMessageBox(kTemplateId, owner) {}
};
