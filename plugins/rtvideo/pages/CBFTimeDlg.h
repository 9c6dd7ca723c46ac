#pragma once
// The arming-time dialog: the week editor alone between OK and Cancel. The
// caller copies a schedule in before DoModal and takes it back only on IDOK.
#include <vector>

#include "controls/CZPublicDlg.h"
#include "pages/CWeekTimeSegWnd.h"

class IZLanguage;

class CBFTimeDlg : public CZPublicDlg {
public:
    static constexpr int kTemplateId = 2004;
    static constexpr int kEditorId = 3548;

    explicit CBFTimeDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Set before DoModal.
    IZLanguage* m_language = nullptr;
    CToolTipCtrl* m_toolTip = nullptr;
    int m_rows = CWeekTimeSegWnd::kRowCount;
    int m_segmentsPerRow = CWeekTimeSegWnd::kSegmentsPerRow;
    WeekSchedule m_schedule{};
    // Each row's run count at every OK (no caller reads it).
    std::vector<int> m_runCounts;

    CWeekTimeSegWnd* Editor() { return m_editor; }

private:
    CWeekTimeSegWnd* m_editor = nullptr;  // a child of the dialog
};
