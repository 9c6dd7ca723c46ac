/*
 * Edits two device records together: the time record m_time and the NTP record m_ntp. Load reads
 * both, fills the NTP controls and picks the radios from the two enable flags; OnMode then enables
 * the controls that fit the mode and selects its time zone. An apply needs both records read,
 * since changing the mode can mean turning off the synchronisation held in the other one.
 * ApplyMode sends that request first and updates the stored flags as requests succeed, so a
 * repeated apply continues from what the device has accepted.
 */
#include "plugins/rtvideo/pages/CSysTimeParam.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QResizeEvent>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZDateTimeCtrl.h"
#include "controls/CZEdit.h"
#include "controls/CZRadioButton.h"
#include "controls/CZTransStatic.h"
#include "device/IDeviceConfig.h"
#include "device/config/IZDevCfg.h"
#include "pages/FieldBinding.h"
#include "pages/PageControls.h"
#include "pages/PageRows.h"
#include "palette/Palette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/pages/DevCfgRef.h"

namespace {

constexpr int IDS_ZONE = 2121, IDS_CURRENT = 2123, IDS_NTP_SERVER = 2127, IDS_INTERVAL = 2126;
constexpr int IDS_INTERVAL_UNIT = 2125;

struct TimeZoneEntry {
    const wchar_t* key;
    int hours;
};
// The hours become the data of the list items and are what the records carry as timeZone. Only
// whole hours from -12 to 13 have an entry.
const TimeZoneEntry kZones[] = {
    {L"TZ_DateLine", -12}, {L"TZ_Samoa", -11},      {L"TZ_Hawaiian", -10},    {L"TZ_Alaskan", -9},
    {L"TZ_Pacific", -8},   {L"TZ_Arizona", -7},     {L"TZ_Central", -6},      {L"TZ_Eastern", -5},
    {L"TZ_Atlantic", -4},  {L"TZ_BuenosAires", -3}, {L"TZ_Mid-Atlantic", -2}, {L"TZ_Azores", -1},
    {L"TZ_GMT", 0},        {L"TZ_Paris", 1},        {L"TZ_Athens", 2},        {L"TZ_Moscow", 3},
    {L"TZ_Tbilisi", 4},    {L"TZ_Islamabad", 5},    {L"TZ_Novosibirsk", 6},   {L"TZ_Bangkok", 7},
    {L"TZ_China", 8},      {L"TZ_Tokyo", 9},        {L"TZ_Sydney", 10},       {L"TZ_Solomon", 11},
    {L"TZ_Fiji", 12},      {L"TZ_NukuAlofa", 13},
};

const std::vector<PageLabel> kTimeLabels = {
    {CSysTimeParam::kManualId, L"SysTime_timing"},
    {CSysTimeParam::kSyncId, L"Systime_sync"},
    {CSysTimeParam::kCmsId, L"SysTime_cms"},
    {CSysTimeParam::kNtpId, L"SysTime_ntp"},
    {CSysTimeParam::kNoSyncId, L"SysTime_no_sync"},
    {IDS_ZONE, L"SysTime_zone"},
    {IDS_CURRENT, L"SysTime_cur"},
    {IDS_NTP_SERVER, L"NTP_addr"},
    {IDS_INTERVAL, L"NTP_reftime"},
    {IDS_INTERVAL_UNIT, L"NTP_reftime1"},
    {CSysTimeParam::kDstId, L"NTP_dstEnable"},
};


}  // namespace

CSysTimeParam::CSysTimeParam(IParamPageContext& context, PageTarget target, QWidget* parent)
    : CParamPage(kTemplateId, context, std::move(target), parent) {
    resize(440, PageRows::kMargin * 2 + PageRows::kRowHeight * 9);
}

// tm_gmtoff is in seconds east of UTC and includes daylight saving time. The division drops part
// hours towards zero: 19800 seconds (5:30) gives 5, and -12600 (-3:30) gives -3. The fallback is
// returned only when the local time can't be obtained.
int CSysTimeParam::PcTimeZoneHours(int fallback) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return fallback;
    return static_cast<int>(local.tm_gmtoff / 3600);
}

BOOL CSysTimeParam::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    auto* zones = dynamic_cast<CZComboBox*>(GetDlgItem(this, kZoneListId));
    // The zones must be in the list before Load, which ends by selecting one of them.
    for (const TimeZoneEntry& zone : kZones)
        zones->addItem(QString::fromStdWString(Text(L"realtime", zone.key)), zone.hours);
    ShareComboArrows();
    CWaitCursor wait;
    Load();
    return TRUE;
}

