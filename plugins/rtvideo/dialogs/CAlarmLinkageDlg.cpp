/*
 * Builds, fills and reads back the dialog for one alarm kind of a channel. OnInitDialog creates
 * the controls from two tables, then LoadLinkage reads the device's item counts and, through
 * m_model, the linkage record, and spreads both over the controls. OK runs ApplyLinkage, where the
 * model hands a record to ReadLinkage to take the edited values before it is sent. Controls are
 * found again by id and cast without a check, so the tables, the id constants and the control
 * types must agree. The model's stored record is the shared state: it also supplies the mask bits
 * that the lists do not show.
 */
#include "plugins/rtvideo/dialogs/CAlarmLinkageDlg.h"

#include <algorithm>
#include <cstring>

#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "controls/CZCheckBox.h"
#include "controls/CZEdit.h"
#include "controls/CZHeadCtrl.h"
#include "controls/CZListCtrl.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlMessages.h"
#include "controls/ControlPlacement.h"
#include "device/IDeviceConfig.h"
#include "device/config/IAlarmCfg.h"
#include "device/config/IZDevCfg.h"
#include "language/IZLanguage.h"
#include "language/TextTemplate.h"
#include "pages/FieldBinding.h"
#include "pages/IParamPageContext.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/dialogs/ChannelMask.h"

namespace {

constexpr int kEmailBoxId = 2071;
constexpr int kBeepBoxId = 2070;
constexpr int kOutputTimeId = 2080;
constexpr int kRecordTimeId = 2088;
constexpr int kSnapIntervalId = 2089;
constexpr int kSnapTimesId = 2090;
// Three characters at most, so a typed number ends at 999.
constexpr UINT kNumberDigits = 3;

// One column: its frame, title, list, select-all box and number rows.
struct LinkageColumn {
    int titleId;
    const wchar_t* titleKey;
    int listId;
    int selectAllId;
};
// The order sets the columns from left to right, and NumberRow::column is an index into it.
// LoadLinkage repeats the select-all ids as plain numbers, so a changed id has to be changed there
// too.
const LinkageColumn kColumns[] = {
    {2144, L"linkage_output", CAlarmLinkageDlg::kOutputListId, 2073},
    {2146, L"linkage_rec", CAlarmLinkageDlg::kRecordListId, 2074},
    {2148, L"linkage_photo", CAlarmLinkageDlg::kSnapListId, 2075},
};

struct NumberRow {
    // Index into kColumns and into the row counters of CreateControls, so it must stay within 0 to
    // 2.
    int column;
    int labelId;
    const wchar_t* labelKey;  // "realtime"
    int editId;
    int unitId;
    const wchar_t* unitKey;  // "public"
};
const NumberRow kNumbers[] = {
    {0, 2140, L"beep_time", kOutputTimeId, 2141, L"p_second"},
    {1, 2103, L"beep_time", kRecordTimeId, 2104, L"p_second"},
    {2, 2149, L"photo_interval", kSnapIntervalId, 2150, L"p_second"},
    {2, 2151, L"photo_num", kSnapTimesId, 2152, L"p_times"},
};

// Three columns of 176 and a margin of 12 on both sides make the client width of 552 that
// OnInitDialog sets. The columns start at 12, 188 and 364.
constexpr int kColumnLeft = 12;
constexpr int kColumnWidth = 176;
constexpr int kListTop = 70;
constexpr int kListHeight = 170;

// One reference to a sub-interface for one use, released on every path.
template <class Interface>
struct Borrowed {
    explicit Borrowed(Interface* taken) : get(taken) {}
    // The null test lets a getter's result be wrapped first and checked afterwards.
    ~Borrowed() {
        if (get) get->Release();
    }
    // A copy would release the same reference a second time.
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    Interface* get;
};

void StoreText(char* field, size_t width, const std::string& text) { CopyTextToField(field, width, text.c_str()); }

// puId takes the channel's whole id here, whereas the device object and GetDeviceInfo get only the
// part that GetGuIdField cuts out of it.
PageTarget LinkageTarget(const ZPlayChannelInfo& channel) {
    return {TextFromField(channel.channelId, sizeof channel.channelId),
            TextFromField(channel.domainId, sizeof channel.domainId),
            TextFromField(channel.domainRoute, sizeof channel.domainRoute)};
}

// The linkage of one alarm kind of the channel (its GU id).
PageRecordCalls<IAlarmCfg, JointParameter> LinkageCalls(const PageTarget& target, int kind) {
    // Both lambdas hold their own copies of target and kind, because they run on later loads and
    // applies, when this function's parameters are gone. The c_str pointers are taken anew inside
    // each call for the same reason.
    return {&IDeviceConfig::GetAlarmCfg,
            [target, kind](IAlarmCfg& alarm, JointParameter* record) {
                return alarm.GetJointParameter(target.puId.c_str(), kind, target.domainId.c_str(), target.route.c_str(),
                                               record);
            },
            [target, kind](IAlarmCfg& alarm, const JointParameter* record) {
                return alarm.SetJointParameter(target.puId.c_str(), kind, target.domainId.c_str(), target.route.c_str(),
                                               record);
            }};
}

}  // namespace

