#include "plugins/emap/pages/CLinkagePage.h"

#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlPlacement.h"
#include "language/TextTemplate.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/emap/models/LinkageForm.h"
#include "plugins/emap/pages/ILinkageSettingsOwner.h"
#include "plugins/emap/view/WideText.h"

namespace {

template <class Control>
Control* PageItem(const QWidget* page, int id) {
    return static_cast<Control*>(GetDlgItem(page, id));
}


void SelectByData(QComboBox* combo, int value) {
    const int index = combo->findData(value);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

}  // namespace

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
        combo->addItem(WideText(text), choice.seconds);
    }
}

void CLinkagePage::EnableTimes(bool enable) {
    PageItem<QWidget>(this, IDC_LINK_MAJOR)->setEnabled(enable);
    PageItem<QWidget>(this, IDC_LINK_MINOR)->setEnabled(enable);
}

BOOL CLinkagePage::OnInitDialog() {
    CZPropertyPage::OnInitDialog();
    m_settings = m_owner.LinkageSettings();
    auto label = [this](int id, const QRect& rect, const std::wstring& text) {
        auto* control = new CZTransStatic(this);
        CreateControl(control, this, rect, id);
        control->SetWindowText(WideText(text));
        return control;
    };
    auto check = [this](int id, const QRect& rect, const std::wstring& text, int state) {
        auto* control = new CZCheckBox(this);
        CreateControl(control, this, rect, id);
        control->setText(WideText(text));
        control->setAccessibleName(WideText(text));
        control->SetCheck(state ? 1 : 0);
    };
    auto combo = [this](int id, const QRect& rect, const std::wstring& name, bool major, int32_t stored) {
        auto* control = new CZComboBox(this);
        CreateControl(control, this, rect, id);
        control->SetArrowImages("realtime\\cu_ptz_pre.jpg", "realtime\\cu_sel_ptz_pre.jpg");
        control->setAccessibleName(WideText(name));
        FillTimes(control, major, stored);
        SelectByData(control, stored);
    };

    const std::wstring keep = m_owner.Text("EMap", "keep_num");
    label(IDC_LINK_KEEP_LABEL, QRect(20, 23, 110, 18), keep);
    auto* edit = new CZEdit(this);
    CreateControl(edit, this, QRect(135, 20, 80, 22), IDC_LINK_KEEP);
    edit->setMaxLength(4);
    edit->setAccessibleName(WideText(keep));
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
    if (!ParseKeepCount(PageItem<CZEdit>(this, IDC_LINK_KEEP)->text().toStdWString(), read.maxCount)) {
        const std::wstring name = m_owner.Text("EMap", "keep_num_range");
        m_owner.ShowErrorBox(parentWidget(), FillTemplate(L"%s: [%d-%d]", {name}, {kMinKeptLinks, kMaxKeptLinks}),
                             m_owner.Text("public", "p_prompt"));
        return FALSE;
    }
    read.popVideo = PageItem<CZCheckBox>(this, IDC_LINK_POP_VIDEO)->GetCheck() ? 1 : 0;
    read.hotspotBlink = PageItem<CZCheckBox>(this, IDC_LINK_BLINK)->GetCheck() ? 1 : 0;
    read.majorTime = PageItem<QComboBox>(this, IDC_LINK_MAJOR)->currentData().toInt();
    read.minorTime = PageItem<QComboBox>(this, IDC_LINK_MINOR)->currentData().toInt();
    if (read == m_settings) return TRUE;
    m_owner.WriteLinkageSettings(read);
    m_settings = read;
    return TRUE;
}

LRESULT CLinkagePage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_LINK_BLINK) {
        EnableTimes(PageItem<CZCheckBox>(this, IDC_LINK_BLINK)->GetCheck() != 0);
        return 0;
    }
    return CZPropertyPage::WindowProc(msg, wParam, lParam);
}