void CSysTimeParam::Load() {
    {
        DevCfgRef devCfg(Context().DeviceConfig());
        if (devCfg.get()) {
            const PageTarget& t = Target();
            // Read into a local record, so a failed call can't leave m_ntp half overwritten. The
            // time record below is handled the same way, and one failing read does not stop the
            // other.
            DeviceNTPInfo ntp{};
            m_ntpRead = devCfg.get()->GetDeviceNTPInfo(t.puId.c_str(), t.domainId.c_str(), t.route.c_str(), &ntp) == 0;
            if (!m_ntpRead) {
                ShowPageMessage(L"realtime", L"NTP_get");
            } else {
                m_ntp = ntp;
                qobject_cast<QLineEdit*>(GetDlgItem(this, kNtpServerId))
                    ->setText(QString::fromStdWString(
                        AnsiToWide(TextFromField(m_ntp.ntpServerIp, sizeof m_ntp.ntpServerIp))));
                qobject_cast<QLineEdit*>(GetDlgItem(this, kIntervalId))->setText(QString::number(m_ntp.timeInterval));
                dynamic_cast<CZCheckBox*>(GetDlgItem(this, kDstId))->SetCheck(m_ntp.dstEnable ? 1 : 0);
            }
            DeviceTime time{};
            m_timeRead = devCfg.get()->GetDeviceTime(t.puId.c_str(), t.domainId.c_str(), t.route.c_str(), &time) == 0;
            if (!m_timeRead)
                ShowPageMessage(L"realtime", L"SysTime_get");
            else
                m_time = time;
        }
    }
    // The time record's flag wins if both synchronisations are reported on; with neither on, the
    // page opens in manual mode. The radios are checked before OnMode runs because its kSyncId
    // case looks for the checked sub-mode.
    if (m_time.syncEnable) {
        Check(kSyncId);
        Check(kCmsId);
        OnMode(kSyncId);
    } else if (m_ntp.ntpEnable) {
        Check(kSyncId);
        Check(kNtpId);
        OnMode(kSyncId);
    } else {
        Check(kManualId);
        Check(kNoSyncId);
        OnMode(kManualId);
    }
}

// Clicks on the refresh button and the five radios are handled here and end here; everything else
// goes to the base page. A radio click first settles its group and then the controls that depend
// on it.
LRESULT CSysTimeParam::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        if (id == kRefreshId) {
            Refresh();
            return 0;
        }
        for (int mode : {kManualId, kSyncId, kCmsId, kNtpId, kNoSyncId}) {
            if (id != mode) continue;
            Check(id);
            OnMode(id);
            return 0;
        }
    }
    return CParamPage::WindowProc(msg, wParam, lParam);
}

// Sets the enabled state of the controls and, where the mode uses a zone, the selected one. It
// checks no radio and sends nothing, so Load and a click can share it.
void CSysTimeParam::OnMode(int id) {
    switch (id) {
    case kManualId:
        EnableIds({kZoneListId, kDateId, kTimeId, kRefreshId}, true);
        // Manual mode proposes the PC's zone, with the device's own zone only as the fallback. The
        // synchronised modes below show the zone from their own record.
        SelectZone(PcTimeZoneHours(m_time.timeZone));
        EnableIds({kCmsId, kNtpId, kNoSyncId, kNtpServerId, kIntervalId, kDstId}, false);
        break;
    case kSyncId:
        EnableIds({kDateId, kTimeId, kRefreshId}, false);
        EnableIds({kCmsId, kNtpId, kNoSyncId}, true);
        // The recursion goes one level deep, since no sub-mode case calls OnMode. The sub-mode's
        // radio kept its check while manual mode had it disabled, so going back to synchronisation
        // restores the earlier choice.
        for (int sub : {kCmsId, kNtpId, kNoSyncId}) {
            if (!IsChecked(sub)) continue;
            OnMode(sub);
            break;
        }
        break;
    case kCmsId:
        EnableIds({kZoneListId}, true);
        SelectZone(m_time.timeZone);
        EnableIds({kNtpServerId, kIntervalId, kDstId}, false);
        break;
    case kNtpId:
        EnableIds({kZoneListId}, true);
        SelectZone(m_ntp.timeZone);
        EnableIds({kNtpServerId, kIntervalId, kDstId}, true);
        break;
    case kNoSyncId:
        EnableIds({kZoneListId, kNtpServerId, kIntervalId, kDstId}, false);
        break;
    default:
        break;
    }
}

