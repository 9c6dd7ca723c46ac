/*
 * Edits one channel's entry in a record that holds several channels. Load reads the record,
 * ShowEntry puts the entry into the controls, and ReadEntry at once takes it back as m_shown, the
 * baseline for later changes. ApplyPage reads the controls again, keeps the device's value
 * wherever a control still matches the baseline, and sends a record built from the stored one.
 * m_loaded guards this path: until a read has succeeded, nothing is sent. The mode decides which
 * controls are enabled, but disabled ones keep their values and are still read.
 */
#include "plugins/rtvideo/pages/CIrcutParamPage.h"

#include <QTimeEdit>

#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZRadioButton.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlMessages.h"
#include "palette/VideoPagePalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/models/IrcutEntryModel.h"
#include "plugins/rtvideo/pages/VideoPageControls.h"

namespace {

constexpr int IDC_IRCUT_COLOUR = 2208;
constexpr int IDC_IRCUT_ALL = 2073;
constexpr int IDC_IRCUT_AUTO = 2118;
constexpr int IDC_IRCUT_MANUAL = 2119;
constexpr int IDC_IRCUT_TIMED = 2120;
constexpr int IDC_IRCUT_SENSITIVE = 2207;
constexpr int IDC_IRCUT_RTC = 2209;

// The controls of one time segment: its check box, the begin picker, the dashes between and the
// end picker.
struct TimedRow {
    int checkId;
    int beginId;
    int labelId;
    int endId;
};
// The row index is also the index into the entry's segments. The ids do not run in sequence (the
// third check box is 2231, the fourth 2221), so they have to come from this table.
const TimedRow kRows[4] = {
    {2219, 2167, 2227, 2168}, {2220, 2169, 2228, 2170}, {2231, 2171, 2230, 2172}, {2221, 2173, 2229, 2174}};

// The position in this array is the switchMode value: 0 automatic, 1 manual, 2 timed.
const int kModeRadios[3] = {IDC_IRCUT_AUTO, IDC_IRCUT_MANUAL, IDC_IRCUT_TIMED};

// The record counts seconds from midnight: 3661 is shown as 01:01:01, and SecondsOf turns that
// back into 3661.
QTime TimeOf(int seconds) {
    const TimeOfDay time = SecondsToTime(seconds);
    return QTime(time.hour, time.minute, time.second);
}

int SecondsOf(const QTime& time) { return TimeToSeconds({time.hour(), time.minute(), time.second()}); }

}  // namespace

// The page target goes to the base class and the channel target to the model. The channel is
// copied, not moved, because its puId is also needed to find m_index, the channel's place in the
// record.
CIrcutParamPage::CIrcutParamPage(IParamPageContext& context, PageTarget page, PageTarget channel, QWidget* parent)
    : CParamPage(kTemplateId, context, std::move(page), parent),
      m_model(context.DeviceConfig(), channel,
              {&IDeviceConfig::GetVideoCfg, &IZVideoCfg::GetIrcutControlInfo, &IZVideoCfg::SetIrcutControlInfo}),
      m_index(IrcutChannelIndex(channel.puId)) {
    resize(500, 330);
}

