// The FTP and e-mail pages against the simulated CMS: read, change one
// field, apply; the simulator then holds that field changed and every other
// as it was. The address check accepts ordinary addresses and refuses the
// rest with the fault's text; passwords stay masked.
#include <QLineEdit>

#include <functional>
#include <memory>

#include "controls/CZCheckBox.h"
#include "platform/ui/DialogItems.h"
#include "plugins/rtvideo/pages/CFTPParamPage.h"
#include "plugins/rtvideo/pages/CSMTPParamPage.h"
#include "plugins/rtvideo/pages/MailAddressCheck.h"
#include "plugins/rtvideo/pages/tests/DevParamTestSupport.h"

namespace {

// The id must name a line edit on the page: for any other control the cast gives null, and the
// callers use the result at once.
QLineEdit* MailEdit(QWidget* page, int id) { return qobject_cast<QLineEdit*>(GetDlgItem(page, id)); }
// setText enters the whole text in one go and does not ask a validator, so a case can put in a
// port such as 99999; a maximum length set on the edit still cuts the text.
void Type(int id, const char* text, QWidget* page) { MailEdit(page, id)->setText(QString::fromUtf8(text)); }

TEST(MailAddressCheckTest, OrdinaryAddressesPassAndTheRestNameTheirFault) {
    const struct Case {
        const char* address;
        const wchar_t* fault;
    } cases[] = {
        {"first.last@example.com", nullptr},
        {"a@my-domain.com", nullptr},
        {"guard_1@mail.example.co.uk", nullptr},
        {"ops+alarm@example.org", nullptr},
        {"", nullptr},  // empty is allowed on this page
        {"first last@example.com", L"Zillgal"},
        {"a@b@example.com", L"Zillgal"},
        {"a@exa_mple.com", L"Zillgal"},
        {"m\xc3\xbcller@example.com", L"Zillgal"},
        {"nobody.example.com", L"Zillgal_fmt"},
        {"@example.com", L"Zillgal_fmt"},
        {"a@example", L"Zillgal_fmt"},
        {"a@.example.com", L"Zillgal_fmt"},
        {"a@example.com.", L"Zillgal_fmt"},
        {"a..b@example.com", L"Zillgal_fmt"},
        {".a@example.com", L"Zillgal_fmt"},
        {"_a@example.com", L"Zillgal_fmt"},
        {"a@-example.com", L"Zillgal_fmt"},
        {"a@", L"Zillgal_fmt"},
    };
    for (const Case& c : cases) {
        const wchar_t* fault = MailAddressFault(c.address, true);
        // A std::wstring cannot be made from null, so "no fault" becomes the empty string on both
        // sides before they are compared.
        EXPECT_EQ(fault ? std::wstring(fault) : L"", c.fault ? std::wstring(c.fault) : L"") << c.address;
    }
    // The same empty address that passes above is a fault once the second argument is false.
    EXPECT_EQ(std::wstring(MailAddressFault("", false)), L"ZNull");
}

enum class MailPage { Ftp, Smtp };

class MailPagesTest : public DevParamPageTest {
protected:
    // The records a case needs must be in the simulator before this call, since opening a page
    // reads the device. The caller owns the page and must keep it until the checks are done.
    std::unique_ptr<CParamPage> Open(MailPage kind) {
        std::unique_ptr<CParamPage> page;
        if (kind == MailPage::Ftp)
            page = std::make_unique<CFTPParamPage>(context, Target());
        else
            page = std::make_unique<CSMTPParamPage>(context, Target());
        page->CreatePage(&sheet);
        return page;
    }
    // Both kinds of set are added up, so a page that sent the other page's request would be
    // counted too.
    size_t Sets() const { return Count("SetFTPParameter") + Count("SetSMTPParameter"); }
};

TEST_F(MailPagesTest, AnUntouchedOkSendsNothingThePasswordsAreMaskedAndEachPageIsPictured) {
    // Control ids are per page: 2084 is the password on the e-mail page but the folder on the FTP
    // page, so each row carries its own.
    const struct {
        MailPage kind;
        int passwordId;
        const char* shot;
    } pages[] = {{MailPage::Ftp, 2083, "page_ftp"}, {MailPage::Smtp, 2084, "page_smtp"}};
    for (const auto& p : pages) {
        auto page = Open(p.kind);
        EXPECT_EQ(page->ApplyPage(), TRUE);
        EXPECT_EQ(Sets(), 0u);
        EXPECT_TRUE(context.messages.empty());
        EXPECT_EQ(MailEdit(page.get(), p.passwordId)->echoMode(), QLineEdit::Password);
        SaveShot(*page, p.shot);
    }
}

TEST_F(MailPagesTest, OneChangedFieldReachesTheDeviceAndEveryOtherStaysAsItWas) {
    // Seven letters more than the 63 the user field is expected to keep. The table's lambda holds
    // this string by reference, so it has to be declared before the table and outlive it.
    const std::string longName(70, 'u');
    const struct Case {
        const char* what;
        MailPage kind;
        std::function<void(QWidget*)> edit;
        const char* setting;
        const char* field;
        std::string value;
    } cases[] = {
        {"FTP host name", MailPage::Ftp, [](QWidget* p) { Type(2080, "files.example.net", p); }, "FTPParameter",
         "ftpIp", "files.example.net"},
        {"FTP port", MailPage::Ftp, [](QWidget* p) { Type(2081, "2121", p); }, "FTPParameter", "ftpPort", "2121"},
        {"FTP user cut to 63", MailPage::Ftp, [&](QWidget* p) { Type(2082, longName.c_str(), p); }, "FTPParameter",
         "ftpUsr", std::string(63, 'u')},
        {"FTP empty folder", MailPage::Ftp, [](QWidget* p) { Type(2084, "", p); }, "FTPParameter", "ftpPath", ""},
        {"FTP password", MailPage::Ftp, [](QWidget* p) { Type(2083, "new-secret", p); }, "FTPParameter", "ftpPwd",
         "new-secret"},
        {"mail sender with dots", MailPage::Smtp, [](QWidget* p) { Type(2082, "first.last@example.com", p); },
         "SMTPParameter", "mailAddr", "first.last@example.com"},
        {"mail copy with a hyphen", MailPage::Smtp, [](QWidget* p) { Type(2086, "a@my-domain.com", p); },
         "SMTPParameter", "mailRctp2", "a@my-domain.com"},
        {"SSL alone", MailPage::Smtp, [](QWidget* p) { dynamic_cast<CZCheckBox*>(GetDlgItem(p, 2070))->SetCheck(1); },
         "SMTPParameter", "SSLEnable", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDevice();
        // Taken before the page is applied: afterwards the simulator holds the record that was
        // sent, and the comparison would prove nothing.
        const FlatSetting expected = StoredWith(c.setting, kPu, c.field, c.value);
        auto page = Open(c.kind);
        c.edit(page.get());
        // The count goes in as a function, so it is read when called; a plain number would be
        // fixed here, before the page is applied.
        ExpectSentOnce(*page, c.setting, kPu, expected, [this] { return Sets(); });
    }
}

TEST_F(MailPagesTest, ChecksRefuseInTheirOrderAndNothingIsSent) {
    // Rows with two faults pin the order of the checks: the message must be the one for the port
    // before any address, and for the sender before the recipient.
    const struct Case {
        const char* what;
        MailPage kind;
        std::function<void(QWidget*)> edit;
        const wchar_t* message;
    } cases[] = {
        {"FTP port 0", MailPage::Ftp, [](QWidget* p) { Type(2081, "0", p); }, L"The port must lie from 1 to 65535."},
        {"FTP port 99999", MailPage::Ftp, [](QWidget* p) { Type(2081, "99999", p); },
         L"The port must lie from 1 to 65535."},
        {"mail port 0 before a bad address", MailPage::Smtp,
         [](QWidget* p) {
             // Both fields are wrong here; only the port's message may appear.
             Type(2081, "0", p);
             Type(2082, "bad address", p);
         },
         L"The port must lie from 1 to 65535."},
        {"bad sender before a bad recipient", MailPage::Smtp,
         [](QWidget* p) {
             Type(2082, "nobody", p);
             Type(2085, "a b", p);
         },
         L"Sender address: is not an address of the form name@domain.suffix."},
        {"recipient with a blank", MailPage::Smtp, [](QWidget* p) { Type(2085, "a b@example.com", p); },
         L"Recipient address: holds a character an address may not hold."},
        {"second copy without a dot", MailPage::Smtp, [](QWidget* p) { Type(2087, "a@localhost", p); },
         L"Second copy address: is not an address of the form name@domain.suffix."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDevice();
        auto page = Open(c.kind);
        c.edit(page.get());
        ExpectRefused(*page, c.message, [this] { return Sets(); });
    }
}

TEST_F(MailPagesTest, DebugCopiesOfTheRequestsCarryNoPassword) {
    std::vector<std::string> copies;
    {
        // The folder lives only in this inner block, so the copies are taken out into the vector
        // while it still exists.
        DebugCopyFolder folder;
        auto ftp = Open(MailPage::Ftp);
        Type(2083, "new-ftp-secret", ftp.get());
        EXPECT_EQ(ftp->ApplyPage(), TRUE);
        auto mail = Open(MailPage::Smtp);
        Type(2084, "new-mail-secret", mail.get());
        EXPECT_EQ(mail->ApplyPage(), TRUE);
        copies = folder.Copies();
    }
    // Shows that the password did go out; without it, copies free of the secret could simply mean
    // that nothing was sent.
    EXPECT_EQ(Flat(state->Stored("SMTPParameter", kPu)).at("mailPwd"), "new-mail-secret") << "the device gets it";
    // "ftp-secret" is also the tail of "new-ftp-secret", and likewise for mail, so one search text
    // matches the typed password as well.
    ExpectCopiesHoldNoSecret(copies, {"ftp-secret", "mail-secret"});
}

}  // namespace
