/*
 * Gives parameter pages their shared behaviour: translated labels, messages, skinned combo arrows
 * and the transfer of a record to and from the controls through a table of bindings. Controls are
 * found by id, and texts and message boxes go through the page context. Dependent controls follow
 * the enable box along two paths: the record when it is shown, and a click afterwards.
 */
#include "pages/CParamPage.h"

#include "common/StringUtil.h"
#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlMessages.h"
#include "controls/SkinImage.h"
#include "language/IZLanguage.h"
#include "platform/ui/DialogItems.h"

CParamPage::CParamPage(int templateId, IParamPageContext& context, PageTarget target, QWidget* parent)
    : CZPropertyPage(templateId, parent), m_context(context), m_target(std::move(target)) {}

LRESULT CParamPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_CHECKBOX_CLICKED) return CZPropertyPage::WindowProc(msg, wParam, lParam);
    // Without a header the sender is unknown, so the message is answered with 1 and changes
    // nothing.
    if (lParam == 0) return 1;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (static_cast<int>(header->idFrom) == IDC_PAGE_ENABLE) {
        if (auto* box = dynamic_cast<CZCheckBox*>(GetDlgItem(this, IDC_PAGE_ENABLE)))
            EnableDependents(box->GetCheck() != 0);
    }
    return 0;
}

void CParamPage::EnableDependents(bool enabled) {
    for (int id : m_dependents) {
        if (QWidget* control = GetDlgItem(this, id)) control->setEnabled(enabled);
    }
}

std::wstring CParamPage::Text(const wchar_t* section, const wchar_t* key) {
    IZLanguage* language = m_context.Language();
    // Without a language object labels and messages come out empty instead of failing.
    return language ? language->GetText(section, key) : std::wstring();
}

void CParamPage::SetLabelTexts(const std::vector<PageLabel>& labels) {
    for (const PageLabel& label : labels) {
        QWidget* control = GetDlgItem(this, label.controlId);
        if (!control) continue;
        const QString text = QString::fromStdWString(Text(L"realtime", label.key));
        if (auto* transparent = dynamic_cast<CZTransStatic*>(control))
            transparent->SetWindowText(text);  // repaints the ground under it
        else
            control->setProperty("text", text);
        control->setAccessibleName(text);
    }
}

void CParamPage::ShareComboArrows() {
    // The images are loaded once and kept in the page. Combos are handed their addresses, and one
    // created after this call gets them only at the next call.
    if (m_comboArrow.isNull()) {
        LoadSkinImage("realtime\\cu_ptz_pre.jpg", m_comboArrow);
        LoadSkinImage("realtime\\cu_sel_ptz_pre.jpg", m_comboHoverArrow);
    }
    for (CZComboBox* combo : findChildren<CZComboBox*>()) combo->ShareArrowImages(&m_comboArrow, &m_comboHoverArrow);
}

void CParamPage::ShowPageMessage(const wchar_t* section, const wchar_t* key) {
    m_context.ShowMessageBox(parentWidget(), Text(section, key), Text(L"public", L"p_prompt"), MB_ICONHAND);
}

void CParamPage::ShowLoadMessage(const wchar_t* getKey) {
    QWidget* sheet = parentWidget();
    // Shown but not yet mapped: the sheet is setting itself up on its way to the screen.
    if (sheet && sheet->isVisible() && !sheet->window()->testAttribute(Qt::WA_Mapped)) {
        // Copied, because the posted call may run after the caller's string is gone.
        const std::wstring key = getKey;
        m_worker.Post([this, key] { ShowPageMessage(L"realtime", key.c_str()); });
        return;
    }
    ShowPageMessage(L"realtime", getKey);
}

BOOL CParamPage::ReportApply(PageApply result, const wchar_t* setKey) {
    switch (result) {
    case PageApply::Sent:
    // Nothing to send counts as success.
    case PageApply::Unchanged:
        return TRUE;
    case PageApply::CheckFailed:
        return FALSE;  // the check showed its message
    case PageApply::Refused:
        ShowPageMessage(L"realtime", setKey);
        return FALSE;
    case PageApply::NoInterface:
        ShowPageMessage(L"public", L"p_no_devcfg");
        return FALSE;
    case PageApply::NotLoaded:
        ShowPageMessage(L"public", L"p_not_read");
        return FALSE;
    }
    // Reached only by a value outside the cases above, which counts as failure.
    return FALSE;
}

void CParamPage::ShowRecord(const FieldBindings& bindings, const void* record) {
    FillControls(this, bindings, record);
    for (const FieldBinding& binding : bindings) {
        // Takes the state from the record rather than from the box. A page without an enable
        // binding leaves its dependents as they are.
        if (binding.controlId == IDC_PAGE_ENABLE) EnableDependents(FieldNumber(record, *binding.field) != 0);
    }
}

bool CParamPage::ReadChecked(const FieldBindings& bindings, void* record) {
    const ControlsRead read = ReadControls(this, bindings, record);
    // No failed key means that the read succeeded. Otherwise the message is shown here, which is
    // why ReportApply stays silent on CheckFailed.
    if (!read.failedKey) return true;
    ShowPageMessage(L"public", AnsiToWide(read.failedKey).c_str());
    return false;
}
