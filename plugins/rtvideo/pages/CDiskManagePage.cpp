/*
 * Lists a device's disks and follows the formatting of one of them. A zero result from FormatDisk
 * does not end the job: FormatSelected marks the row, stores the disk number in m_formattingDisk
 * and switches the buttons off. Each progress push then goes through OnFormatProgress, which
 * parses it and posts plain values, to ApplyProgress, which changes the row. A final progress
 * value, good or bad, clears m_formattingDisk and gives the buttons back. LoadDisks makes the
 * subscription these pushes need, so it runs when the page opens.
 */
#include "plugins/rtvideo/pages/CDiskManagePage.h"

#include <algorithm>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CZListCtrl.h"
#include "device/IDeviceConfig.h"
#include "device/config/IZDevCfg.h"
#include "language/TextTemplate.h"
#include "pages/FieldBinding.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/pages/DevCfgRef.h"
#include "xml/IZXmlDocument.h"
#include "xml/IZXmlElement.h"

namespace {

struct DiskColumn {
    const wchar_t* key;
    int width;
};
const DiskColumn kDiskColumns[] = {
    {L"Disk_no", 80}, {L"Disk_totalsize", 110}, {L"Disk_freesize", 100}, {L"Disk_status", 120}};
// These are positions in kDiskColumns, which CreateControls inserts in order; both must change
// together. kNoColumn is the disk number column, filled by InsertItem.
enum DiskColumnIndex { kNoColumn, kTotalColumn, kFreeColumn, kStatusColumn };

// The text of the push's child element, null when it is missing.
const char* PushField(IZXmlElement* message, const char* name) {
    IZXmlElement* child = message->FirstChildElement(name);
    if (!child) return nullptr;
    // An element that is present but has no text gives an empty string, so the caller can tell it
    // from a missing one.
    const char* text = child->GetText();
    return text ? text : "";
}

}  // namespace

CDiskManagePage::CDiskManagePage(IParamPageContext& context, PageTarget target, QWidget* parent)
    : CParamPage(kTemplateId, context, std::move(target), parent) {
    resize(440, 300);
}

CDiskManagePage::~CDiskManagePage() {
    // Once Unsubscribe returns no handler runs; what it posted is dropped with the worker.
    if (m_subscription != -1 && m_channel) m_channel->Unsubscribe(m_subscription);
    m_subscription = -1;
}

BOOL CDiskManagePage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    // Disks of another domain's device are listed but never formatted.
    if (Context().LoginDomainId() != Target().domainId) GetDlgItem(this, kFormatButtonId)->setEnabled(false);
    CWaitCursor wait;
    // The result is not needed here: the page opens even if the read fails, and the refresh button
    // can try again.
    LoadDisks();
    return TRUE;
}

LRESULT CDiskManagePage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == kFormatButtonId) {
            FormatSelected();
            return 0;
        }
        if (LOWORD(wParam) == kRefreshButtonId) {
            CWaitCursor wait;
            LoadDisks();
            return 0;
        }
    }
    return CParamPage::WindowProc(msg, wParam, lParam);
}

bool CDiskManagePage::LoadDisks() {
    DevCfgRef devCfg(Context().DeviceConfig());
    if (devCfg.get()) {
        // The read goes into a local record, so a failure leaves m_disks and the rows on screen as
        // they were.
        DiskInfo fresh{};
        const int32_t result =
            devCfg.get()->GetDiskInfo(Target().puId.c_str(), Target().domainId.c_str(), Target().route.c_str(), &fresh);
        if (result != 0) {
            ShowPageMessage(L"realtime", L"Disk_get");
            return false;
        }
        m_disks = fresh;
        CZListCtrl* list = List();
        list->DeleteAllItems();
        // The count comes from the device and is held to the size of the array: -1 lists nothing,
        // and a count above kMaxDisks lists kMaxDisks rows.
        const int count = std::clamp(m_disks.diskNum, 0, kMaxDisks);
        for (int i = 0; i < count; ++i) {
            const DiskEntry& disk = m_disks.disks[i];
            const int row = list->InsertItem(i, std::to_wstring(disk.diskNo));
            list->SetItemText(row, kTotalColumn, std::to_wstring(disk.totalSize));
            list->SetItemText(row, kFreeColumn, std::to_wstring(disk.freeSize));
            // Statuses 0 to 2 have a text here; other values leave the cell blank. The texts
            // Disk_status_3 to Disk_status_5 are used by ApplyProgress for a running, finished or
            // failed format.
            const bool known = disk.diskStatus >= 0 && disk.diskStatus <= 2;
            list->SetItemText(row, kStatusColumn,
                              known ? Text(L"realtime", (L"Disk_status_" + std::to_wstring(disk.diskStatus)).c_str())
                                    : std::wstring());
            // The row carries its disk number as data, so FormatSelected and RowOfDisk do not
            // depend on the row's position or text.
            list->SetItemData(row, disk.diskNo);
        }
    }
    m_channel = Context().Command();
    // The -1 check keeps a refresh from subscribing a second time. A failed disk read has already
    // returned above, so the subscription then waits for a later load.
    if (m_subscription == -1 && m_channel)
        m_subscription = m_channel->Subscribe("SubmitFormatProgress", &CDiskManagePage::OnFormatProgress, this);
    return true;
}