// m_model is given the raw pointer held by m_config, so m_config must stay declared before it.
// Members are built in declaration order and destroyed in reverse, which also ends the model
// before the device object it points to.
CAlarmLinkageDlg::CAlarmLinkageDlg(const ZPlayChannelInfo& channel, IParamPageContext& context, int alarmKind,
                                   QWidget* parent)
    : CZPublicDlg(kTemplateId, parent),
      m_context(context),
      m_channel(channel),
      m_config(DeviceConfigFor({context.Command(),
                                GetGuIdField(TextFromField(channel.channelId, sizeof channel.channelId), 2),
                                TextFromField(channel.domainId, sizeof channel.domainId), context.SessionId()})),
      m_model(m_config.get(), LinkageTarget(channel), LinkageCalls(LinkageTarget(channel), alarmKind)) {
    SetButtonTexts(QString::fromStdWString(Text(L"public", L"p_OK")),
                   QString::fromStdWString(Text(L"public", L"p_cancel")));
}

// Without a language object the result is an empty string, so labels turn blank but the dialog
// still works.
std::wstring CAlarmLinkageDlg::Text(const wchar_t* section, const wchar_t* key) {
    IZLanguage* language = m_context.Language();
    return language ? language->GetText(section, key) : std::wstring();
}

// The order matters: the size comes first because the layout is measured from the client area, and
// the controls must exist before LoadLinkage looks them up.
bool CAlarmLinkageDlg::OnInitDialog() {
    SetClientSize(kColumnLeft * 2 + kColumnWidth * 3, 400);
    CZPublicDlg::OnInitDialog();
    SetCaptionText(QString::fromStdWString(Text(L"public", L"p_alarm_linkage")));
    CreateControls();
    CWaitCursor wait;
    // The result is not used: after a failed read the dialog still opens, and pressing OK can
    // start another read.
    LoadLinkage();
    return true;
}

