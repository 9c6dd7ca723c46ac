#pragma once
// The login dialog: language, server, port, user and password; in lock mode
// the lock screen of the running client, where the operator types the
// current password to go on. Its logic lives in CLoginController.
#include <memory>

#include <QImage>

#include "client/app/ShowMessageBox.h"
#include "client/models/LoginController.h"
#include "controls/CImgButton.h"
#include "controls/CZComboBox.h"
#include "controls/CZDialog.h"
#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"

enum LoginControlId : int {
    IDC_LOGIN_LANGUAGE = 1006,
    IDC_LOGIN_SERVER = 1001,
    IDC_LOGIN_PORT = 1002,
    IDC_LOGIN_USER = 1004,
    IDC_LOGIN_PASSWORD = 1003,
    IDC_LOGIN_LANGUAGE_LABEL = 1007,
    IDC_LOGIN_SERVER_LABEL = 1008,
    IDC_LOGIN_PORT_LABEL = 1009,
    IDC_LOGIN_USER_LABEL = 1010,
    IDC_LOGIN_PASSWORD_LABEL = 1011,
    IDC_LOGIN_FOOT = 1012,
    IDC_LOGIN_WAIT = 1019,
};

class CCuLoginClientDlg : public CZDialog {
public:
    CCuLoginClientDlg(bool lockMode, CLoginController::Services services, QWidget* parent = nullptr);
    ~CCuLoginClientDlg() override;

    bool OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void OnLogin();
    void OnLoginResult(int code);
    void OnLanguageChanged();
    void FitToText(CZTransStatic& label);
    void LoadTexts();

    void SetMessageBox(MessageBoxFn messageBox) { m_messageBox = std::move(messageBox); }

protected:
    // The lock screen stands in the middle of its frame's screen, whatever
    // the frame's state (minimised, moved half off the screen).
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetBusy(bool busy);
    void Place(QWidget* control, int x, int y, int width, int height);
    std::wstring Text(const wchar_t* section, const wchar_t* key) const;

    CLoginController m_controller;
    IZLanguage* m_language;
    MessageBoxFn m_messageBox;
    QImage m_background[2];
    CZComboBox m_languageList;
    CZEdit m_server;
    CZEdit m_port;
    CZEdit m_user;
    CZEdit m_password;
    CImgButton m_loginButton;
    CImgButton m_exitButton;
    CZTransStatic m_languageLabel;
    CZTransStatic m_serverLabel;
    CZTransStatic m_portLabel;
    CZTransStatic m_userLabel;
    CZTransStatic m_passwordLabel;
    CZTransStatic m_foot;
    CZTransStatic m_wait;
};
