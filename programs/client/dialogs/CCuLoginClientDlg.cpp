/*
 * Shows one dialog in two roles: the login at start-up and the lock screen of a running client.
 * The constructor places the controls, and OnInitDialog fills them from the controller's
 * remembered login. In login mode OnLogin disables the buttons and hands the fields to the
 * controller, whose answer comes back through OnLoginResult and either ends the dialog or lets the
 * operator try again. In lock mode no login is started; the password is compared by the
 * controller. The language index links the list, the texts and the background picture.
 */
#include "client/dialogs/CCuLoginClientDlg.h"

#include <algorithm>

#include "controls/SkinImage.h"
#include "language/IZLanguage.h"
#include "palette/Palette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/SkinnedWindow.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>

namespace {

// The template's dialog units in pixels for its 8-point font on a 96-dpi screen.
int UnitsX(int units) { return units * 3 / 2; }
// Integer division drops the fraction: a height of 13 units gives 169 / 8 = 21 pixels, and a width
// of 75 gives 225 / 2 = 112.
int UnitsY(int units) { return units * 13 / 8; }

constexpr COLORREF kLabelColour = Palette::kLoginLabel;

}  // namespace

CCuLoginClientDlg::CCuLoginClientDlg(bool lockMode, CLoginController::Services services, QWidget* parent)
    : CZDialog(130, parent),
      m_controller(lockMode, services),
      m_language(services.language),
      m_messageBox(DefaultMessageBox(services.language)),
      m_loginButton(12, this),
      m_exitButton(12, this) {
    // The array index is the language index that paintEvent uses: 0 for Chinese, 1 for English.
    LoadSkinImage("realtime\\cu_login_bk_neutral.jpg", m_background[0]);
    LoadSkinImage("realtime\\cu_login_bk_neutral_en.jpg", m_background[1]);
    MakeFrameless(this);

    const struct {
        QWidget* control;
        int id;
        int x, y, width, height;
    } layout[] = {
        {&m_languageList, IDC_LOGIN_LANGUAGE, 118, 107, 75, 13},
        {&m_server, IDC_LOGIN_SERVER, 118, 127, 75, 13},
        {&m_port, IDC_LOGIN_PORT, 233, 127, 75, 13},
        {&m_user, IDC_LOGIN_USER, 118, 148, 75, 13},
        {&m_password, IDC_LOGIN_PASSWORD, 233, 148, 75, 13},
        {&m_loginButton, IDOK, 162, 173, 26, 14},
        {&m_exitButton, IDCANCEL, 202, 173, 26, 14},
        {&m_languageLabel, IDC_LOGIN_LANGUAGE_LABEL, 77, 109, 39, 14},
        {&m_serverLabel, IDC_LOGIN_SERVER_LABEL, 64, 129, 52, 14},
        {&m_portLabel, IDC_LOGIN_PORT_LABEL, 207, 129, 24, 14},
        {&m_userLabel, IDC_LOGIN_USER_LABEL, 87, 150, 29, 11},
        {&m_passwordLabel, IDC_LOGIN_PASSWORD_LABEL, 199, 150, 32, 13},
        {&m_foot, IDC_LOGIN_FOOT, 141, 220, 153, 13},
        {&m_wait, IDC_LOGIN_WAIT, 120, 86, 160, 8},
    };
    // The controls are members, so they are destroyed before the dialog's QWidget base and Qt does
    // not delete them a second time as children. The ids matter beyond lookup: WindowProc
    // recognises the two buttons by IDOK and IDCANCEL.
    for (const auto& item : layout) {
        item.control->setParent(this);
        SetDlgCtrlID(item.control, item.id);
        Place(item.control, item.x, item.y, item.width, item.height);
    }
    for (CZTransStatic* label : {&m_languageLabel, &m_serverLabel, &m_portLabel, &m_userLabel, &m_passwordLabel}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_wait.setAlignment(Qt::AlignCenter);
    // Each field is named by its label.
    m_languageLabel.setBuddy(&m_languageList);
    m_serverLabel.setBuddy(&m_server);
    m_portLabel.setBuddy(&m_port);
    m_userLabel.setBuddy(&m_user);
    m_passwordLabel.setBuddy(&m_password);
    m_port.setValidator(new QIntValidator(0, 65535, &m_port));
    m_password.setEchoMode(QLineEdit::Password);
    m_loginButton.SetImages("realtime\\cu_login.jpg", "realtime\\cu_sel_login.jpg");
    m_exitButton.SetImages("realtime\\cu_exit.jpg", "realtime\\cu_sel_exit.jpg");
    m_languageList.SetArrowImages("realtime\\cu_language.jpg", "realtime\\cu_sel_language.jpg");

    // The picture sets the size in pixels; without it the fallback of 365 by 259 units comes to
    // 547 by 420 pixels.
    const QSize size = m_background[0].isNull() ? QSize(UnitsX(365), UnitsY(259)) : m_background[0].size();
    setFixedSize(size);

    SetKeyPreview(this, [this](QKeyEvent* key) {
        if (key->key() == Qt::Key_Escape) return true;  // Esc never closes the dialog
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter is consumed even while the button is disabled, so pressing it during a login
            // does nothing.
            if (m_loginButton.isEnabled()) OnLogin();
            return true;
        }
        return false;
    });
    QObject::connect(&m_languageList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                     [this](int) { OnLanguageChanged(); });
}