void CAlarmLinkageDlg::CreateControls() {
    const QRect client = GetClientArea();
    // Made while the dialog is being shown: each is placed and shown itself.
    auto* email = new CZCheckBox(this);
    CreateControl(email, this, QRect(client.left() + kColumnLeft, client.top() + 10, 240, 20), kEmailBoxId);
    email->setText(QString::fromStdWString(Text(L"realtime", L"linkage_email")));
    email->setAccessibleName(email->text());
    auto* beep = new CZCheckBox(this);
    // The hidden box still needs its id, because LoadLinkage finds it by that id and uses the
    // pointer unchecked.
    SetDlgCtrlID(beep, kBeepBoxId);
    beep->hide();  // carries the device's value only

    for (size_t c = 0; c < std::size(kColumns); ++c) {
        const LinkageColumn& column = kColumns[c];
        const int left = client.left() + kColumnLeft + static_cast<int>(c) * kColumnWidth;
        auto* title = new CZTransStatic(this);
        CreateControl(title, this, QRect(left, client.top() + 44, kColumnWidth - 10, 20), column.titleId);
        title->SetWindowText(QString::fromStdWString(Text(L"realtime", column.titleKey)));
        auto* list = new CZListCtrl(this);
        CreateControl(list, this, QRect(left, client.top() + kListTop, kColumnWidth - 16, kListHeight), column.listId);
        list->Init(TRUE);
        list->InsertColumn(0, L"", 0, 80);
        list->GetHeaderCtrl()->hide();
        list->setAccessibleName(title->accessibleName());
        // Screen readers need a name for the list, so the column's text is used when the title has
        // no accessible name. The select-all box below builds its own name from this one.
        if (list->accessibleName().isEmpty())
            list->setAccessibleName(QString::fromStdWString(Text(L"realtime", column.titleKey)));
        auto* all = new CZCheckBox(this);
        CreateControl(all, this, QRect(left, client.top() + kListTop + kListHeight + 4, kColumnWidth - 16, 20),
                      column.selectAllId);
        all->setText(QString::fromStdWString(Text(L"public", L"p_select_all")));
        all->setAccessibleName(list->accessibleName() + " " + all->text());
    }
    // Counts the number rows already placed in each column, so rows of the same column stack
    // instead of overlapping.
    int rowInColumn[3] = {0, 0, 0};
    for (const NumberRow& row : kNumbers) {
        const int left = client.left() + kColumnLeft + row.column * kColumnWidth;
        // The first row of a column sits 70 + 170 + 30 = 270 below the client top. The second row
        // of the snapshot column follows 28 lower, at 298.
        const int top = client.top() + kListTop + kListHeight + 30 + 28 * rowInColumn[row.column]++;
        auto* label = new CZTransStatic(this);
        CreateControl(label, this, QRect(left, top + 3, 84, 20), row.labelId);
        const QString labelText = QString::fromStdWString(Text(L"realtime", row.labelKey));
        label->SetWindowText(labelText);
        auto* edit = new CZEdit(this);
        CreateControl(edit, this, QRect(left + 86, top, 44, 22), row.editId);
        edit->SetLimitText(kNumberDigits);
        edit->setAccessibleName(labelText);
        auto* unit = new CZTransStatic(this);
        CreateControl(unit, this, QRect(left + 134, top + 3, 36, 20), row.unitId);
        unit->SetWindowText(QString::fromStdWString(Text(L"public", row.unitKey)));
    }
}

// The result code is the template's only argument, so the user sees the device's own number inside
// the translated sentence.
void CAlarmLinkageDlg::ShowFormatted(const wchar_t* key, int result) {
    const std::wstring text = FillTemplate(Text(L"realtime", key), {}, {result});
    m_context.ShowMessageBox(this, text, Text(L"public", L"p_prompt"), MB_ICONHAND);
}