BOOL CIrcutParamPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    SetLabelTexts({{2226, L"ircut_ctr"},
                   {IDC_IRCUT_ALL, L"ircut_all"},
                   {IDC_IRCUT_AUTO, L"ircut_auto"},
                   {2223, L"ircut_sensit"},
                   {IDC_IRCUT_MANUAL, L"ircut_manu"},
                   {2224, L"ircut_rtc"},
                   {IDC_IRCUT_TIMED, L"ircut_timemode"}});
    auto combo = [this](int id) { return qobject_cast<QComboBox*>(GetDlgItem(this, id)); };
    // The lists are filled before Load, so that a reported value can select its item instead of
    // being added as an unknown one.
    FillComboItems(combo(IDC_IRCUT_COLOUR), {{Text(L"realtime", L"ircut_acc"), 0},
                                             {Text(L"realtime", L"ircut_fixcolor"), 1},
                                             {Text(L"realtime", L"ircut_fixbw"), 2}});
    FillComboItems(combo(IDC_IRCUT_SENSITIVE), {{Text(L"public", L"p_low"), 0}, {Text(L"public", L"p_high"), 1}});
    FillComboItems(combo(IDC_IRCUT_RTC),
                   {{Text(L"realtime", L"ircut_day"), 0}, {Text(L"realtime", L"ircut_night"), 1}});
    // A combo box has no caption of its own, so it takes the accessible name of the label beside
    // it, which SetLabelTexts must have set by now.
    combo(IDC_IRCUT_COLOUR)->setAccessibleName(GetDlgItem(this, 2226)->accessibleName());
    combo(IDC_IRCUT_SENSITIVE)->setAccessibleName(GetDlgItem(this, 2223)->accessibleName());
    combo(IDC_IRCUT_RTC)->setAccessibleName(GetDlgItem(this, 2224)->accessibleName());
    ShareComboArrows();
    m_loaded = Load() == PageLoad::Loaded;
    // Without a record the page shows automatic mode and the first item of each list. These are
    // for display and cannot be sent, since ApplyPage reads again while m_loaded is false.
    if (!m_loaded) {
        static_cast<CZRadioButton*>(GetDlgItem(this, IDC_IRCUT_AUTO))->SetCheck(1);
        EnableByMode(0);
        for (int id : {IDC_IRCUT_SENSITIVE, IDC_IRCUT_COLOUR, IDC_IRCUT_RTC}) combo(id)->setCurrentIndex(0);
    }
    return TRUE;
}

// A failed read is reported, a missing interface is not; both leave the controls and m_shown
// alone.
PageLoad CIrcutParamPage::Load() {
    const PageLoad result = m_model.Load();
    if (result == PageLoad::Failed) ShowPageMessage(L"realtime", L"ircut_get");
    if (result != PageLoad::Loaded) return result;
    ShowEntry(m_model.Stored().channels[m_index]);
    // The baseline is what the controls give back, not the record itself, because a control may
    // not hold a value exactly. An open flag of 2 shows as a tick and reads back as 1; with 1 in
    // the baseline too, the box counts as untouched.
    m_shown = ReadEntry();
    return result;
}

void CIrcutParamPage::ShowEntry(const IrcutChannel& entry) {
    auto combo = [this](int id) { return qobject_cast<QComboBox*>(GetDlgItem(this, id)); };
    // A value no item carries is kept as an item of its own, so an untouched page sends nothing.
    SelectKeepingValue(combo(IDC_IRCUT_COLOUR), entry.autoC2B, std::to_wstring(entry.autoC2B));
    SelectKeepingValue(combo(IDC_IRCUT_SENSITIVE), entry.sensitive, std::to_wstring(entry.sensitive));
    SelectKeepingValue(combo(IDC_IRCUT_RTC), entry.rtc, std::to_wstring(entry.rtc));
    for (int row = 0; row < 4; ++row) {
        const IrcutSegment& segment = entry.segments[row];
        auto* box = static_cast<CZCheckBox*>(GetDlgItem(this, kRows[row].checkId));
        box->SetCheck(segment.open ? 1 : 0);
        box->repaint();
        static_cast<QTimeEdit*>(GetDlgItem(this, kRows[row].beginId))->setTime(TimeOf(segment.begin));
        static_cast<QTimeEdit*>(GetDlgItem(this, kRows[row].endId))->setTime(TimeOf(segment.end));
    }
    // A mode outside 0 to 2 leaves all three buttons unchecked, which ReadEntry takes as a sign to
    // keep the stored mode.
    for (int mode = 0; mode < 3; ++mode)
        static_cast<CZRadioButton*>(GetDlgItem(this, kModeRadios[mode]))->SetCheck(entry.switchMode == mode);
    EnableByMode(entry.switchMode);
}

