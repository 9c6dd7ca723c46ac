/*
 * Shows three masked entries and turns an apply into one password change request. The row table
 * drives both the building of the entries and their clearing, while ApplyPage reads them by id, so
 * OnInitDialog has to run first. A failed check or a refused request shows a message and returns
 * FALSE with the entries untouched; a result of 0 leads on to the hand-over.
 */
#include "plugins/rtvideo/pages/CModifyPwdPage.h"

#include "common/StringUtil.h"
#include "controls/CZEdit.h"
#include "pages/SettingsPageControls.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "plugins/rtvideo/models/ILocalSettingsOwner.h"
#include "plugins/rtvideo/models/PasswordChange.h"

namespace {


struct PasswordRow {
    int labelId;
    int editId;
    const char* key;
};
constexpr PasswordRow kPasswordRows[] = {{2228, CModifyPwdPage::kOldPassword, "old_pwd"},
                                         {2229, CModifyPwdPage::kNewPassword, "new_pwd"},
                                         {2230, CModifyPwdPage::kRepeatedPassword, "new_pwd2"}};

}  // namespace

CModifyPwdPage::CModifyPwdPage(ILocalSettingsOwner& owner, QWidget* parent)
    : CZPropertyPage(kTemplateId, parent), m_owner(owner) {
    resize(470, 360);
}

BOOL CModifyPwdPage::OnInitDialog() {
    CZPropertyPage::OnInitDialog();
    // The tops come out at 40, 80 and 120. A label starts 3 pixels below its edit's top, so the
    // 18-pixel label lies within the height of the 22-pixel edit.
    int top = 40;
    for (const PasswordRow& row : kPasswordRows) {
        const std::wstring label = m_owner.LanguageText("realtime", row.key);
        AddPageLabel(this, row.labelId, QRect(40, top + 3, 140, 18), label);
        CZEdit* edit = AddPageEdit(this, row.editId, QRect(190, top, 200, 22), label, 16, false);
        edit->setEchoMode(QLineEdit::Password);
        edit->m_refuseChars = 1;
        top += 40;
    }
    return TRUE;
}

void CModifyPwdPage::ShowError(const std::wstring& text) {
    m_owner.ShowSettingsMessage(window(), text, m_owner.LanguageText("public", "p_prompt"), MB_ICONHAND);
}

BOOL CModifyPwdPage::ApplyPage() {
    const std::string oldPassword = EditTextUtf8(this, kOldPassword);
    const std::string newPassword = EditTextUtf8(this, kNewPassword);
    const std::string repeated = EditTextUtf8(this, kRepeatedPassword);
    // Nothing is sent unless the check returns Ok; each other result has its own message and ends
    // the apply.
    switch (CheckPasswordEntries(oldPassword, newPassword, repeated)) {
    case PasswordCheck::BreaksRule:
        ShowError(m_owner.LanguageText("realtime", "pwd_norm"));
        return FALSE;
    case PasswordCheck::SameAsOld:
        ShowError(m_owner.LanguageText("realtime", "pwd_oldnew"));
        return FALSE;
    case PasswordCheck::RepeatDiffers:
        ShowError(m_owner.LanguageText("realtime", "newpwd_different"));
        return FALSE;
    case PasswordCheck::Ok:
        break;
    }
    const int result = m_owner.ModifyUserPassword(oldPassword, newPassword);
    if (result != 0) {
        // The lambda lends PasswordErrorText the owner's text lookup. \xFF1A is the full-width
        // colon between the message and the reason.
        const std::wstring reason = PasswordErrorText(
            [this](const char* section, const char* key) { return m_owner.LanguageText(section, key); }, result);
        ShowError(m_owner.LanguageText("realtime", "modify_pwd_fail") + L"\xFF1A" + reason);
        return FALSE;
    }
    // Handed over only once the change succeeded, so a refused password does not reach the owner
    // as the new one.
    m_owner.HandOverPassword(Utf8ToWide(newPassword));
    for (const PasswordRow& row : kPasswordRows) static_cast<CZEdit*>(GetDlgItem(this, row.editId))->clear();
    m_owner.ShowSettingsToast(m_owner.LanguageText("realtime", "local_cfg"),
                              m_owner.LanguageText("msg", "msg_suc_modifypwd"));
    return TRUE;
}