// Fills the controls in two steps, device info for the list lengths and then the linkage record
// for the values. It may run again from ApplyLinkage, so it starts by emptying the lists. Without
// a device object it returns false with no message.
bool CAlarmLinkageDlg::LoadLinkage() {
    IDeviceConfig* config = m_config.get();
    if (!config) return false;
    for (const LinkageColumn& column : kColumns)
        static_cast<CZListCtrl*>(GetDlgItem(this, column.listId))->DeleteAllItems();
    const std::string gu = TextFromField(m_channel.channelId, sizeof m_channel.channelId);
    const std::string domain = TextFromField(m_channel.domainId, sizeof m_channel.domainId);
    const std::string route = TextFromField(m_channel.domainRoute, sizeof m_channel.domainRoute);
    DeviceInfo info;
    // The zeros stand when there is no device interface to ask: both counts are then 0 and the
    // lists stay empty.
    std::memset(&info, 0, sizeof info);
    {
        // The inner block gives the interface back before the linkage request starts, and also on
        // the early return.
        Borrowed<IZDevCfg> dev(config->GetDevCfg());
        if (dev.get) {
            const int32_t r = dev.get->GetDeviceInfo(GetGuIdField(gu, 2).c_str(), domain.c_str(), route.c_str(), &info);
            // On the first read, leaving here means the model has not loaded, so a later OK has no
            // record to build on.
            if (r != 0) {
                ShowFormatted(L"linkage_get", r);
                return false;
            }
        }
    }
    // Without an alarm interface the controls show a zero record, and nothing is sent.
    if (m_model.Load() == PageLoad::Failed) {
        ShowFormatted(L"linkage_get", m_model.LastResult());
        return false;
    }
    // A reference into the model, not a copy; it is only read while the controls are filled.
    const JointParameter& stored = m_model.Stored();
    static_cast<CZCheckBox*>(GetDlgItem(this, kBeepBoxId))->SetCheck(stored.beepEnable ? 1 : 0);
    static_cast<CZCheckBox*>(GetDlgItem(this, kEmailBoxId))->SetCheck(stored.emailEnable ? 1 : 0);
    const auto setNumber = [this](int id, int32_t value) {
        static_cast<CZEdit*>(GetDlgItem(this, id))->setText(QString::number(value));
    };
    setNumber(kOutputTimeId, stored.outputTimes);
    setNumber(kRecordTimeId, stored.recordSecond);
    setNumber(kSnapIntervalId, stored.snapInterval);
    setNumber(kSnapTimesId, stored.snapTimes);
    // Counts from the device drive the lists: kept to the 32 items a mask text can hold.
    const int outputs = std::clamp(info.doNum, 0, kMaskItems);
    const int channels = std::clamp(info.channelNum, 0, kMaskItems);
    // The temporary string behind c_str lives until the end of the whole call, so FillList can use
    // the pointer but must not keep it.
    FillList(kOutputListId, 2073, outputs,
             TextFromField(stored.outputEnableChannel, sizeof stored.outputEnableChannel).c_str(), L"output_chan");
    FillList(kRecordListId, 2074, channels,
             TextFromField(stored.recordEnableChannel, sizeof stored.recordEnableChannel).c_str(), L"rec_chan");
    FillList(kSnapListId, 2075, channels,
             TextFromField(stored.snapEnableChannel, sizeof stored.snapEnableChannel).c_str(), L"rec_chan");
    return true;
}

// Appends one row per item and ticks it from its mask bit. Bits count from 0 and the shown numbers
// from 1, so bit 0 belongs to the row numbered 1. The list must be empty beforehand, or the old
// rows would remain and shift the bit that ListMask assigns to each row.
void CAlarmLinkageDlg::FillList(int listId, int selectAllId, int count, const char* maskText, const wchar_t* itemKey) {
    auto* list = static_cast<CZListCtrl*>(GetDlgItem(this, listId));
    const uint32_t mask = MaskFromText(maskText);
    const std::wstring format = Text(L"realtime", itemKey);
    // Stays true only while each row so far is ticked; with a count of 0 no row clears it and the
    // box is ticked.
    bool all = true;
    for (int i = 0; i < count; ++i) {
        list->InsertItem(i, FillTemplate(format, {}, {i + 1}));
        const bool checked = MaskHas(mask, i);
        list->SetCheck(i, checked ? TRUE : FALSE);
        all = all && checked;
    }
    static_cast<CZCheckBox*>(GetDlgItem(this, selectAllId))->SetCheck(all ? 1 : 0);
}

// Turns the rows back into a mask text, starting from the stored mask. With bits 0, 1 and 5 stored
// (0x23), four rows shown and only the third ticked, clearing bits 0 to 3 leaves 0x20 and setting
// bit 2 gives 0x24.
std::string CAlarmLinkageDlg::ListMask(int listId, const char* storedText) const {
    auto* list = static_cast<CZListCtrl*>(GetDlgItem(this, listId));
    // Bits of items the list does not show stay as the device gave them.
    uint32_t mask = MaskFromText(storedText);
    // Clearing has to finish before setting, since an unticked row is expressed only by its
    // cleared bit. The modulo keeps the shift below the width of the type, beyond which it would
    // be undefined.
    for (int i = 0; i < list->GetItemCount(); ++i) mask &= ~(1u << (static_cast<unsigned>(i) % 32u));
    for (int i = 0; i < list->GetItemCount(); ++i)
        if (list->GetCheck(i)) mask |= 1u << (static_cast<unsigned>(i) % 32u);
    return MaskText(mask);
}

