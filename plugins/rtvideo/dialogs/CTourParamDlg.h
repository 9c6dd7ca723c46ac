#pragma once
// A tour's dwell time and stream level.
#include "controls/CZPublicDlg.h"

class ITourDialogOwner;

class CTourParamDlg : public CZPublicDlg {
public:
    static constexpr int kTemplateId = 2051;
    static constexpr int kDwell = 2084;
    static constexpr int kLevel = 2206;

    CTourParamDlg(ITourDialogOwner& owner, int dwell, int streamLevel, QWidget* parent);

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Takes the controls' values (a dwell below 5 becomes 5) and ends with OK.
    void OnOK() override;

    int Dwell() const { return m_dwell; }
    int StreamLevel() const { return m_streamLevel; }

private:
    ITourDialogOwner& m_owner;
    int m_dwell;
    int m_streamLevel;
};