void CDiskManagePage::FormatSelected() {
    CZListCtrl* list = List();
    const int row = list->GetNextSelectedItem(-1);
    const std::wstring caption = Text(L"public", L"p_prompt");
    if (row < 0) {
        Context().ShowMessageBox(parentWidget(), Text(L"realtime", L"Disk_selecttip"), caption, MB_ICONASTERISK);
        return;
    }
    if (Context().ShowMessageBox(parentWidget(), Text(L"realtime", L"Disk_yesno"), caption, kConfirmFlags) == IDCANCEL)
        return;
    const int diskNo = static_cast<int>(list->GetItemData(row));
    int32_t result = 0;
    {
        // The block ends the wait cursor and the hold on the device interface before a message box
        // can open.
        CWaitCursor wait;
        DevCfgRef devCfg(Context().DeviceConfig());
        if (!devCfg.get()) return;
        result =
            devCfg.get()->FormatDisk(Target().puId.c_str(), diskNo, Target().domainId.c_str(), Target().route.c_str());
    }
    if (result != 0) {
        ShowPageMessage(L"realtime", L"Disk_format");
        return;
    }
    // From here until a final push the row, the disk number and the disabled buttons belong
    // together. ApplyProgress ignores pushes while m_formattingDisk is -1.
    list->SetItemText(row, kStatusColumn, Text(L"realtime", L"Disk_formating"));
    m_formattingDisk = diskNo;
    EnableButtons(false);
}

// Runs on the channel's worker, so it reads the document and posts, but touches no control. A push
// without a disk number or progress is dropped; one without a puId is passed on with an empty id.
int CDiskManagePage::OnFormatProgress(IZevoCommand*, int, IZXmlDocument* document, void* user) {
    auto* self = static_cast<CDiskManagePage*>(user);
    if (!self) return 0;
    if (!document) return 1;
    IZXmlElement* message = document->FirstChildElement("message");
    if (!message) return 0;
    const char* diskNo = PushField(message, "diskNo");
    const char* progress = PushField(message, "fmtProgress");
    if (!diskNo || !progress) return 1;
    const char* puId = PushField(message, "puId");
    const int disk = static_cast<int>(LeadingNumber(AnsiToWide(diskNo)));
    const long long percent = LeadingNumber(AnsiToWide(progress));
    // The id is copied into a string because the posted call runs later, when the text inside the
    // document may be gone.
    self->m_worker.Post(
        [self, device = std::string(puId ? puId : ""), disk, percent] { self->ApplyProgress(device, disk, percent); });
    return 1;
}

void CDiskManagePage::ApplyProgress(const std::string& puId, int diskNo, long long progress) {
    // The idle value is tested on its own, since a push for disk number -1 would otherwise match
    // it.
    if (m_formattingDisk == -1 || diskNo != m_formattingDisk) return;
    // A push that names no device is accepted on its disk number alone.
    if (!puId.empty() && puId != Target().puId) return;
    const int row = RowOfDisk(diskNo);
    if (row < 0) return;
    CZListCtrl* list = List();
    // Progress 45 fills the Disk_status_3 text with 45 and leaves the buttons off. 100 is success,
    // and any other value, such as -1 or 101, is shown as a failure; both end the job.
    if (progress >= 0 && progress <= 99) {
        list->SetItemText(row, kStatusColumn, FillTemplate(Text(L"realtime", L"Disk_status_3"), {}, {progress}));
        return;
    }
    if (progress == 100) {
        // After a full format the free size is taken from the total size column, without reading
        // the device again.
        list->SetItemText(row, kFreeColumn, list->GetItemText(row, kTotalColumn));
        list->SetItemText(row, kStatusColumn, Text(L"realtime", L"Disk_status_4"));
    } else {
        list->SetItemText(row, kStatusColumn, Text(L"realtime", L"Disk_status_5"));
    }
    m_formattingDisk = -1;
    EnableButtons(true);
}

// The domain is checked again here, so the end of a job cannot enable formatting for a device of
// another domain.
void CDiskManagePage::EnableButtons(bool enabled) {
    GetDlgItem(this, kRefreshButtonId)->setEnabled(enabled);
    GetDlgItem(this, kFormatButtonId)->setEnabled(enabled && Context().LoginDomainId() == Target().domainId);
}

int CDiskManagePage::RowOfDisk(int diskNo) const {
    CZListCtrl* list = List();
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemData(row) == diskNo) return row;
    return -1;
}

// The list is looked up by its id on each call, so it is there only after CreateControls. The
// const_cast lets const methods use GetDlgItem.
CZListCtrl* CDiskManagePage::List() const {
    return dynamic_cast<CZListCtrl*>(GetDlgItem(const_cast<CDiskManagePage*>(this), kListId));
}

void CDiskManagePage::CreateControls() {
    auto* list = new CZListCtrl(this);
    SetDlgCtrlID(list, kListId);
    list->setGeometry(10, 10, 420, 230);
    list->Init(FALSE);
    for (int column = 0; column < 4; ++column)
        list->InsertColumn(column, Text(L"realtime", kDiskColumns[column].key), LVCFMT_LEFT,
                           kDiskColumns[column].width);
    list->setAccessibleName(QString::fromStdWString(Text(L"realtime", L"Disk_param")));
    const struct {
        int id;
        const wchar_t* key;
        int left;
    } buttons[] = {{kFormatButtonId, L"Disk_btnformat", 220}, {kRefreshButtonId, L"Disk_btnrefresh", 330}};
    for (const auto& spec : buttons) {
        auto* button = new CImgButton(12, this);
        SetDlgCtrlID(button, spec.id);
        button->SetImages("realtime\\cu_property_btn.jpg", "realtime\\cu_property_sel_btn.jpg");
        button->move(spec.left, 252);
        const QString text = QString::fromStdWString(Text(L"realtime", spec.key));
        button->setText(text);
        button->setAccessibleName(text);
    }
}
