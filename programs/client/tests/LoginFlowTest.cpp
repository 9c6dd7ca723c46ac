// The login against the simulated CMS: through the dialog's logic and through
// the dialog itself (headless), and the lock screen's password test.
#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>

#include "client/CZNetClient.h"
#include "client/dialogs/CCuLoginClientDlg.h"
#include "client/models/LoginController.h"
#include "client/tests/ClientTestSupport.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "tests/support/AccessibleNames.h"
#include "tests/support/cms/CmsSimulator.h"
#include "xml/ICuConfig.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <sys/stat.h>

using cmssim::CmsSimulator;

namespace {

// Gives each test its own simulated CMS, configuration home, settings and session, so remembered
// logins and refusals do not leak from one test to the next.
class LoginFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        // The account LoginWith uses. The third value comes back as the session's permissions
        // after a login.
        sim.AddUser({"operator", "pa55word", 0x1C6, 0x18});
        language = EnglishLanguage();
        session = CreateNetClient();
        ASSERT_NE(session, nullptr);
        profile = std::make_unique<ProfileFile>(home.ProfilePath());
        // A settings file of this test's own, so the build's cu_config.xml
        // (which the program reads) never sees an automatic login.
        parser.reset(ZevoCreateParser());
        config.reset(parser->CreateConfig());
        config->Load("client_login_test.xml");
        // Manual login is the starting point; the automatic test switches it on before it builds
        // its controller.
        config->SetValue("realtime", "auto_login", "0");
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT has ended SetUp early, so these pointers may still be
        // null.
        if (session) session->Release();
        if (language) language->Release();
    }
    // Lends the fixture's objects to a controller or dialog. Ownership stays here, and the
    // borrowers are locals of the tests, so they end first.
    CLoginController::Services Services() { return {language, session, profile.get(), BinFolder(), config.get()}; }
    // Starts the controller with the English texts, whatever the last run chose.
    void StartEnglish(CLoginController& controller) {
        controller.Start();
        controller.ChangeLanguage(1);
    }

    // Runs one login through the controller and waits for its result.
    CLoginController::Outcome LoginWith(CLoginController& controller, std::wstring address, int port,
                                        const std::wstring& password) {
        // `result` is written before `done`, so whoever sees `done` set also reads the final code.
        std::atomic<int> result{0};
        std::atomic<bool> done{false};
        EXPECT_TRUE(controller.BeginLogin(address, std::to_wstring(port), L"operator", password, [&](int code) {
            result = code;
            done = true;
        }));
        // The result comes on this (the user-interface) thread.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The time limit is part of the condition: if no answer comes, the wait ends after 30
        // seconds and the next check reports it, instead of the test hanging.
        PumpUntil([&] { return done.load() || std::chrono::steady_clock::now() > limit; });
        EXPECT_TRUE(done.load());
        // Turns the bare code into an outcome: whether the dialog may end, with which result, or
        // which error text to show.
        return controller.FinishLogin(result);
    }

    // Declared first, so the folder exists before the profile is opened in it and goes away after
    // the members below are destroyed.
    ScopedConfigHome home;
    CmsSimulator sim;
    IZLanguage* language = nullptr;
    CZNetClient* session = nullptr;
    std::unique_ptr<ProfileFile> profile;
    ZXmlPtr<IZXmlParser> parser;
    // Declared after the parser that created it, so it is released before the parser.
    ZXmlPtr<ICuConfig> config;
};

TEST_F(LoginFlowTest, SuccessEndsWithOneAndRemembersTheValues) {
    CLoginController controller(false, Services());
    StartEnglish(controller);
    const CLoginController::Outcome outcome = LoginWith(controller, L"127.0.0.1", sim.Port(), L"pa55word");
    EXPECT_TRUE(outcome.ended);
    // 1 is the result of a manual login.
    EXPECT_EQ(outcome.result, 1);
    EXPECT_TRUE(session->IsLoggedIn());
    EXPECT_EQ(session->Permissions(), 0x1C6u);
    // A missing value is reported here; otherwise the string comparison would go on with a null
    // pointer.
    ASSERT_NE(config->GetValue("culogin", "login_lang"), nullptr);
    EXPECT_STREQ(config->GetValue("culogin", "login_lang"), "1");  // the English chosen before the login

    RememberedLogin remembered;
    // Reading back opens the sealed password, so the clear text is expected here, while the raw
    // file is searched below to show that it does not contain it.
    ReadLastLogin(*profile, remembered);
    EXPECT_EQ(remembered.address, L"127.0.0.1");
    EXPECT_EQ(remembered.port, std::to_wstring(sim.Port()));
    EXPECT_EQ(remembered.password, L"pa55word");
    EXPECT_EQ(ReadWholeFile(home.ProfilePath()).find("pa55word"), std::string::npos);
}