void CSysTimeParam::Refresh() {
    auto* zones = qobject_cast<QComboBox*>(GetDlgItem(this, kZoneListId));
    // The zone follows the PC only while its list can be edited; otherwise just the date and time
    // controls restart.
    if (zones->isEnabled()) SelectZone(PcTimeZoneHours(m_time.timeZone));
    for (int id : {kDateId, kTimeId}) dynamic_cast<CZDateTimeCtrl*>(GetDlgItem(this, id))->RestartClock();
}

bool CSysTimeParam::IsChecked(int id) {
    auto* radio = dynamic_cast<CZRadioButton*>(GetDlgItem(this, id));
    return radio && radio->GetCheck();
}

// Checks the radio and clears the others of its group.
void CSysTimeParam::Check(int id) {
    // The main modes and the sub-modes are separate groups, so checking kManualId clears kSyncId
    // but leaves a checked kNtpId as it is. Code that asks for the mode must therefore test
    // kManualId before the sub-modes.
    const bool mode = id == kManualId || id == kSyncId;
    const std::vector<int> group =
        mode ? std::vector<int>{kManualId, kSyncId} : std::vector<int>{kCmsId, kNtpId, kNoSyncId};
    for (int other : group) dynamic_cast<CZRadioButton*>(GetDlgItem(this, other))->SetCheck(other == id ? 1 : 0);
}

void CSysTimeParam::EnableIds(std::initializer_list<int> ids, bool enabled) {
    for (int id : ids) GetDlgItem(this, id)->setEnabled(enabled);
}

void CSysTimeParam::SelectZone(int hours) {
    SetComboSelValue(qobject_cast<QComboBox*>(GetDlgItem(this, kZoneListId)), hours, true);
}

// Builds a new record from the controls and leaves setFlag at 0 for ApplyMode to set. The time
// goes out as zero-padded text, so 9:07:02 is written as 09:07:02.
DeviceTime CSysTimeParam::ReadTime() {
    DeviceTime fresh{};
    const QDate date = dynamic_cast<QDateTimeEdit*>(GetDlgItem(this, kDateId))->date();
    const QTime time = dynamic_cast<QDateTimeEdit*>(GetDlgItem(this, kTimeId))->time();
    std::snprintf(fresh.time, sizeof fresh.time, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                  time.hour(), time.minute(), time.second());
    fresh.timeZone = qobject_cast<QComboBox*>(GetDlgItem(this, kZoneListId))->currentData().toInt();
    // This follows the CMS radio even when manual mode has it disabled; ApplyMode replaces the
    // value in that case.
    fresh.syncEnable = IsChecked(kCmsId) ? 1 : 0;
    return fresh;
}

DeviceNTPInfo CSysTimeParam::ReadNtp() {
    // The record starts zeroed and must have each field filled, because ApplyMode compares it byte
    // by byte with m_ntp. A field left out would look like a change and would be sent as zero.
    DeviceNTPInfo fresh{};
    const std::wstring server = qobject_cast<QLineEdit*>(GetDlgItem(this, kNtpServerId))->text().toStdWString();
    CopyTextToField(fresh.ntpServerIp, sizeof fresh.ntpServerIp, WideToAnsi(server).c_str());
    fresh.timeZone = GetComboSelValue(qobject_cast<QComboBox*>(GetDlgItem(this, kZoneListId)), true);
    fresh.timeInterval = LeadingNumber(qobject_cast<QLineEdit*>(GetDlgItem(this, kIntervalId))->text().toStdWString());
    fresh.ntpEnable = IsChecked(kNtpId) ? 1 : 0;
    fresh.dstEnable = dynamic_cast<CZCheckBox*>(GetDlgItem(this, kDstId))->GetCheck() ? 1 : 0;
    // What the page does not show goes back as the device reported it.
    std::memcpy(fresh.reserve, m_ntp.reserve, sizeof fresh.reserve);
    return fresh;
}

BOOL CSysTimeParam::ApplyPage() {
    DevCfgRef devCfg(Context().DeviceConfig());
    if (!devCfg.get()) return TRUE;
    // Load also resets the radios and fields to what the device reports, so the operator's edits
    // are dropped. The apply is refused even when the new read works, which lets the operator see
    // the values first.
    if (!m_timeRead || !m_ntpRead) {
        // Each mode sends fields of both records: read them again first, send nothing this time.
        Load();
        return FALSE;
    }
    return ApplyMode(devCfg.get());
}

