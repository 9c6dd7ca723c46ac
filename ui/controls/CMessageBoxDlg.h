#pragma once
#include "controls/CZCustomMessageBox.h"

// The message box on the module's empty message-box template.
class CMessageBoxDlg : public CZCustomMessageBox {
public:
    explicit CMessageBoxDlg(QWidget* parent = nullptr) : CZCustomMessageBox(kTemplateId, parent) {}

    static constexpr int kTemplateId = 2049;
};