TEST_F(LoginFlowTest, RefusalsGiveTheirTexts) {
    CLoginController controller(false, Services());
    StartEnglish(controller);
    CLoginController::Outcome outcome = LoginWith(controller, L"127.0.0.1", sim.Port(), L"wrong");
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.error, L"The operation failed.");
    // The failed attempt is remembered as well, its password sealed.
    RememberedLogin remembered;
    ReadLastLogin(*profile, remembered);
    EXPECT_EQ(remembered.password, L"wrong");

    // From here the simulator refuses with the given code even though the password is right, so
    // the error text depends on the code alone.
    sim.RefuseLogin(287);
    outcome = LoginWith(controller, L"127.0.0.1", sim.Port(), L"pa55word");
    EXPECT_EQ(outcome.error, L"The user does not exist or has been deleted.");
    // A code without a text of its own falls back to the general message with the number in
    // brackets.
    sim.RefuseLogin(4711);
    outcome = LoginWith(controller, L"127.0.0.1", sim.Port(), L"pa55word");
    EXPECT_EQ(outcome.error, L"Unknown error (4711).");
}

TEST_F(LoginFlowTest, VersionMismatchNamesTheThreeVersions) {
    cmssim::SimLoginSettings settings = sim.LoginSettings();
    // A version is packed one byte to a part, highest first: 0x02000103 splits into 02, 00, 01, 03
    // and is shown as V2.0.1.3.
    settings.cuMinVersion = 0x02000103;
    // The parts are shown in decimal: the last byte 0x0A becomes 10, giving V2.5.0.10.
    settings.cmsVersion = 0x0205000A;
    sim.SetLoginSettings(settings);
    sim.AddUser({"operator", "pa55word", 0x1C6, 0x18});
    // This refusal code selects the message that is filled in with the client's, the required and
    // the server's version.
    sim.RefuseLogin(319);
    CLoginController controller(false, Services());
    StartEnglish(controller);
    const CLoginController::Outcome outcome = LoginWith(controller, L"127.0.0.1", sim.Port(), L"pa55word");
    EXPECT_EQ(outcome.error,
              L"This client version (V1.0.0.0) is too old. The server needs at least version "
              L"V2.0.1.3 (server version V2.5.0.10).");
}

TEST_F(LoginFlowTest, RedirectIsFollowedAndEndlessRedirectsStop) {
    CmsSimulator target;
    ASSERT_TRUE(target.Start()) << target.LastError();
    // The permissions differ from the 0x1C6 on the first server, so the value in the session tells
    // which server accepted the login.
    target.AddUser({"operator", "pa55word", 0x4, 0});
    // The last argument limits how often the simulator redirects: once here, without end for the
    // -1 below.
    sim.RedirectLogin("127.0.0.1", target.Port(), 1);
    CLoginController controller(false, Services());
    StartEnglish(controller);
    CLoginController::Outcome outcome = LoginWith(controller, L"127.0.0.1", sim.Port(), L"pa55word");
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(target.RequestsOfType("ClientUserLogin").size(), 1u);
    EXPECT_EQ(session->Permissions(), 0x4u);

    // The server now sends the client back to itself for ever, so the login can end only because
    // the client gives up by its own limit.
    sim.RedirectLogin("127.0.0.1", sim.Port(), -1);
    outcome = LoginWith(controller, L"127.0.0.1", sim.Port(), L"pa55word");
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.error, L"The server sent the login on to other servers too many times.");
}

TEST_F(LoginFlowTest, NoServerGivesTheConnectionText) {
    // The port is read while the simulator still runs; after Stop nothing of this test listens
    // there, so the connection fails.
    const uint16_t port = sim.Port();
    sim.Stop();
    CLoginController controller(false, Services());
    StartEnglish(controller);
    const CLoginController::Outcome outcome = LoginWith(controller, L"127.0.0.1", port, L"pa55word");
    EXPECT_EQ(outcome.error, L"Cannot connect to the server.");
}

TEST_F(LoginFlowTest, AutomaticLoginEndsWith255UntilItFails) {
    // Must come before the controller is built and started, so that it finds the setting switched
    // on.
    config->SetValue("realtime", "auto_login", "1");
    CLoginController controller(false, Services());
    StartEnglish(controller);
    EXPECT_TRUE(controller.AutoLogin());
    CLoginController::Outcome outcome = LoginWith(controller, L"127.0.0.1", sim.Port(), L"bad");
    EXPECT_FALSE(outcome.ended);
    // After a failure the operator's own login counts as a manual one.
    outcome = LoginWith(controller, L"127.0.0.1", sim.Port(), L"pa55word");
    EXPECT_TRUE(outcome.ended);
    // The failed attempt ended the automatic mode, so this success gives 1, the same as a manual
    // login.
    EXPECT_EQ(outcome.result, 1);
}

