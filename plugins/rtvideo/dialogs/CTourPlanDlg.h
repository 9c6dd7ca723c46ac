#pragma once
// The tour plan dialog: the operator picks a stored tour and starts it in
// the selected play window, or across all windows page by page.
#include <memory>
#include <string>

#include "plugins/rtvideo/dialogs/CTourDialogBase.h"

class ITourDialogOwner;

class CTourPlanDlg : public CTourDialogBase {
public:
    static constexpr int kTemplateId = 2052;
    static constexpr int kTours = 2207;
    static constexpr int kEntries = 2116;
    static constexpr int kAllWindows = 2218;
    static constexpr int kStart = 2145;

    // `tourFile`: the path of cu_tourconfig.xml.
    CTourPlanDlg(ITourDialogOwner& owner, const std::string& tourFile, QWidget* parent);
    ~CTourPlanDlg() override;

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Fills the entry list from the chosen tour (every selection change of 2207).
    void ShowTour();
    // Builds the run from the chosen tour and hands it to the runner; closes the dialog in every case.
    void Start();

private:
    int ChosenTour() const;

    int m_dwell = 10;
    int m_streamLevel = 0;
};
