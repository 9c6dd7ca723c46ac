/*
 * Puts an area editor over a channel's live picture and carries rectangles between it and a device
 * record. A derived page calls CreateAreaEditor first, since ShowAreas, MarkAreasShown and
 * ReadAreas use m_editor unchecked. ShowAreas fills the editor and remembers its reading;
 * ReadAreas compares the present reading with that one to tell whether the operator changed
 * anything. The other helpers build control rows that several pages need and open the schedule and
 * linkage dialogs.
 */
#include "plugins/rtvideo/pages/CAreaPageBase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/CImgButton.h"
#include "controls/CWatchedWindow.h"
#include "controls/CZCheckBox.h"
#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "controls/SkinImage.h"
#include "language/IZLanguage.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowConstants.h"
#include "plugins/rtvideo/dialogs/CAlarmLinkageDlg.h"
#include "plugins/rtvideo/pages/CSetBFTimeDlg.h"
#include "plugins/rtvideo/pages/IAreaPreviewHost.h"

namespace {
constexpr int kEditorLeft = 5;
constexpr int kEditorTop = 80;
constexpr int kButtonTop = 48;
}  // namespace

// The cast leaves m_preview null when the context plays no previews; the page then works without a
// live picture and without a device area limit. The button pictures are loaded here because
// CreateAreaEditor gives the buttons pointers to these members.
CAreaPageBase::CAreaPageBase(int templateId, IParamPageContext& context, const ZPlayChannelInfo& channel, int editorId,
                             int abilityOffset, QWidget* parent)
    : CParamPage(templateId, context, ChannelTarget(channel), parent),
      m_channel(channel),
      m_editorId(editorId),
      m_abilityOffset(abilityOffset),
      m_preview(dynamic_cast<IAreaPreviewHost*>(&context)),
      m_toolTip(this) {
    resize(560, 420);
    LoadSkinImage("realtime\\cu_property_btn.jpg", m_buttonPicture);
    LoadSkinImage("realtime\\cu_property_sel_btn.jpg", m_buttonSelectedPicture);
}

// The editor is a child widget, deleted later by the QWidget destructor, so it can still be used
// here. The preview stops first because it plays into the editor.
CAreaPageBase::~CAreaPageBase() {
    StopPreview();
    if (m_editor) m_editor->ClearAreas();
}

// Clearing the flag makes a second call harmless, and a preview that did not start is not stopped.
void CAreaPageBase::StopPreview() {
    if (m_preview && m_editor && m_previewStarted) m_preview->StopPreview(m_editor);
    m_previewStarted = false;
}

void CAreaPageBase::CreateAreaEditor(const AreaButtonIds& buttons) {
    const struct {
        int id;
        const wchar_t* key;
    } rows[] = {{buttons.add, L"p_add"},
                {buttons.full, L"p_fullscreen"},
                {buttons.remove, L"p_del"},
                {buttons.clear, L"p_clear"}};
    m_editor = new CAlphaWndCluster(FALSE, this);
    SetDlgCtrlID(m_editor, m_editorId);
    // At the constructor's size of 560 x 420 this gives 550 x 335: 5 pixels free at the left,
    // right and bottom, and 80 at the top for the controls above.
    m_editor->setGeometry(kEditorLeft, kEditorTop, width() - 2 * kEditorLeft, height() - kEditorTop - kEditorLeft);
    m_editor->setAccessibleName(QString::fromStdWString(Text(L"realtime", L"area_editor")));
    int x = kEditorLeft;
    for (const auto& row : rows) {
        auto* button = new CImgButton(12, this);
        SetDlgCtrlID(button, row.id);
        button->SetSharedImages(&m_buttonPicture, &m_buttonSelectedPicture);
        button->move(x, kButtonTop);
        const QString text = QString::fromStdWString(Text(L"public", row.key));
        button->setText(text);
        button->setAccessibleName(text);
        // Advances by at least 80 pixels, so a 60 pixel button still takes a 72 pixel slot and the
        // 8 pixel gap, while a wider one pushes the next further right.
        x += std::max(button->width(), 72) + 8;
    }
    // The handlers capture this local pointer by value; both the buttons and the editor are
    // children of the page.
    CAlphaWndCluster* editor = m_editor;
    connect(static_cast<QAbstractButton*>(GetDlgItem(this, buttons.add)), &QAbstractButton::clicked, this, [editor] {
        // At the maximum nothing happens.
        if (editor->GetAreaCount() < editor->GetMaxAreas()) editor->SetDrawingArmed(true);
    });
    connect(static_cast<QAbstractButton*>(GetDlgItem(this, buttons.full)), &QAbstractButton::clicked, this,
            [editor] { editor->AddFullArea(); });
    connect(static_cast<QAbstractButton*>(GetDlgItem(this, buttons.remove)), &QAbstractButton::clicked, this,
            [editor] { editor->DeleteSelected(); });
    connect(static_cast<QAbstractButton*>(GetDlgItem(this, buttons.clear)), &QAbstractButton::clicked, this,
            [editor] { editor->ClearAreas(); });

    if (m_preview) {
        // A negative value means no limit is known and leaves the editor's own maximum in place. A
        // limit of 0 is kept, and the add button then does nothing, as 0 < 0 is false.
        const int limit = m_preview->AbilityByte(m_channel, m_abilityOffset);
        // A limit from the device is kept to what a record can hold.
        if (limit >= 0) m_editor->SetMaxAreas(std::clamp(limit, 0, kMaxAreas));
    }
    m_editor->show();
    // The wait cursor lasts to the end of the function and so covers the start of the preview. The
    // result is kept so that StopPreview knows whether there is something to stop.
    CWaitCursor wait;
    if (m_preview) m_previewStarted = m_preview->PlayPreview(m_editor, m_channel);
}