CCuLoginClientDlg::~CCuLoginClientDlg() = default;

void CCuLoginClientDlg::Place(QWidget* control, int x, int y, int width, int height) {
    control->setGeometry(UnitsX(x), UnitsY(y), UnitsX(width), UnitsY(height));
}

std::wstring CCuLoginClientDlg::Text(const wchar_t* section, const wchar_t* key) const {
    return m_language ? m_language->GetText(section, key) : std::wstring();
}

bool CCuLoginClientDlg::OnInitDialog() {
    m_loginButton.SetTextColors(Palette::kLoginButtonText);
    m_exitButton.SetTextColors(Palette::kLoginExitText);
    m_foot.SetTextColor(Palette::kLoginFootText);

    m_controller.Start();
    {
        // Adding the first item to an empty list changes its current index, which would run
        // OnLanguageChanged in the middle of the set-up.
        const QSignalBlocker block(m_languageList);
        m_languageList.clear();
        m_languageList.addItem(QStringLiteral("Chinese"), 0);
        m_languageList.addItem(QStringLiteral("English"), 1);
        const int found = m_languageList.findData(m_controller.LanguageIndex());
        // findData gives -1 for an index that is not in the list; the first entry is then
        // selected.
        m_languageList.setCurrentIndex(found < 0 ? 0 : found);
    }
    const RememberedLogin& remembered = m_controller.Remembered();
    m_server.setText(QString::fromStdWString(remembered.address));
    m_port.setText(QString::fromStdWString(remembered.port));
    m_user.setText(QString::fromStdWString(remembered.user));
    m_wait.hide();

    // The lock screen shows whose session is locked but does not let it be changed. It returns
    // before the remembered password is filled in and before the automatic login, so the operator
    // has to type the password.
    if (m_controller.LockMode()) {
        LoadTexts();
        setWindowTitle(QStringLiteral("Locked"));
        m_languageList.setEnabled(false);
        m_server.setReadOnly(true);
        m_port.setReadOnly(true);
        m_user.setReadOnly(true);
        m_password.setFocus();
        return false;
    }
    m_password.setText(QString::fromStdWString(remembered.password));
    LoadTexts();
    // Comes last because OnLogin reads the fields and shows the waiting text, both of which must
    // be in place by then.
    if (m_controller.AutoLogin()) OnLogin();
    return true;
}

void CCuLoginClientDlg::LoadTexts() {
    const auto text = [this](const wchar_t* key) { return QString::fromStdWString(Text(L"culogin", key)); };
    if (!m_controller.LockMode()) setWindowTitle(text(L"title"));
    m_languageLabel.SetWindowText(text(L"lan"));
    m_serverLabel.SetWindowText(text(L"cms"));
    m_userLabel.SetWindowText(text(L"user"));
    m_portLabel.SetWindowText(text(L"port"));
    m_passwordLabel.SetWindowText(text(L"pwd"));
    m_foot.SetWindowText(text(L"copyright"));
    m_loginButton.setText(text(L"ok"));
    m_exitButton.setText(text(L"exit"));
    m_wait.SetWindowText(text(L"login_wait"));
    // The foot line is left out here, since it has its own colour from OnInitDialog.
    for (CZTransStatic* label :
         {&m_languageLabel, &m_serverLabel, &m_userLabel, &m_portLabel, &m_passwordLabel, &m_wait}) {
        label->SetTextColor(kLabelColour);
    }
    for (CZTransStatic* label :
         {&m_languageLabel, &m_serverLabel, &m_userLabel, &m_portLabel, &m_passwordLabel, &m_wait, &m_foot}) {
        FitToText(*label);
    }
}

void CCuLoginClientDlg::FitToText(CZTransStatic& label) {
    // Dialog units suit the Chinese texts; a longer text or a taller font
    // grows the label from the side its text is aligned to, never clipped.
    const QFontMetrics metrics(label.font());
    // The size starts from the label's present geometry and never shrinks, so after a change of
    // language a label keeps the largest size it has needed.
    const QRect r = label.geometry();
    const int width = std::max(r.width(), metrics.horizontalAdvance(label.text()) + 2);
    const int height = std::max(r.height(), metrics.height());
    const int top = r.center().y() - height / 2;
    int left = r.left();
    // QRect::right() is the last pixel inside, hence the + 1. A label at 100 that is 50 wide and
    // needs 70 moves to 149 + 1 - 70 = 80, and its right edge stays at 149.
    if (label.alignment() & Qt::AlignRight) left = r.right() + 1 - width;
    if (label.alignment() & Qt::AlignHCenter) left = r.center().x() - width / 2;
    label.setGeometry(left, top, width, height);
}