// Needs a loaded record, because the stored entry supplies the mode when no button is checked. A
// combo box with no selection reads as 0.
IrcutChannel CIrcutParamPage::ReadEntry() const {
    auto combo = [this](int id) { return qobject_cast<QComboBox*>(GetDlgItem(this, id)); };
    auto checked = [this](int id) { return static_cast<COwnerDrawButton*>(GetDlgItem(this, id)); };
    IrcutChannel entry{};
    // No radio button checked (a mode none of them stands for): the device's mode.
    entry.switchMode = m_model.Stored().channels[m_index].switchMode;
    for (int mode = 0; mode < 3; ++mode)
        if (static_cast<CZRadioButton*>(checked(kModeRadios[mode]))->GetCheck()) entry.switchMode = mode;
    // A mode's combo box is only switched off, never emptied: its value travels
    // as shown, so an untouched page reads back what the device reported.
    auto shown = [&](int id) { return combo(id)->currentIndex() < 0 ? 0 : combo(id)->currentData().toInt(); };
    entry.autoC2B = shown(IDC_IRCUT_COLOUR);
    entry.sensitive = shown(IDC_IRCUT_SENSITIVE);
    entry.rtc = shown(IDC_IRCUT_RTC);
    // All four segments are read whatever the mode, so times set earlier are not lost when another
    // mode is applied.
    for (int row = 0; row < 4; ++row) {
        IrcutSegment& segment = entry.segments[row];
        segment.open = static_cast<CZCheckBox*>(checked(kRows[row].checkId))->GetCheck() ? 1 : 0;
        segment.begin = SecondsOf(static_cast<QTimeEdit*>(GetDlgItem(this, kRows[row].beginId))->time());
        segment.end = SecondsOf(static_cast<QTimeEdit*>(GetDlgItem(this, kRows[row].endId))->time());
    }
    return entry;
}

BOOL CIrcutParamPage::ApplyPage() {
    if (!m_loaded) {
        // Built on controls that never showed the device's record, the entry
        // would overwrite it (and a copy over an unread record would zero the
        // other channels): read again, show it, send nothing this time.
        const PageLoad again = Load();
        // A successful read here makes the next apply a real one. This call still returns FALSE,
        // as the operator has only now been shown the device's values; a missing interface returns
        // TRUE, since there is nothing to send to.
        m_loaded = again == PageLoad::Loaded;
        return again == PageLoad::NoInterface ? TRUE : FALSE;
    }
    // Controls left as they were shown give back the device's values.
    const IrcutChannel entry = KeepUntouched(ReadEntry(), m_shown, m_model.Stored().channels[m_index]);
    // This box is not part of the entry: it tells IrcutRecordToSend whether the entry goes to this
    // channel or to all of them.
    const bool toAll = static_cast<CZCheckBox*>(GetDlgItem(this, IDC_IRCUT_ALL))->GetCheck() != 0;
    // The outgoing record starts from the stored one, so the other channels' entries travel with
    // it.
    const PageApply result = m_model.Apply([&](IrcutControlInfo& fresh) {
        fresh = IrcutRecordToSend(m_model.Stored(), m_index, entry, toAll);
        return true;
    });
    if (result == PageApply::Refused) {
        ShowPageMessage(L"realtime", L"ircut_set");
        return FALSE;
    }
    // Moves the baseline to what was sent. Otherwise a control changed, applied and then set back
    // to its first value would look untouched, and KeepUntouched would return the stored value
    // instead of the operator's.
    if (result == PageApply::Sent) m_shown = ReadEntry();
    return TRUE;
}

// Sensitivity belongs to mode 0, the day or night choice to mode 1 and the time rows to mode 2. A
// mode outside this range changes nothing, so the controls stay as they were.
void CIrcutParamPage::EnableByMode(int mode) {
    if (mode < 0 || mode > 2) return;
    GetDlgItem(this, IDC_IRCUT_SENSITIVE)->setEnabled(mode == 0);
    GetDlgItem(this, IDC_IRCUT_RTC)->setEnabled(mode == 1);
    for (int row = 0; row < 4; ++row) {
        GetDlgItem(this, kRows[row].checkId)->setEnabled(mode == 2);
        if (mode == 2) {
            // In timed mode the pickers also depend on their row's check box, so the row decides
            // for itself.
            EnableRow(row);
        } else {
            GetDlgItem(this, kRows[row].beginId)->setEnabled(false);
            GetDlgItem(this, kRows[row].endId)->setEnabled(false);
        }
    }
}