// Exactly one branch runs, chosen by the radios. Each returns FALSE with a message at its first
// failing request, and what earlier requests changed on the device stays changed.
BOOL CSysTimeParam::ApplyMode(IZDevCfg* devCfg) {
    const PageTarget& t = Target();
    const char* pu = t.puId.c_str();
    const char* domain = t.domainId.c_str();
    const char* route = t.route.c_str();
    DeviceTime freshTime = ReadTime();
    DeviceNTPInfo freshNtp = ReadNtp();
    auto fail = [this](const wchar_t* key) {
        ShowPageMessage(L"realtime", key);
        return FALSE;
    };
    // Turns a synchronisation off on the device; the stored flag changes only on success.
    auto stopCmsSync = [&] {
        if (!m_time.syncEnable) return true;
        // The request repeats the stored record with only the enable flag and setFlag changed, so
        // edits made on the page don't go out with the switch-off. If synchronisation is already
        // off, no request is made and the step counts as done.
        DeviceTime request = m_time;
        request.syncEnable = 0;
        request.setFlag = 2;
        if (devCfg->SetDeviceTime(pu, domain, route, &request) != 0) return false;
        m_time.syncEnable = 0;
        return true;
    };
    auto stopNtpSync = [&] {
        if (!m_ntp.ntpEnable) return true;
        DeviceNTPInfo request = m_ntp;
        request.ntpEnable = 0;
        if (devCfg->SetDeviceNTPInfo(pu, domain, route, &request) != 0) return false;
        m_ntp.ntpEnable = 0;
        return true;
    };
    // Tested first because a sub-mode radio can still be checked while manual mode is active.
    if (IsChecked(kManualId)) {
        // ReadTime took this flag from the CMS radio, which says nothing in manual mode; the
        // stored value goes back instead. Manual requests carry setFlag 1, those that switch
        // synchronisation carry 2.
        freshTime.syncEnable = m_time.syncEnable;
        freshTime.setFlag = 1;
        return devCfg->SetDeviceTime(pu, domain, route, &freshTime) == 0 ? TRUE : fail(L"SysTime_set");
    }
    if (IsChecked(kCmsId)) {
        freshTime.setFlag = 2;
        // NTP goes off before CMS synchronisation comes on, so the page never asks for both at
        // once. If the second request fails, m_ntp.ntpEnable is already 0 and the next apply
        // repeats only the time request.
        if (!stopNtpSync()) return fail(L"NTP_set");
        if (freshTime.syncEnable != m_time.syncEnable) {
            if (devCfg->SetDeviceTime(pu, domain, route, &freshTime) != 0) return fail(L"SysTime_set");
            m_time.syncEnable = freshTime.syncEnable;
        }
        return TRUE;
    }
    if (IsChecked(kNtpId)) {
        // The mirror of the CMS branch: the other synchronisation is stopped first, then the NTP
        // record goes out if anything in it differs.
        if (!stopCmsSync()) return fail(L"SysTime_set");
        if (std::memcmp(&freshNtp, &m_ntp, sizeof freshNtp) != 0) {
            if (devCfg->SetDeviceNTPInfo(pu, domain, route, &freshNtp) != 0) return fail(L"NTP_set");
            // The whole record is kept after success, so applying again without an edit sends
            // nothing.
            m_ntp = freshNtp;
        }
        return TRUE;
    }
    // Each stop is skipped if its stored flag is off, so a device with neither synchronisation
    // running gets no request.
    if (IsChecked(kNoSyncId)) {
        if (!stopCmsSync()) return fail(L"SysTime_set");
        if (!stopNtpSync()) return fail(L"NTP_set");
    }
    return TRUE;
}

// Fits the zone list to the label's text and the page width. With the label at 40 and a text 90
// wide, left is 40 + 90 + 12 = 142, the label becomes 96 wide, and on a page 440 wide the list
// gets 440 - 142 - 8 = 290. A text 200 wide would give 252, so left stops at 180.
void CSysTimeParam::resizeEvent(QResizeEvent* event) {
    CParamPage::resizeEvent(event);
    auto* zones = GetDlgItem(this, kZoneListId);
    auto* label = qobject_cast<QLabel*>(GetDlgItem(this, IDS_ZONE));
    // There is nothing to lay out until CreateControls has made both the list and its label.
    if (!zones || !label || width() <= 0) return;
    constexpr int kRightMargin = 8;
    const int left = std::min(180, label->x() + label->fontMetrics().horizontalAdvance(label->text()) + 12);
    label->resize(left - 6 - label->x(), label->height());
    // On a narrow page the list keeps at least 60 pixels, even if it then reaches past the right
    // edge.
    zones->setGeometry(left, zones->y(), std::max(60, width() - left - kRightMargin), zones->height());
}

