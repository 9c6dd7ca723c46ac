/*
 * Shows the alarm linkage settings in a form and hands changed values back to the owner.
 * OnInitDialog copies the owner's settings into m_settings and builds the controls from that copy.
 * ApplyPage reads the controls into a fresh record, checks the keep count, and compares the record
 * with m_settings to decide whether to write. WindowProc ties the two time lists to the blink
 * check box. The page holds the owner by reference, so the owner must outlive it.
 */
#include "plugins/emap/pages/CLinkagePage.h"

#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "language/TextTemplate.h"
#include "pages/SettingsPageControls.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/emap/models/LinkageForm.h"
#include "plugins/emap/pages/ILinkageSettingsOwner.h"

CLinkagePage::CLinkagePage(ILinkageSettingsOwner& owner, QWidget* parent)
    : CZPropertyPage(kTemplateId, parent), m_owner(owner) {
    resize(470, 360);
}

void CLinkagePage::FillTimes(QComboBox* combo, bool major, int32_t stored) {
    const std::wstring second = m_owner.Text("public", "p_second");
    const std::wstring minute = m_owner.Text("public", "p_minute");
    const std::wstring always = m_owner.Text("EMap", "always");
    for (const BlinkTimeChoice& choice : major ? MajorTimeChoices(stored) : MinorTimeChoices(stored)) {
        const std::wstring text =
            choice.always ? always : std::to_wstring(choice.number) + (choice.minutes ? minute : second);
        // The seconds travel as item data, which ApplyPage reads back; the visible text can
        // therefore change with the language without affecting what is stored.
        combo->addItem(QString::fromStdWString(text), choice.seconds);
    }
}

void CLinkagePage::EnableTimes(bool enable) {
    PageControl<QWidget>(this, IDC_LINK_MAJOR)->setEnabled(enable);
    PageControl<QWidget>(this, IDC_LINK_MINOR)->setEnabled(enable);
}

BOOL CLinkagePage::OnInitDialog() {
    CZPropertyPage::OnInitDialog();
    m_settings = m_owner.LinkageSettings();
    auto label = [this](int id, const QRect& rect, const std::wstring& text) { AddPageLabel(this, id, rect, text); };
    auto check = [this](int id, const QRect& rect, const std::wstring& text, int state) {
        AddPageCheck(this, id, rect, text)->SetCheck(state ? 1 : 0);
    };
    auto combo = [this](int id, const QRect& rect, const std::wstring& name, bool major, int32_t stored) {
        // The list is filled before the selection, because the stored value has to be among the
        // items to be selected.
        FillTimes(AddPageArrowCombo(this, id, rect, name), major, stored);
        SelectComboValue(this, id, stored);
    };

    const std::wstring keep = m_owner.Text("EMap", "keep_num");
    label(IDC_LINK_KEEP_LABEL, QRect(20, 23, 110, 18), keep);
    CZEdit* edit = AddPageEdit(this, IDC_LINK_KEEP, QRect(135, 20, 80, 22), keep, 0, false);
    // Four digits are enough for the upper limit of 3000; the lower limit is checked only in
    // ApplyPage.
    edit->setMaxLength(4);
    edit->setText(QString::number(m_settings.maxCount));
    const std::wstring unit = m_owner.Text("EMap", "unit_num");
    label(IDC_LINK_KEEP_UNIT, QRect(222, 23, 200, 18),
          FillTemplate(L"%s[%d-%d]", {unit}, {kMinKeptLinks, kMaxKeptLinks}));

    label(IDC_LINK_ACTION_LABEL, QRect(20, 63, 400, 18), m_owner.Text("EMap", "linkage_action"));
    check(IDC_LINK_POP_VIDEO, QRect(40, 90, 400, 20), m_owner.Text("EMap", "pop_video"), m_settings.popVideo);
    check(IDC_LINK_BLINK, QRect(40, 120, 400, 20), m_owner.Text("EMap", "map_blink"), m_settings.hotspotBlink);

    const std::wstring major = m_owner.Text("EMap", "major");
    const std::wstring minor = m_owner.Text("EMap", "minor");
    label(IDC_LINK_MAJOR_LABEL, QRect(60, 153, 110, 18), major);
    combo(IDC_LINK_MAJOR, QRect(175, 150, 120, 22), major, true, m_settings.majorTime);
    label(IDC_LINK_MINOR_LABEL, QRect(60, 188, 110, 18), minor);
    combo(IDC_LINK_MINOR, QRect(175, 185, 120, 22), minor, false, m_settings.minorTime);
    EnableTimes(m_settings.hotspotBlink != 0);
    return TRUE;
}

BOOL CLinkagePage::ApplyPage() {
    EMapSettings read;
    // The keep count is parsed first, so a refused value returns before anything is written and
    // m_settings stays as it was.
    if (!ParseKeepCount(PageControl<CZEdit>(this, IDC_LINK_KEEP)->text().toStdWString(), read.maxCount)) {
        const std::wstring name = m_owner.Text("EMap", "keep_num_range");
        m_owner.ShowErrorBox(parentWidget(), FillTemplate(L"%s: [%d-%d]", {name}, {kMinKeptLinks, kMaxKeptLinks}),
                             m_owner.Text("public", "p_prompt"));
        return FALSE;
    }
    read.popVideo = PageControl<CZCheckBox>(this, IDC_LINK_POP_VIDEO)->GetCheck() ? 1 : 0;
    read.hotspotBlink = PageControl<CZCheckBox>(this, IDC_LINK_BLINK)->GetCheck() ? 1 : 0;
    // The times are read even while the lists are disabled, so switching blinking off keeps the
    // chosen durations.
    read.majorTime = PageControl<QComboBox>(this, IDC_LINK_MAJOR)->currentData().toInt();
    read.minorTime = PageControl<QComboBox>(this, IDC_LINK_MINOR)->currentData().toInt();
    if (read == m_settings) return TRUE;
    m_owner.WriteLinkageSettings(read);
    // The written values become the new basis for comparison; without this, a second Apply with no
    // edits would write again.
    m_settings = read;
    return TRUE;
}

LRESULT CLinkagePage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_LINK_BLINK) {
        // Reads the box's current state rather than tracking clicks, so the lists follow whatever
        // the box now shows.
        EnableTimes(PageControl<CZCheckBox>(this, IDC_LINK_BLINK)->GetCheck() != 0);
        return 0;
    }
    return CZPropertyPage::WindowProc(msg, wParam, lParam);
}