// Meant for timed mode, as it looks at the check box and not at the mode. The check boxes are
// disabled in the other modes.
void CIrcutParamPage::EnableRow(int row) {
    const bool open = static_cast<CZCheckBox*>(GetDlgItem(this, kRows[row].checkId))->GetCheck() != 0;
    GetDlgItem(this, kRows[row].beginId)->setEnabled(open);
    GetDlgItem(this, kRows[row].endId)->setEnabled(open);
}

LRESULT CIrcutParamPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Every command stops here, including those from controls that are not mode buttons; the base
    // class does not see them.
    if (msg == WM_COMMAND) {
        for (int mode = 0; mode < 3; ++mode)
            if (LOWORD(wParam) == kModeRadios[mode]) EnableByMode(mode);
        return 0;
    }
    // The check box message carries an NMHDR in lParam, and without one it goes to the base class.
    // The box for all channels matches no row, so a click on it changes nothing until ApplyPage
    // reads it.
    if (msg == WM_CHECKBOX_CLICKED && lParam != 0) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        for (int row = 0; row < 4; ++row)
            if (static_cast<int>(header->idFrom) == kRows[row].checkId) EnableRow(row);
        return 0;
    }
    return CParamPage::WindowProc(msg, wParam, lParam);
}

// Creates the controls without device values, and must run before anything looks one up by id.
// Each mode button stands above the controls it enables.
void CIrcutParamPage::CreateControls() {
    auto label = [this](int id, int x, int y, int width) {
        auto* text = new CZTransStatic(this);
        SetDlgCtrlID(text, id);
        text->setGeometry(x, y, width, 16);
    };
    auto combo = [this](int id, int x, int y) {
        auto* box = new CZComboBox(this);
        SetDlgCtrlID(box, id);
        box->setGeometry(x, y, 150, 22);
    };
    auto radio = [this](int id, int y) {
        auto* button = new CZRadioButton(this);
        SetDlgCtrlID(button, id);
        button->SetBkColor(VideoPagePalette::kPageGround);
        button->setGeometry(16, y, 200, 20);
    };
    label(2226, 16, 19, 130);
    combo(IDC_IRCUT_COLOUR, 150, 16);
    auto* all = new CZCheckBox(this);
    SetDlgCtrlID(all, IDC_IRCUT_ALL);
    all->setGeometry(320, 16, 175, 20);
    radio(IDC_IRCUT_AUTO, 52);
    label(2223, 40, 79, 100);
    combo(IDC_IRCUT_SENSITIVE, 150, 76);
    radio(IDC_IRCUT_MANUAL, 108);
    label(2224, 40, 135, 100);
    combo(IDC_IRCUT_RTC, 150, 132);
    radio(IDC_IRCUT_TIMED, 164);
    int top = 192;
    // The rows start at 192, 222, 252 and 282, so the last picker ends at 304, inside the page
    // height of 330. The begin picker covers x 70 to 180 and the end picker starts at 200, with
    // the dashes between them.
    for (const TimedRow& row : kRows) {
        auto* box = new CZCheckBox(this);
        SetDlgCtrlID(box, row.checkId);
        box->setGeometry(40, top + 2, 20, 20);
        for (int id : {row.beginId, row.endId}) {
            auto* picker = new QTimeEdit(this);
            SetDlgCtrlID(picker, id);
            picker->setDisplayFormat("HH:mm:ss");
            picker->setAlignment(Qt::AlignRight);
            picker->setGeometry(id == row.beginId ? 70 : 200, top, 110, 22);
        }
        // Row pickers start at the whole day.
        static_cast<QTimeEdit*>(GetDlgItem(this, row.endId))->setTime(QTime(23, 59, 59));
        label(row.labelId, 185, top + 3, 14);
        static_cast<CZTransStatic*>(GetDlgItem(this, row.labelId))->SetWindowText("--");
        // The row number, 1 to 4, comes from the element's address, so the loop variable must stay
        // a reference; a copy would not lie inside kRows.
        const int number = static_cast<int>(&row - kRows) + 1;
        box->setAccessibleName(QString::number(number));
        GetDlgItem(this, row.beginId)->setAccessibleName(QString("%1 begin").arg(number));
        GetDlgItem(this, row.endId)->setAccessibleName(QString("%1 end").arg(number));
        top += 30;
    }
}
