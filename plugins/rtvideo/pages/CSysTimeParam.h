#pragma once
// The system time page: set the device's clock once from this PC, or let it
// keep time with the CMS, with an NTP server, or not at all. Apply sends only
// what the chosen mode changes; a stored record changes only when the
// request carrying the change succeeded, so a second Apply sends only what
// the device still lacks. Nothing is sent while either record could not be
// read: an apply then reads both again. The PC's zone comes from the
// system's zone database (tm_gmtoff), so summer time counts.
#include "device/config/ConfigRecords.h"
#include "pages/CParamPage.h"

class CSysTimeParam : public CParamPage {
public:
    static constexpr int kTemplateId = 2008;
    static constexpr int kManualId = 2124, kSyncId = 2128, kCmsId = 2119, kNtpId = 2120, kNoSyncId = 2129;
    static constexpr int kZoneListId = 2122, kDateId = 2116, kTimeId = 2117, kRefreshId = 2197;
    static constexpr int kNtpServerId = 2084, kIntervalId = 2080, kDstId = 2070;

    CSysTimeParam(IParamPageContext& context, PageTarget target, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The PC's offset from UTC in whole hours now (half-hour zones toward
    // zero); `fallback` when the system cannot say.
    static int PcTimeZoneHours(int fallback);

    const DeviceNTPInfo& StoredNtp() const { return m_ntp; }

protected:
    // The zone box fits the page: right of its label's text, up to the page's edge.
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void Load();
    void OnMode(int id);
    void Refresh();
    bool IsChecked(int id);
    void Check(int id);
    void EnableIds(std::initializer_list<int> ids, bool enabled);
    void SelectZone(int hours);
    DeviceTime ReadTime();
    DeviceNTPInfo ReadNtp();
    BOOL ApplyMode(class IZDevCfg* devCfg);

    DeviceTime m_time{};
    DeviceNTPInfo m_ntp{};
    bool m_timeRead = false;
    bool m_ntpRead = false;
};