// On a bad reference size the editor and the remembered reading stay as they were; ReadAreas hands
// back the stored areas for the same sizes.
void CAreaPageBase::ShowAreas(int32_t maxWidth, int32_t maxHeight, int32_t count, const AreaRect* areas) {
    if (maxWidth < 1 || maxHeight < 1) {
        ShowPageMessage(L"realtime", L"area_WH_err");
        return;
    }
    // The reference size is set before the areas because their coordinates are expressed in it.
    m_editor->SetReferenceSize(maxWidth, maxHeight);
    RECT rects[kMaxAreas] = {};
    // The count comes from the record and bounds both arrays: -1 becomes 0, and anything above
    // kMaxAreas becomes kMaxAreas.
    const int n = std::clamp(count, 0, kMaxAreas);
    for (int i = 0; i < n; ++i) rects[i] = RECT{areas[i].left, areas[i].top, areas[i].right, areas[i].bottom};
    m_editor->SetAreas(rects, n);
    MarkAreasShown();
}

// Reads back from the editor instead of keeping the record's rectangles, because scaling may shift
// a coordinate and ReadAreas must compare like with like.
void CAreaPageBase::MarkAreasShown() { m_shownCount = m_editor->GetAreas(m_shownAreas, kMaxAreas); }

// Returns the count and fills areas for a record about to be sent. The stored and output arrays
// must both hold kMaxAreas entries, since the unchanged cases copy the whole array whatever the
// count.
int32_t CAreaPageBase::ReadAreas(int32_t maxWidth, int32_t maxHeight, int32_t storedCount, const AreaRect* storedAreas,
                                 AreaRect* areas) const {
    if (maxWidth <= 0 || maxHeight <= 0) {
        std::copy(storedAreas, storedAreas + kMaxAreas, areas);
        return storedCount;
    }
    RECT rects[kMaxAreas] = {};
    const int n = m_editor->GetAreas(rects, kMaxAreas);
    // Count and coordinates must both match. With no areas before and now, n is 0 and the
    // comparison covers no bytes, so the stored areas go back; the initial m_shownCount of -1
    // matches no reading.
    if (n == m_shownCount && std::memcmp(rects, m_shownAreas, sizeof(RECT) * static_cast<size_t>(n)) == 0) {
        std::copy(storedAreas, storedAreas + kMaxAreas, areas);
        return storedCount;
    }
    for (int i = 0; i < n; ++i) areas[i] = AreaRect{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
    return n;
}

// The sign is dropped for the key, so -12 and 12 both look up "Z12".
void CAreaPageBase::ShowResultMessage(int32_t result) {
    const std::wstring key = L"Z" + std::to_wstring(std::abs(result));
    ShowPageMessage(L"Zerrcode", key.c_str());
}

// A nonzero wParam shows the frames and zero hides them. The message ends here and does not reach
// the base; it may also arrive before the editor exists.
LRESULT CAreaPageBase::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAGE_LEAVE) {
        if (m_editor) m_editor->ShowAreas(wParam ? SW_SHOW : SW_HIDE);
        return 0;
    }
    return CParamPage::WindowProc(msg, wParam, lParam);
}