// The exit button is disabled too, because the session is in use until the login has answered;
// OnCancel holds the same rule for other ways of closing.
void CCuLoginClientDlg::SetBusy(bool busy) {
    m_languageList.setEnabled(!busy);
    m_loginButton.setEnabled(!busy);
    m_exitButton.setEnabled(!busy);
    m_wait.setVisible(busy);
}

void CCuLoginClientDlg::OnLogin() {
    // A match ends the dialog with IDOK; a wrong password shows the message and leaves the lock
    // screen open.
    if (m_controller.LockMode()) {
        if (m_controller.PasswordMatches(m_password.text().toStdWString())) {
            EndDialog(IDOK);
            return;
        }
        m_messageBox(this, Text(L"Zerrcode", L"Z296"), Text(L"public", L"p_prompt"), 0x10);
        return;
    }
    // Enter, the button's command and the automatic login all lead here, so a second request
    // during a login is dropped.
    if (m_controller.LoggingIn()) return;
    SetBusy(true);
    std::wstring address = m_server.text().toStdWString();
    // The controller hands the result over on the user-interface thread, only while it (and so this dialog) lives.
    m_controller.BeginLogin(address, m_port.text().toStdWString(), m_user.text().toStdWString(),
                            m_password.text().toStdWString(), [this](int code) { OnLoginResult(code); });
    // The field is set again from the variable, so the operator sees whatever address BeginLogin
    // left in it.
    m_server.setText(QString::fromStdWString(address));
}

void CCuLoginClientDlg::OnLoginResult(int code) {
    // The controller decides whether the code ends the dialog and with which result;
    // CZevoClientApp::InitInstance acts on that value.
    const CLoginController::Outcome outcome = m_controller.FinishLogin(code);
    if (outcome.ended) {
        EndDialog(outcome.result);
        return;
    }
    // The controls stay disabled until the message is closed, and what was typed is kept for the
    // next try.
    m_messageBox(this, outcome.error, Text(L"public", L"p_prompt"), 0x10);
    SetBusy(false);
}

void CCuLoginClientDlg::OnLanguageChanged() {
    if (m_controller.LockMode()) return;
    const int index = m_languageList.currentData().toInt();
    if (!m_controller.ChangeLanguage(index)) return;
    // The background picture depends on the language as well, so the whole dialog is repainted and
    // not just the labels.
    update();
    LoadTexts();
}

void CCuLoginClientDlg::OnCancel() {
    // A login under way still uses the session; the dialog ends only once it has answered.
    if (m_controller.LoggingIn()) return;
    CZDialog::OnCancel();
}

LRESULT CCuLoginClientDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        // Commands with other ids are taken as handled and do nothing.
        if (LOWORD(wParam) == IDOK) OnLogin();
        if (LOWORD(wParam) == IDCANCEL) OnCancel();
        return 0;
    case WM_LOGIN_RESULT:
        // The code travels in lParam and takes the same path as the controller's callback.
        OnLoginResult(static_cast<int>(lParam));
        return 0;
    default:
        return CZDialog::WindowProc(msg, wParam, lParam);
    }
}

void CCuLoginClientDlg::showEvent(QShowEvent* event) {
    CZDialog::showEvent(event);  // sizes the dialog the first time
    if (!m_controller.LockMode()) return;
    // The lock screen goes to the screen of the owner's top-level window, which may not be the
    // primary one; without an owner the dialog's own screen is used. The centring needs the final
    // size, so it follows the base class call.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = owner && owner->screen() ? owner->screen() : this->screen();
    if (!screen) return;
    QRect place = rect();
    place.moveCenter(screen->availableGeometry().center());
    move(place.topLeft());
    raise();
    activateWindow();
    update();
}

void CCuLoginClientDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int index = m_controller.LanguageIndex();
    // An index outside the two pictures, or a picture that did not load, falls through to the
    // plain fill below.
    if (index == 0 || index == 1) {
        if (!m_background[index].isNull()) {
            painter.drawImage(0, 0, m_background[index]);
            return;
        }
    }
    painter.fillRect(rect(), ToQColor(Palette::kLoginFace));
}

void CCuLoginClientDlg::mousePressEvent(QMouseEvent* event) {
    // The dialog has no title bar, so a left press on its background serves to move it.
    if (event->button() == Qt::LeftButton) ArmWindowMove(this, event->globalPosition().toPoint());
}
