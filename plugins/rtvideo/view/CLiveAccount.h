#pragma once
// The operator's account from the live view: the idle lock the host applies
// and the change of the CMS password.
#include <string>

class ILiveAccountView;

class CLiveAccount {
public:
    explicit CLiveAccount(ILiveAccountView& view) : m_view(view) {}

    // Stores the settings and hands them to the host (HostViewMessage 100).
    void SetIdleLock(int enable, int minutes);
    int IdleLockEnabled() const { return m_idleLock; }
    int IdleLockMinutes() const { return m_idleMinutes; }
    // CuModifyUserPwd: 0 or the CMS result code, a channel error, or -1004.
    int ModifyUserPassword(const std::string& oldPassword, const std::string& newPassword);
    // The password page's change: both new entries must agree (else
    // kPasswordsDiffer, nothing sent); after the CMS took it, the host logs
    // in with the new password from then on (HostViewMessage 104).
    static constexpr int kPasswordsDiffer = -1;
    int ChangeUserPassword(const std::wstring& oldPassword, const std::wstring& newPassword,
                           const std::wstring& repeated);

private:
    ILiveAccountView& m_view;
    int m_idleLock = 1;
    int m_idleMinutes = 5;
};
