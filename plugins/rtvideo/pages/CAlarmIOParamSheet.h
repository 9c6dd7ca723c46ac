#pragma once
// The sheet of one alarm input's I/O alarm page, its only page. OK applies
// the page and closes when nothing is left to send; Apply applies and stays;
// Cancel closes without sending.
#include <string>

#include "pages/CParamSheet.h"
#include "plugins/rtvideo/pages/CAlarmIOParamPage.h"

class CAlarmIOParamSheet : public CParamSheet {
public:
    static constexpr int kOkId = 3200;
    static constexpr int kCancelId = 3201;
    static constexpr int kApplyId = 3202;

    // The skin title is "realtime" / "gu_text" and the channel's GU id, the
    // caption "realtime" / "alarm_param"; wideTabList as the device sheet has it.
    CAlarmIOParamSheet(const std::wstring& skinTitle, const std::wstring& caption, const ZPlayChannelInfo& channel,
                       IParamPageContext& context, QWidget* parent, BOOL wideTabList = FALSE);

    CAlarmIOParamPage& Page() { return m_page; }

private:
    CAlarmIOParamPage m_page;
};