// The click handler keeps a reference to schedule, so the caller must pass an object that lives as
// long as the page, such as a member, and not a local.
void CAreaPageBase::CreateScheduleAndLinkage(int y, int alarmKind, WeekSchedule& schedule) {
    // Loaded on first use, before the buttons receive pointers to the pictures.
    if (m_dotsPicture.isNull()) {
        LoadSkinImage("realtime\\cu_page_color.jpg", m_dotsPicture);
        LoadSkinImage("realtime\\cu_sel_page_color.jpg", m_dotsSelectedPicture);
    }
    const struct {
        int labelId;
        const wchar_t* key;
        int buttonId;
        int x;
    } rows[] = {{2112, L"p_BF_time", 2111, 260}, {2114, L"p_alarm_linkage", 2113, 412}};
    for (const auto& row : rows) {
        auto* label = new CZTransStatic(this);
        SetDlgCtrlID(label, row.labelId);
        label->setGeometry(row.x, y + 2, 110, 20);
        const QString text = QString::fromStdWString(Text(L"public", row.key));
        label->SetWindowText(text);
        auto* button = new CImgButton(12, this);
        SetDlgCtrlID(button, row.buttonId);
        button->setText(QStringLiteral("..."));
        button->move(row.x + 112, y);
        button->SetSharedImages(&m_dotsPicture, &m_dotsSelectedPicture);
        button->setAccessibleName(text);
    }
    connect(static_cast<QAbstractButton*>(GetDlgItem(this, 2111)), &QAbstractButton::clicked, this, [this, &schedule] {
        // Only the page's working schedule changes; nothing is sent before the page applies.
        CWatchedWindow<CSetBFTimeDlg> dialog(this);
        dialog->m_language = Context().Language();
        dialog->m_toolTip = &m_toolTip;
        dialog->SetCaptionText(QString::fromStdWString(Text(L"public", L"p_BF_time")));
        dialog->SetButtonTexts(QString::fromStdWString(Text(L"public", L"p_OK")),
                               QString::fromStdWString(Text(L"public", L"p_cancel")));
        // The dialog edits its own copy, and that copy comes back on IDOK alone, so Cancel leaves
        // the working schedule untouched.
        dialog->m_schedule = schedule;
        if (dialog->DoModal() == IDOK) schedule = dialog->m_schedule;
    });
    // The kind is captured by value, while the channel is read from the page at the click.
    connect(static_cast<QAbstractButton*>(GetDlgItem(this, 2113)), &QAbstractButton::clicked, this, [this, alarmKind] {
        CWatchedWindow<CAlarmLinkageDlg> dialog(m_channel, Context(), alarmKind, this);
        dialog->DoModal();
    });
}

// Gives text to the seconds label alone; the enable box and label 2100 are created without any.
void CAreaPageBase::CreateEnableAndInterval(int enableId, int secondsId) {
    auto* enable = new CZCheckBox(this);
    SetDlgCtrlID(enable, enableId);
    enable->setGeometry(8, 4, 200, 20);
    auto* intervalLabel = new CZTransStatic(this);
    SetDlgCtrlID(intervalLabel, 2100);
    intervalLabel->setGeometry(8, 26, 110, 20);
    auto* interval = new CZEdit(this);
    SetDlgCtrlID(interval, 2080);
    interval->setGeometry(120, 24, 44, 22);
    interval->SetLimitText(3);
    auto* seconds = new CZTransStatic(this);
    SetDlgCtrlID(seconds, secondsId);
    seconds->setGeometry(168, 26, 30, 20);
    seconds->SetWindowText(QString::fromStdWString(Text(L"public", L"p_second")));
}