// Lays the controls out on rows 0 to 8: manual mode and its fields on rows 0 to 3, the
// synchronisation radios on 4 and 5, and the NTP settings on 6 to 8.
void CSysTimeParam::CreateControls() {
    auto radio = [this](int id, int left, int top, bool groupStart, int width = 190) {
        auto* button = new CZRadioButton(this);
        SetDlgCtrlID(button, id);
        SetGroupStart(button, groupStart);
        button->SetBkColor(Palette::kWindowFace);  // the page's own ground
        button->setGeometry(left, top, width, PageRows::kControlHeight);
    };
    const int row = PageRows::kRowHeight;
    const int top = PageRows::kMargin;
    radio(kManualId, 16, top, true);
    radio(kSyncId, 16, top + row * 4, false);
    // The three sub-modes share a row, and each width ends short of the next radio: 40 + 120 = 160
    // before 165, and 165 + 150 = 315 before 320.
    radio(kCmsId, 40, top + row * 5, true, 120);
    radio(kNtpId, 165, top + row * 5, false, 150);
    radio(kNoSyncId, 320, top + row * 5, false, 110);
    auto label = [this](int id, int left, int top, int width) {
        auto* text = new CZTransStatic(this);
        SetDlgCtrlID(text, id);
        text->setGeometry(left, top + 3, width, 16);
    };
    label(IDS_ZONE, 40, top + row, 130);
    auto* zones = new CZComboBox(this);
    SetDlgCtrlID(zones, kZoneListId);
    // These are starting values; resizeEvent recomputes the left edge and the width.
    zones->setGeometry(180, top + row, 272, PageRows::kControlHeight);  // the Chinese zone names are wide
    label(IDS_CURRENT, 40, top + row * 2, 130);
    auto* date = new CZDateTimeCtrl(this);
    SetDlgCtrlID(date, kDateId);
    date->setDisplayFormat("yyyy-MM-dd");
    date->setGeometry(180, top + row * 2, 110, PageRows::kControlHeight);
    auto* time = new CZDateTimeCtrl(this);
    SetDlgCtrlID(time, kTimeId);
    time->setDisplayFormat("HH:mm:ss");
    time->setGeometry(296, top + row * 2, 90, PageRows::kControlHeight);
    auto* refresh = new CImgButton(12, this);
    SetDlgCtrlID(refresh, kRefreshId);
    refresh->SetImages("realtime\\cu_property_btn.jpg", "realtime\\cu_property_sel_btn.jpg");
    refresh->move(180, top + row * 3);
    const QString refreshText = QString::fromStdWString(Text(L"realtime", L"refresh"));
    refresh->setText(refreshText);
    refresh->setAccessibleName(refreshText);
    label(IDS_NTP_SERVER, 40, top + row * 6, 130);
    auto* server = new CZEdit(this);
    SetDlgCtrlID(server, kNtpServerId);
    server->setGeometry(180, top + row * 6, 240, PageRows::kControlHeight);
    label(IDS_INTERVAL, 40, top + row * 7, 130);
    auto* interval = new CZEdit(this);
    SetDlgCtrlID(interval, kIntervalId);
    // Together with the digits-only validator this limits the interval to 0 to 99 or an empty
    // field.
    interval->setMaxLength(2);
    interval->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), interval));
    interval->setGeometry(180, top + row * 7, 60, PageRows::kControlHeight);
    label(IDS_INTERVAL_UNIT, 250, top + row * 7, 100);
    auto* dst = new CZCheckBox(this);
    SetDlgCtrlID(dst, kDstId);
    dst->setGeometry(40, top + row * 8, 300, PageRows::kControlHeight);
    // The label texts are set first because the accessible names below are copied from the labels.
    SetLabelTexts(kTimeLabels);
    // The radios and the check box carry their own texts; the other controls their label's.
    zones->setAccessibleName(GetDlgItem(this, IDS_ZONE)->accessibleName());
    // Date and time share one label, so both get the same name.
    date->setAccessibleName(GetDlgItem(this, IDS_CURRENT)->accessibleName());
    time->setAccessibleName(GetDlgItem(this, IDS_CURRENT)->accessibleName());
    server->setAccessibleName(GetDlgItem(this, IDS_NTP_SERVER)->accessibleName());
    interval->setAccessibleName(GetDlgItem(this, IDS_INTERVAL)->accessibleName());
}
