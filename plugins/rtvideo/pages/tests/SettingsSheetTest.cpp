// The local settings sheet through its widgets, with the shipped English
// texts: each page's apply over its controls, only the active page applied,
// the password page's refusals and success, and one screenshot per page in
// $ZEVO_ARTIFACT_DIR/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <cstdlib>
#include <unistd.h>

#include "common/StringUtil.h"
#include "controls/CZCheckBox.h"
#include "controls/CZEdit.h"
#include "controls/CZRadioButton.h"
#include "controls/SheetMessages.h"
#include "language/IZLanguage.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/models/tests/SettingsTestSupport.h"
#include "plugins/rtvideo/pages/CModifyPwdPage.h"
#include "plugins/rtvideo/pages/CRTPropertySheet.h"

// Named, not anonymous: the fixtures share unity batches with other tests.
namespace settings_sheet_tests {

// Runs the settings sheet with a recording owner, which keeps the values, messages and password
// requests that the pages hand over, so tests can check them without a server. This class adds the
// shipped English texts and releases the language object when it is destroyed. SheetFixture builds
// the sheet in SetUp; a test picks a page with Page, fills its controls through Item and sends
// Apply or OK with Command. Because Page also makes the page active, the last call to it decides
// which page the command applies.
class EnglishOwner : public RecordingSettingsOwner {
public:
    EnglishOwner() : RecordingSettingsOwner("settings_sheet_test.xml") {
        language = ZevoCreateLanguage();
        language->Load((InstallFolder() + "tav/language/culanguage_en.xml").c_str(), TRUE);
    }
    ~EnglishOwner() override { language->Release(); }
    std::wstring LanguageText(const char* section, const char* key) override {
        return language->GetText(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str());
    }
    IZLanguage* language = nullptr;
};

struct SheetFixture : ::testing::Test {
    EnglishOwner owner;
    std::string home;
    std::unique_ptr<CRTPropertySheet> sheet;

    void SetUp() override {
        // mkdtemp writes the final name into its argument, so this must be a writable array and
        // not a pointer to a literal.
        char folder[] = "/tmp/zevo-sheet-XXXXXX";
        home = ::mkdtemp(folder);
        LocalSettingsPlaces places;
        places.program = "/opt/zevo/ZevoClient";
        // Points into the temporary folder, so switching on the automatic start does not touch the
        // real autostart folder of whoever runs the tests.
        places.autostart = home + "/autostart/zevo-client.desktop";
        places.soundFolder = InstallFolder() + "tav/sound/";
        sheet = std::make_unique<CRTPropertySheet>(owner, places, nullptr);
        sheet->OnInitDialog();
        sheet->show();
        QApplication::processEvents();
    }
    // The sheet goes first, while its owner and the folder it was given still exist.
    void TearDown() override {
        sheet.reset();
        std::system(("rm -rf '" + home + "'").c_str());
    }