TEST_F(LoginFlowTest, LockScreenComparesExactly) {
    SaveLastLogin(*profile, L"h", L"1", L"operator", L"Pa55word");
    // The first argument selects the lock screen: passwords are compared locally and no login is
    // started.
    CLoginController lock(true, Services());
    lock.Start();
    EXPECT_TRUE(lock.PasswordMatches(L"Pa55word"));
    // Differs from the stored password just in the case of its first letter.
    EXPECT_FALSE(lock.PasswordMatches(L"pa55word"));
    EXPECT_FALSE(lock.PasswordMatches(L""));
    std::wstring address = L"h";
    EXPECT_FALSE(lock.BeginLogin(address, L"1", L"u", L"p", [](int) {}));  // no CMS traffic when locked

    // A password that can no longer be opened unlocks nothing, the empty text included.
    std::filesystem::remove(home.Folder() + "/zevo/data.key");
    EXPECT_FALSE(lock.PasswordMatches(L""));
    EXPECT_FALSE(lock.PasswordMatches(L"Pa55word"));
}

TEST_F(LoginFlowTest, LockScreenTakesTheSessionsPasswordWhenItCouldNotBeStored) {
    // Stored while the key file is still accepted, so an older password that can be opened lies in
    // the profile before the login below.
    SaveLastLogin(*profile, L"h", L"1", L"operator", L"Older-pa55");
    // A key file others can read is refused: the login's password cannot be
    // sealed, and the stored one (an older password) stays.
    const std::string key = home.Folder() + "/zevo/data.key";
    ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
    CLoginController controller(false, Services());
    StartEnglish(controller);
    // The login succeeds although its password could not be stored; failing to remember it is no
    // reason to refuse the operator.
    ASSERT_TRUE(LoginWith(controller, L"127.0.0.1", sim.Port(), L"pa55word").ended);
    // With the permissions restored the key can be used again, so the next lines really read the
    // older password and do not just fail to open it.
    ASSERT_EQ(::chmod(key.c_str(), 0600), 0);
    std::wstring stored;
    ASSERT_EQ(ReadCurrentPassword(*profile, stored), SealedState::Opened);
    ASSERT_EQ(stored, L"Older-pa55");

    // A new controller that did not carry out the login. What it shares with the first is the
    // services, so the right password has to come from the session.
    CLoginController lock(true, Services());
    lock.Start();
    EXPECT_TRUE(lock.PasswordMatches(L"pa55word")) << "the operator is locked out";
    // The stored password can be opened but is out of date; the session's password takes
    // precedence over it.
    EXPECT_FALSE(lock.PasswordMatches(L"Older-pa55"));
    EXPECT_FALSE(lock.PasswordMatches(L""));
    // Nothing stored at all (the first login on this account): the same.
    profile->SetString(kLoginSection, kKeyCurrentPassword, "");
    EXPECT_TRUE(lock.PasswordMatches(L"pa55word"));
    EXPECT_FALSE(lock.PasswordMatches(L""));
}

