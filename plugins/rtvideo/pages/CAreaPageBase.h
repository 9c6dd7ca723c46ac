#pragma once
// What the detection-area pages share beside their records: the area editor
// (CAlphaWndCluster) over the channel's live picture, its four buttons (add,
// full picture, delete, clear), the area limit from the device's capability
// record, and the editor's frames following the page: hidden while another
// page is shown (WM_PAGE_LEAVE), the preview stopped and the frames removed
// when the page goes.
#include "controls/CAlphaWndCluster.h"
#include "controls/CToolTipCtrl.h"
#include "device/config/ConfigRecords.h"
#include "pages/CParamPage.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/rtvideo/pages/ChannelTarget.h"

class IAreaPreviewHost;

// The ids of a page's four area buttons.
struct AreaButtonIds {
    int add;
    int full;
    int remove;
    int clear;
};

class CAreaPageBase : public CParamPage {
public:
    ~CAreaPageBase() override;

    CAlphaWndCluster* AreaEditor() const { return m_editor; }
    const ZPlayChannelInfo& Channel() const { return m_channel; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    CAreaPageBase(int templateId, IParamPageContext& context, const ZPlayChannelInfo& channel, int editorId,
                  int abilityOffset, QWidget* parent);

    // The editor from (5, 80) to the page's right and bottom, 5 pixels in,
    // its buttons in a row above it, the area limit and the live picture.
    void CreateAreaEditor(const AreaButtonIds& buttons);

    // Shows the record's areas (reference size maxWidth x maxHeight); a
    // reference size below 1 is told ("area_WH_err") and shows none.
    void ShowAreas(int32_t maxWidth, int32_t maxHeight, int32_t count, const AreaRect* areas);
    // The editor's areas in the reference size when the stored one is valid,
    // else the stored areas unchanged; the number of areas.
    int32_t ReadAreas(int32_t maxWidth, int32_t maxHeight, int32_t storedCount, const AreaRect* storedAreas,
                      AreaRect* areas) const;
    // After a successful apply: what the editor shows is what the device holds.
    void MarkAreasShown();
    // The result-code text "Zerrcode" / "Z<|result|>".
    void ShowResultMessage(int32_t result);
    // The enable box (its id) and the detection-interval row: label 2100,
    // edit 2080 of at most 3 digits and the seconds label (its id).
    void CreateEnableAndInterval(int enableId, int secondsId);
    // The arming-time label and "..." button (2112, 2111: the arming-time
    // dialog over `schedule`) and the linkage label and button (2114, 2113:
    // the linkage dialog of the alarm kind), in a row at y.
    void CreateScheduleAndLinkage(int y, int alarmKind, WeekSchedule& schedule);

private:
    void StopPreview();

    ZPlayChannelInfo m_channel;
    int m_editorId;
    int m_abilityOffset;
    IAreaPreviewHost* m_preview;           // the context, when it plays previews
    CAlphaWndCluster* m_editor = nullptr;  // a child of the page
    bool m_previewStarted = false;
    // The editor's reading right after the areas were shown: unchanged, the
    // device's own rectangles go back, not their round trip through the scaling.
    int m_shownCount = -1;
    RECT m_shownAreas[kMaxAreas] = {};
    QImage m_buttonPicture;
    QImage m_buttonSelectedPicture;
    QImage m_dotsPicture;
    QImage m_dotsSelectedPicture;
    CToolTipCtrl m_toolTip;  // the arming-time dialog's tips
};