    // Not a plain getter: it switches the sheet to this page. A pointer from an earlier call can
    // still be used after the switch.
    QWidget* Page(int index) {
        sheet->SetActivePage(index);
        QApplication::processEvents();
        return sheet->GetActivePage();
    }
    void Command(int id) { SendMessage(WindowHandle(sheet.get()), WM_COMMAND, static_cast<WPARAM>(id), 0); }
    template <class Control>
    Control* Item(QWidget* page, int id) {
        // A function that returns a value cannot use ASSERT, so a wrong id or control type is
        // reported here, with its id, before the caller uses the null result. Ids are looked up
        // within one page and may repeat: 2080 is one field on page 0 and another on page 1.
        auto* control = dynamic_cast<Control*>(GetDlgItem(page, id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    void Screenshot(const char* name) {
        QApplication::processEvents();
        sheet->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/settings-" + name + ".png"));
    }
};


TEST_F(SheetFixture, PagesInOrderWithTheirScreenshots) {
    ASSERT_EQ(sheet->GetPageCount(), 5);
    const char* names[] = {"play", "files", "alarm", "password", "version"};
    const wchar_t* titles[] = {L"Play settings", L"Files", L"Alarm reaction", L"Password", L"Version"};
    for (int i = 0; i < 5; ++i) {
        Page(i);
        EXPECT_EQ(sheet->GetActivePage()->GetTitle(), titles[i]);
        Screenshot(names[i]);
    }
    // Every control a user can act on carries a name.
    for (int i = 0; i < 5; ++i) {
        // Page is called again because only controls on the page being shown count as visible;
        // without the switch the check would skip the others.
        for (QWidget* child : Page(i)->findChildren<QWidget*>()) {
            if (child->focusPolicy() != Qt::NoFocus && child->isVisible()) {
                EXPECT_FALSE(child->accessibleName().isEmpty()) << names[i] << " control " << GetDlgCtrlID(child);
            }
        }
    }
}

TEST_F(SheetFixture, PlayPageAppliesItsControls) {
    QWidget* page = Page(0);
    Item<QComboBox>(page, 2184)->setCurrentIndex(1);  // UDP
    Item<QComboBox>(page, 2029)->setCurrentIndex(3);  // adaptive
    Item<CZCheckBox>(page, 2198)->SetCheck(1);
    Item<CZCheckBox>(page, 2203)->SetCheck(1);
    Item<CZEdit>(page, 2080)->setText("");
    Command(ID_PROPSHEET_APPLY);
    EXPECT_EQ(owner.Value("stream_protocol"), "1");
    // The stored level is not the list index: row 3 is saved as 8.
    EXPECT_EQ(owner.Value("codec_level"), "8");
    EXPECT_EQ(owner.Value("auto_run"), "1");
    EXPECT_EQ(owner.intercept, 1);
    EXPECT_EQ(owner.idleLock, (std::vector<int>{1, 1})) << "empty minutes are stored as 1";
    // SetUp creates only the temporary folder, so the apply has to make the autostart folder as
    // well as the file in it.
    EXPECT_EQ(::access((home + "/autostart/zevo-client.desktop").c_str(), F_OK), 0);
    EXPECT_TRUE(sheet->isVisible()) << "Apply keeps the sheet open";
}

TEST_F(SheetFixture, OnlyTheActivePageIsApplied) {
    QWidget* files = Page(1);
    Item<CZEdit>(files, 2046)->setText("/srv/recordings");
    Item<QComboBox>(files, 2172)->setCurrentIndex(1);
    EXPECT_EQ(Item<CZEdit>(files, 2080)->text(), "60") << "switching the cut mode loads that mode's limit";
    EXPECT_EQ(Item<CZEdit>(files, 2080)->GetLimitText(), 2u);
    Page(0);
    Command(ID_PROPSHEET_OK);
    // The two checks work together: the play page's value shows that OK did apply something, while
    // the path typed on the other page was left unsaved.
    EXPECT_EQ(owner.Value("rec_path"), "(none)") << "the file page was not active";
    EXPECT_EQ(owner.Value("stream_protocol"), "0");
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(SheetFixture, FileAndAlarmPagesApplyTheirControls) {
    QWidget* files = Page(1);
    Item<CZEdit>(files, 2046)->setText("/srv/recordings");
    Item<CZEdit>(files, 2055)->setText("/srv/photos");
    Item<QComboBox>(files, 2175)->setCurrentIndex(1);  // MKV
    Item<QComboBox>(files, 2176)->setCurrentIndex(1);  // JPEG
    // Zero is not kept as a size; 128 is expected in its place.
    Item<CZEdit>(files, 2080)->setText("0");
    Command(ID_PROPSHEET_APPLY);
    EXPECT_EQ(owner.Value("rec_path"), "/srv/recordings");
    EXPECT_EQ(owner.Value("photo_path"), "/srv/photos");
    // The two format lists store their rows differently: row 1 is saved as 0 here but as 1 for the
    // photo format.
    EXPECT_EQ(owner.Value("rec_fileformat"), "0");
    EXPECT_EQ(owner.Value("photo_format"), "1");
    EXPECT_EQ(owner.Value("rec_filesize"), "128");

    QWidget* alarm = Page(2);
    EXPECT_EQ(Item<CZRadioButton>(alarm, 2118)->GetCheck(), 1) << "sound 1 without a key";
    Item<CZCheckBox>(alarm, 2216)->SetCheck(0);
    // Setting the check from code does not stand for a click, so the message is sent by hand to
    // make the page update the controls that depend on it.
    SendMessage(WindowHandle(alarm), 1036, 0, 0);  // what the check box sends after a click
    EXPECT_FALSE(GetDlgItem(alarm, 2197)->isEnabled());
    EXPECT_FALSE(GetDlgItem(alarm, 2119)->isEnabled());
    Command(ID_PROPSHEET_OK);
    EXPECT_EQ(owner.Value("alarm_soundEnable"), "0");
    // The chosen sound is saved even with the sound switched off, and with no earlier key it is
    // the file of sound 1.
    EXPECT_EQ(owner.Value("alarm_wavFile"), InstallFolder() + "tav/sound/1.wav");
    EXPECT_EQ(owner.alarmReactions, 1);
}

TEST_F(SheetFixture, PasswordPageRefusesThenChanges) {
    QWidget* page = Page(3);
    auto type = [&](const char* oldPassword, const char* newPassword, const char* repeated) {
        Item<CZEdit>(page, CModifyPwdPage::kOldPassword)->setText(oldPassword);
        Item<CZEdit>(page, CModifyPwdPage::kNewPassword)->setText(newPassword);
        Item<CZEdit>(page, CModifyPwdPage::kRepeatedPassword)->setText(repeated);
    };
    // Four characters are one short of the lower limit of 5, and the repeat matches, so only the
    // length can be refused.
    type("old_pw1", "abcd", "abcd");
    Command(ID_PROPSHEET_OK);
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_NE(owner.messages[0].find(L"5 to 16"), std::wstring::npos);
    EXPECT_TRUE(owner.sent.empty()) << "nothing is sent after a local refusal";

    owner.modifyResult = 1201;
    type("old_pw1", "new_pw1", "new_pw1");
    Command(ID_PROPSHEET_OK);
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_EQ(owner.messages.size(), 2u);
    // rfind with position 0 tests for a prefix, which leaves the text after the full-width colon
    // free.
    EXPECT_EQ(owner.messages[1].rfind(L"The password was not changed\xFF1A", 0), 0u) << owner.messages[1].size();
    EXPECT_TRUE(owner.handedOver.empty());
    EXPECT_EQ(Item<CZEdit>(page, CModifyPwdPage::kNewPassword)->text(), "new_pw1") << "the entries stay as typed";

    owner.modifyResult = 0;
    // Nothing is typed again, so this attempt succeeds only if the refused one left the fields
    // filled.
    Command(ID_PROPSHEET_OK);
    EXPECT_FALSE(sheet->isVisible());
    // Two entries, for the refused and the accepted attempt; the one stopped by the length check
    // added none.
    EXPECT_EQ(owner.sent, (std::vector<std::string>{"old_pw1->new_pw1", "old_pw1->new_pw1"}));
    EXPECT_EQ(owner.handedOver, (std::vector<std::wstring>{L"new_pw1"}));
    EXPECT_TRUE(Item<CZEdit>(page, CModifyPwdPage::kOldPassword)->text().isEmpty());
    ASSERT_EQ(owner.toasts.size(), 1u);
}

TEST_F(SheetFixture, VersionPageShowsTheRecordedVersions) {
    owner.config->SetValue("culogin", "version", "16909060");
    owner.config->SetValue("culogin", "cmsVersion", "33619971");
    // The fixture's first sheet was built before these values existed, so a new one is built over
    // the same owner, which keeps the configuration.
    sheet.reset();
    SetUp();
    QWidget* page = Page(4);
    EXPECT_EQ(Item<QLabel>(page, 1014)->text(), "V1.2.3.4");
    EXPECT_EQ(Item<QLabel>(page, 1016)->text(), "V2.1.0.3");
    EXPECT_FALSE(GetDlgItem(page, 1018)->isVisible());
}

}  // namespace settings_sheet_tests