TEST_F(LoginFlowTest, DialogLogsInAndEndsWithOne) {
    // The dialog fills its fields from the profile, so the simulator's address and port are put
    // there first. With an empty password stored, the password field starts empty.
    SaveLastLogin(*profile, L"127.0.0.1", std::to_wstring(sim.Port()), L"operator", L"");
    CCuLoginClientDlg dialog(false, Services());
    int boxes = 0;
    // Replaces the modal box, which would block the test. The comma expression counts the call and
    // then returns 1, the OK answer.
    dialog.SetMessageBox([&](QWidget*, const std::wstring&, const std::wstring&, int) { return ++boxes, 1; });
    dialog.show();
    auto* server = static_cast<QLineEdit*>(GetDlgItem(&dialog, IDC_LOGIN_SERVER));
    auto* password = static_cast<QLineEdit*>(GetDlgItem(&dialog, IDC_LOGIN_PASSWORD));
    ASSERT_NE(server, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(server->text().toStdString(), "127.0.0.1");
    EXPECT_TRUE(password->text().isEmpty());

    password->setText("wrong");
    // Presses OK as a window message. The login runs in the background, so the button is disabled
    // when SendMessage returns and cannot start a second login.
    SendMessage(WindowHandle(&dialog), WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(GetDlgItem(&dialog, IDOK)->isEnabled());
    // The refusal arrives through the event loop. The box has been shown by then, the button works
    // again and the dialog stays open for another try.
    PumpUntil([&] { return boxes == 1; });
    EXPECT_TRUE(GetDlgItem(&dialog, IDOK)->isEnabled());
    EXPECT_TRUE(dialog.isVisible());

    password->setText("pa55word");
    SendMessage(WindowHandle(&dialog), WM_COMMAND, IDOK, 0);
    PumpUntil([&] { return !dialog.isVisible(); });
    EXPECT_EQ(dialog.result(), 1);
    // Still the one box from the refusal: a successful login closes the dialog without a message.
    EXPECT_EQ(boxes, 1);
}

TEST_F(LoginFlowTest, LockModeDialog) {
    SaveLastLogin(*profile, L"10.1.2.3", L"9000", L"operator", L"Pa55word");
    // A frame mostly off its screen: the lock screen still shows in the screen's middle.
    QWidget frame;
    frame.setGeometry(1019, 697, 1280, 800);
    frame.show();
    CCuLoginClientDlg dialog(true, Services(), &frame);
    int boxes = 0;
    dialog.SetMessageBox([&](QWidget*, const std::wstring&, const std::wstring&, int type) {
        // 0x10 is MB_ICONERROR with a plain OK button.
        EXPECT_EQ(type, 0x10);
        return ++boxes, 1;
    });
    dialog.show();
    ASSERT_NE(frame.screen(), nullptr);
    // Centred on the screen and not on the frame, whose own middle would be at about (1659, 1097).
    EXPECT_EQ(dialog.frameGeometry().center(), frame.screen()->availableGeometry().center())
        << dialog.x() << "," << dialog.y();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Locked");
    auto* server = static_cast<QLineEdit*>(GetDlgItem(&dialog, IDC_LOGIN_SERVER));
    auto* password = static_cast<QLineEdit*>(GetDlgItem(&dialog, IDC_LOGIN_PASSWORD));
    // The lock screen shows whose session is locked but lets neither the server nor the language
    // be changed.
    EXPECT_TRUE(server->isReadOnly());
    EXPECT_EQ(server->text().toStdString(), "10.1.2.3");
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_FALSE(GetDlgItem(&dialog, IDC_LOGIN_LANGUAGE)->isEnabled());

    // The same letters in another case must be refused. The comparison is local, so the box has
    // already been counted when SendMessage returns and no event loop is needed.
    password->setText("PA55WORD");
    SendMessage(WindowHandle(&dialog), WM_COMMAND, IDOK, 0);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(dialog.isVisible());
    password->setText("Pa55word");
    SendMessage(WindowHandle(&dialog), WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 1);
    // Neither the wrong nor the right password led to a login request.
    EXPECT_TRUE(sim.RequestsOfType("ClientUserLogin").empty());
}

TEST_F(LoginFlowTest, LabelsHoldTheirTextsAndNameTheirFieldsInBothLanguages) {
    CCuLoginClientDlg dialog(false, Services());
    dialog.SetMessageBox([](QWidget*, const std::wstring&, const std::wstring&, int) { return 1; });
    dialog.show();
    auto* languages = static_cast<QComboBox*>(GetDlgItem(&dialog, IDC_LOGIN_LANGUAGE));
    ASSERT_NE(languages, nullptr);
    // Goes to the other language and back, so texts set by a switch are measured in both
    // directions and not just those from the first display.
    for (int index : {1, 0, 1}) {
        // The entry is looked up by its stored data, so the order of the entries in the box does
        // not matter.
        languages->setCurrentIndex(languages->findData(index));
        for (int id : {IDC_LOGIN_LANGUAGE_LABEL, IDC_LOGIN_SERVER_LABEL, IDC_LOGIN_PORT_LABEL, IDC_LOGIN_USER_LABEL,
                       IDC_LOGIN_PASSWORD_LABEL, IDC_LOGIN_FOOT, IDC_LOGIN_WAIT}) {
            auto* label = static_cast<QLabel*>(GetDlgItem(&dialog, id));
            ASSERT_NE(label, nullptr) << id;
            ASSERT_FALSE(label->text().isEmpty()) << id;
            // Measured with the font the label draws in.
            const QFontMetrics metrics(label->font());
            // Width and height are both checked against the area inside the label's margins, where
            // a longer text would be cut off.
            EXPECT_LE(metrics.horizontalAdvance(label->text()), label->contentsRect().width())
                << label->text().toStdString() << " in language " << index;
            EXPECT_LE(metrics.height(), label->contentsRect().height()) << label->text().toStdString();
        }
        // Repeated after each switch, because changing the texts must not leave a field without
        // its name.
        const std::vector<std::string> unnamed = UnnamedControls(&dialog);
        EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
    }
}

}  // namespace