// Overwrites just the fields the user can edit. beepEnable is not touched, so the caller must pass
// a record that already holds the device's values.
void CAlarmLinkageDlg::ReadLinkage(JointParameter& record) {
    const auto number = [this](int id) {
        return LeadingNumber(static_cast<CZEdit*>(GetDlgItem(this, id))->text().toStdWString());
    };
    record.outputTimes = number(kOutputTimeId);
    record.recordSecond = number(kRecordTimeId);
    record.snapInterval = number(kSnapIntervalId);
    record.snapTimes = number(kSnapTimesId);
    record.emailEnable = static_cast<CZCheckBox*>(GetDlgItem(this, kEmailBoxId))->GetCheck() ? 1 : 0;
    // The old masks come from the stored record and not from the one being written, so the order
    // of the writes below does not matter.
    const JointParameter& reported = m_model.Stored();
    const auto stored = [](const char* field, size_t width) { return TextFromField(field, width); };
    StoreText(
        record.outputEnableChannel, sizeof record.outputEnableChannel,
        ListMask(kOutputListId, stored(reported.outputEnableChannel, sizeof reported.outputEnableChannel).c_str()));
    StoreText(
        record.recordEnableChannel, sizeof record.recordEnableChannel,
        ListMask(kRecordListId, stored(reported.recordEnableChannel, sizeof reported.recordEnableChannel).c_str()));
    StoreText(record.snapEnableChannel, sizeof record.snapEnableChannel,
              ListMask(kSnapListId, stored(reported.snapEnableChannel, sizeof reported.snapEnableChannel).c_str()));
}

// The return value decides whether the dialog closes: TRUE also covers an unchanged record and a
// device without the interface, where trying again would gain nothing.
BOOL CAlarmLinkageDlg::ApplyLinkage() {
    // The edited record starts as the device's: the beep fields go back as reported.
    switch (m_model.Apply([this](JointParameter& fresh) {
        // ReadLinkage has no failure to report, hence the fixed true after it.
        ReadLinkage(fresh);
        return true;
    })) {
    case PageApply::Sent:
    case PageApply::Unchanged:
    case PageApply::NoInterface:
        return TRUE;
    case PageApply::NotLoaded:
        // Built on empty controls, the record would overwrite the device's linkage.
        LoadLinkage();
        // The dialog stays open, so the values just read can be looked at before the next OK.
        return FALSE;
    case PageApply::Refused:
        ShowFormatted(L"linkage_set", m_model.LastResult());
        return FALSE;
    case PageApply::CheckFailed:
        break;
    }
    return FALSE;
}

// Handles the two buttons and the select-all boxes itself, and passes other messages on to the
// base class. The low word of wParam holds the control id.
LRESULT CAlarmLinkageDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        const int id = static_cast<int>(wParam & 0xFFFF);
        if (id == IDC_PUBLIC_OK) {
            if (ApplyLinkage()) EndDialog(IDOK);
            return 0;
        }
        if (id == IDC_PUBLIC_CANCEL) {
            OnCancel();
            return 0;
        }
    }
    if (msg == WM_CHECKBOX_CLICKED) {
        // The sender's id comes from the structure behind lParam, so without one there is nothing
        // to match.
        if (lParam == 0) return 1;
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        for (const LinkageColumn& column : kColumns) {
            // Clicks on the e-mail box arrive here too; they match no column and change nothing.
            if (static_cast<int>(header->idFrom) != column.selectAllId) continue;
            const int check = static_cast<CZCheckBox*>(GetDlgItem(this, column.selectAllId))->GetCheck();
            auto* list = static_cast<CZListCtrl*>(GetDlgItem(this, column.listId));
            // Only the rows are changed, because ReadLinkage builds the masks from them and never
            // looks at the select-all box.
            for (int i = 0; i < list->GetItemCount(); ++i) list->SetCheck(i, check ? TRUE : FALSE);
        }
        return 0;
    }
    return CZPublicDlg::WindowProc(msg, wParam, lParam);
}
