// The platform, network and PPPoE, DDNS, UPnP and screen pages against the
// simulated CMS: read, change one field, apply; the simulator then holds that
// field changed and every other as it was. An untouched OK sends nothing,
// also when the device reported a value the page cannot show; a record that
// could not be read is never applied; the checks refuse what they must. The
// network page's texts fit their controls in both languages.
#include <QComboBox>
#include <QLineEdit>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "controls/CZCheckBox.h"
#include "controls/CZRadioButton.h"
#include "controls/ControlMessages.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/pages/CDDNSParamPage.h"
#include "plugins/rtvideo/pages/CDevPlatformInfoPage.h"
#include "plugins/rtvideo/pages/CNetworkParamPage.h"
#include "plugins/rtvideo/pages/CScreenParamPage.h"
#include "plugins/rtvideo/pages/CUPNPParamPage.h"
#include "plugins/rtvideo/pages/tests/DevParamTestSupport.h"
#include "tests/support/ClippedTexts.h"

namespace {

// The screen page addresses a display channel of its own, so its record is stored under this id
// and not under the PU's.
constexpr const char* kScreen = "PU00000000000001-DS-0-01";

// Null when the control is missing or of another class; SetText and the tests use the result
// unchecked.
QLineEdit* Edit(QWidget* page, int id) { return qobject_cast<QLineEdit*>(GetDlgItem(page, id)); }
QComboBox* Combo(QWidget* page, int id) { return qobject_cast<QComboBox*>(GetDlgItem(page, id)); }

void SetText(int id, const char* text, QWidget* page) { Edit(page, id)->setText(QString::fromUtf8(text)); }
// setCurrentIndex alone does not emit activated(), which Qt keeps for a pick by the user, so the
// signal is raised by hand after the selection has changed.
void ChooseItem(int id, int index, QWidget* page) {
    Combo(page, id)->setCurrentIndex(index);
    Combo(page, id)->activated(index);  // as the operator's pick
}
// Toggles the box first and then notifies, so a handler that reads the box sees its new state. The
// notification goes straight to the page's WindowProc, so the page need not be on screen.
void ClickBox(int id, QWidget* page) {
    auto* box = dynamic_cast<CZCheckBox*>(GetDlgItem(page, id));
    box->SetCheck(box->GetCheck() ? 0 : 1);
    NMHDR info{WindowHandle(box), static_cast<UINT>(id), WM_CHECKBOX_CLICKED};
    // IMessageHandler is a separate base of the page, not of QWidget, so this cast has to be a
    // dynamic one.
    dynamic_cast<IMessageHandler*>(page)->WindowProc(WM_CHECKBOX_CLICKED, 0, reinterpret_cast<LPARAM>(&info));
}
// Here the command comes first and the check mark second, the reverse of ClickBox, so the page has
// to learn from the id in the command which radio was picked.
void ClickRadio(int id, QWidget* page) {
    dynamic_cast<IMessageHandler*>(page)->WindowProc(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    dynamic_cast<CZRadioButton*>(GetDlgItem(page, id))->SetCheck(1);
}

enum class Kind { Platform, Network, Ddns, Upnp, Screen };

// Joins each page to its setting. The name gets "Set" in front when Sets() counts requests, so it
// must match the simulator's spelling exactly.
struct PageKind {
    Kind kind;
    const char* setting;  // the simulator's setting name
    const char* shot;
};
const PageKind kPages[] = {
    {Kind::Platform, "PlatformInfo", "page_platform"}, {Kind::Network, "NetworkInfo", "page_network"},
    {Kind::Ddns, "DdnsConfig", "page_ddns"},           {Kind::Upnp, "UPNPParameter", "page_upnp"},
    {Kind::Screen, "ResolutionInfo", "page_screen"},
};

// Adds to the shared device fixture one way to build all five pages, so that tests can run as
// tables over Kind.
class DevParamPagesTest : public DevParamPageTest {
protected:
    void SetUp() override {
        DevParamPageTest::SetUp();
        // The screen record goes under kScreen. It starts at resolution 12, so that the change to
        // 13 in a later test is a real one.
        cmssim::SimElement resolution;
        resolution.Add("resolution", 12);
        state->Store("ResolutionInfo", kScreen, resolution);
    }
    // The platform and network pages take devContext, which also holds the capability record and
    // the CMS version type; the other three take the plain context.
    std::unique_ptr<CParamPage> Make(Kind kind) {
        switch (kind) {
        case Kind::Platform:
            return std::make_unique<CDevPlatformInfoPage>(devContext, Target());
        case Kind::Network:
            return std::make_unique<CNetworkParamPage>(devContext, Target());
        case Kind::Ddns:
            return std::make_unique<CDDNSParamPage>(context, Target());
        case Kind::Upnp:
            return std::make_unique<CUPNPParamPage>(context, Target());
        case Kind::Screen:
            return std::make_unique<CScreenParamPage>(context, PageTarget{kScreen, kDomain, "1000"});
        }
        // Reached by no named Kind; it gives the function a result for a value outside the
        // enumeration.
        return nullptr;
    }
    // Creating the page reads its record, so stored values and simulated failures must be in place
    // before this call.
    std::unique_ptr<CParamPage> Open(Kind kind) {
        auto page = Make(kind);
        page->CreatePage(&sheet);
        return page;
    }
    std::string TargetOf(Kind kind) const { return kind == Kind::Screen ? kScreen : kPu; }
    // Sums the set requests of all five pages, not just the one under test, so a page that wrongly
    // sends another's setting is noticed. PPPoE is added by hand because the network page covers
    // it as a second setting and it has no row in kPages.
    size_t Sets() const {
        size_t sets = 0;
        for (const PageKind& page : kPages) sets += Count(std::string("Set") + page.setting);
        return sets + Count("SetPPPOEInfo");
    }
};

TEST_F(DevParamPagesTest, AnUntouchedOkSendsNothingAndEachPageIsPictured) {
    for (const PageKind& kind : kPages) {
        SCOPED_TRACE(kind.setting);
        auto page = Open(kind.kind);
        EXPECT_EQ(page->ApplyPage(), TRUE);
        // The requests are not cleared between pages, so the sum has to stay at 0 through the
        // whole loop.
        EXPECT_EQ(Sets(), 0u);
        EXPECT_TRUE(context.messages.empty())
            << (context.messages.empty() ? "" : QString::fromStdWString(context.messages[0].text).toStdString());
        SaveShot(*page, kind.shot);
    }
}

// Compares the complete stored setting, not just the edited field. The PPPoE case also shows that
// the network page's two settings are sent apart: changing the account must cause a single set,
// that of PPPOEInfo.
TEST_F(DevParamPagesTest, OneChangedFieldReachesTheDeviceAndEveryOtherStaysAsItWas) {
    const struct Case {
        const char* what;
        Kind kind;
        std::function<void(QWidget*)> edit;
        const char* setting;  // the setting that must change
        // Nested values are named by their path, so "network[0].ip" is the address of the first
        // network entry.
        const char* field;    // its flattened row
        const char* value;
    } cases[] = {
        {"protocol", Kind::Platform, [](QWidget* p) { ChooseItem(2030, 1, p); }, "PlatformInfo", "protocol", "1"},
        {"data port", Kind::Network, [](QWidget* p) { SetText(2088, "6001", p); }, "NetworkInfo", "dataPort", "6001"},
        {"wired address", Kind::Network, [](QWidget* p) { SetText(2080, "192.168.1.99", p); }, "NetworkInfo",
         "network[0].ip", "192.168.1.99"},
        {"empty backup DNS", Kind::Network, [](QWidget* p) { SetText(2084, "", p); }, "NetworkInfo", "backupDns", ""},
        {"PPPoE account only", Kind::Network, [](QWidget* p) { SetText(2090, "new-account", p); }, "PPPOEInfo",
         "pppoeAccount", "new-account"},
        {"DDNS domain", Kind::Ddns, [](QWidget* p) { SetText(2081, "gate.dyndns.org", p); }, "DdnsConfig", "account",
         "gate.dyndns.org"},
        {"DDNS service", Kind::Ddns, [](QWidget* p) { ChooseItem(2175, 1, p); }, "DdnsConfig", "type", "1"},
        {"UPnP web port", Kind::Upnp, [](QWidget* p) { SetText(2082, "65535", p); }, "UPNPParameter", "upnpWebPort",
         "65535"},
        {"the other 1680 x 900", Kind::Screen, [](QWidget* p) { ChooseItem(2044, 13, p); }, "ResolutionInfo",
         "resolution", "13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the previous case's change; otherwise the expected record would start from an
        // edited device.
        ResetDevice();
        const std::string target = TargetOf(c.kind);
        // Taken before the page opens: the stored setting with one field replaced. What the
        // simulator holds after the apply must equal it in all fields.
        const FlatSetting expected = StoredWith(c.setting, target, c.field, c.value);
        auto page = Open(c.kind);
        c.edit(page.get());
        ExpectSentOnce(*page, c.setting, target, expected, [this] { return Sets(); });
    }
}

// Pairs refusals with near neighbours that must pass: an empty or invalid value is refused while
// its feature is in use and let through once it is switched off or made automatic.
TEST_F(DevParamPagesTest, ChecksRefuseWhatTheyMustAndNoMore) {
    const struct Case {
        const char* what;
        Kind kind;
        std::function<void(QWidget*)> edit;
        const wchar_t* message;  // null: accepted
    } cases[] = {
        {"DDNS port 0 while on", Kind::Ddns, [](QWidget* p) { SetText(2088, "0", p); },
         L"The port must lie from 1 to 65535."},
        {"DDNS port empty while off", Kind::Ddns,
         [](QWidget* p) {
             // Here the switch goes off before the port is emptied; the UPnP case below does it
             // the other way round. The check must go by the state at apply time, not by the order
             // of the edits.
             ClickBox(IDC_PAGE_ENABLE, p);
             SetText(2088, "", p);
         },
         nullptr},
        {"UPnP address empty while on", Kind::Upnp, [](QWidget* p) { SetText(2080, "", p); },
         L"The IP address is not valid."},
        {"UPnP address empty while off", Kind::Upnp,
         [](QWidget* p) {
             // Emptied while the switch is still on, which must not be refused yet: checking waits
             // for the apply.
             SetText(2080, "", p);
             ClickBox(IDC_PAGE_ENABLE, p);
         },
         nullptr},
        {"UPnP data port 0", Kind::Upnp, [](QWidget* p) { SetText(2081, "0", p); },
         L"The port must lie from 1 to 65535."},
        {"manual address with a leading zero", Kind::Network, [](QWidget* p) { SetText(2081, "255.255.255.000", p); },
         L"The IP address is not valid."},
        {"automatic address: garbage unchecked", Kind::Network,
         [](QWidget* p) {
             // Automatic has to be chosen first, because the point is that the address is then
             // neither checked nor sent.
             ClickRadio(CNetworkParamPage::kAutoAddressId, p);
             SetText(2080, "not an address", p);
         },
         nullptr},
        {"bad main DNS", Kind::Network, [](QWidget* p) { SetText(2083, "1.2.3", p); }, L"The IP address is not valid."},
        {"web port 0", Kind::Network, [](QWidget* p) { SetText(2089, "0", p); }, L"The port must lie from 1 to 65535."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDevice();
        auto page = Open(c.kind);
        c.edit(page.get());
        if (c.message) {
            // Sets() is handed over as a function so that the shared helper can count the requests
            // after it has applied the page.
            ExpectRefused(*page, c.message, [this] { return Sets(); });
        } else {
            EXPECT_EQ(page->ApplyPage(), TRUE);
            EXPECT_TRUE(context.messages.empty());
            // An automatic address keeps the device's own: the garbage never reaches it.
            EXPECT_EQ(Flat(state->Stored("NetworkInfo", kPu)).at("network[0].ip"), "192.168.1.11");
        }
    }
}

// Each reported value is legal for the device but has no matching item or conflicts with the
// page's own rules. Opening the page must not turn it into something else that an untouched OK
// would then send.
TEST_F(DevParamPagesTest, ValuesThePageCannotShowGoBackAsReported) {
    const struct Case {
        const char* what;
        Kind kind;
        const char* setting;
        // Fields laid over the stored record; those not named keep their values.
        std::vector<std::pair<const char*, const char*>> reported;
    } cases[] = {
        {"DDNS service beyond the list", Kind::Ddns, "DdnsConfig", {{"type", "7"}}},
        {"DDNS off with the second service", Kind::Ddns, "DdnsConfig", {{"open", "0"}, {"type", "1"}}},
        {"UPnP off with its port and mode",
         Kind::Upnp,
         "UPNPParameter",
         {{"upnpEnable", "0"}, {"upnpEthNo", "1"}, {"upnpModel", "1"}, {"upnpIp", ""}}},
        {"resolution index above 17", Kind::Screen, "ResolutionInfo", {{"resolution", "20"}}},
        {"PPPoE on a network type the device lacks", Kind::Network, "PPPOEInfo", {{"pppoeInterface", "5"}}},
        {"a manual address with automatic DNS", Kind::Network, "NetworkInfo", {{"autoDnsEnable", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = TargetOf(c.kind);
        // Works on a copy of what is stored, which must exist. There is no reset between cases, so
        // the second DDNS case starts from type 7 and sets it to 1 itself.
        cmssim::SimElement fields = *state->Stored(c.setting, target);
        for (const auto& [name, value] : c.reported) fields.SetChild(name, value);
        state->Store(c.setting, target, fields);
        // Counting starts afresh here, so the set requests seen below belong to this case.
        sim.ClearRequests();
        auto page = Open(c.kind);
        EXPECT_EQ(page->ApplyPage(), TRUE);
        EXPECT_EQ(Sets(), 0u);
        EXPECT_TRUE(context.messages.empty());
    }
}

TEST_F(DevParamPagesTest, ARecordThatCouldNotBeReadIsNeverApplied) {
    const struct Case {
        Kind kind;
        const char* get;
        const wchar_t* getMessage;  // null: the page has none
        // 0 stands for a page without an edit to change; the screen page gets a combo pick
        // instead.
        int editId;
    } cases[] = {
        {Kind::Platform, "GetPlatformInfo", nullptr, 2087},
        {Kind::Network, "GetNetworkInfo", L"The network settings could not be read.", 2088},
        {Kind::Ddns, "GetDdnsConfig", L"The DDNS settings could not be read.", 2081},
        {Kind::Upnp, "GetUPNPParameter", L"The UPnP settings could not be read.", 2082},
        {Kind::Screen, "GetResolutionInfo", L"The screen resolution could not be read.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.get);
        context.messages.clear();
        // Stays in force through the apply below and is lifted at the end of the round.
        state->Fail(c.get, 9);
        auto page = Open(c.kind);
        // The platform page has no message of its own for a failed read, so nothing is asserted
        // about messages for it here.
        if (c.getMessage) {
            ASSERT_EQ(context.messages.size(), 1u);
            EXPECT_EQ(context.messages[0].text, c.getMessage);
        }
        // Makes a change on purpose: without one, the page might send nothing simply because
        // nothing differs, and the missing record would not be what stops it.
        if (c.editId) SetText(c.editId, "4242", page.get());
        if (c.kind == Kind::Screen) ChooseItem(2044, 3, page.get());
        // Drops the message from the failed read, so that the one counted below comes from the
        // apply.
        context.messages.clear();
        EXPECT_EQ(page->ApplyPage(), FALSE) << "the dialog stays open";
        ASSERT_EQ(context.messages.size(), 1u);
        EXPECT_EQ(context.messages[0].text, L"The settings were not read from the device, so nothing was sent.");
        EXPECT_EQ(Sets(), 0u);
        state->Heal(c.get);
    }
}

// A refused set must not count as saved. If the page took the new values as the device's, the
// second OK would find no change and send nothing.
TEST_F(DevParamPagesTest, ARefusedSetShowsItsMessageAndTheNextOkSendsAgain) {
    auto page = Open(Kind::Ddns);
    SetText(2082, "new-owner", page.get());
    state->Fail("SetDdnsConfig", 4);
    EXPECT_EQ(page->ApplyPage(), FALSE);
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].text, L"The DDNS settings could not be saved.");
    state->Heal("SetDdnsConfig");
    EXPECT_EQ(page->ApplyPage(), TRUE);
    // The refused request is counted too, so two means one failed attempt and one that went
    // through.
    EXPECT_EQ(Count("SetDdnsConfig"), 2u);
    EXPECT_EQ(Flat(state->Stored("DdnsConfig", kPu)).at("userName"), "new-owner");
}

TEST_F(DevParamPagesTest, PasswordsAreMaskedAndTheDdnsSwitchDisablesItsControls) {
    auto ddns = Open(Kind::Ddns);
    EXPECT_EQ(Edit(ddns.get(), 2083)->echoMode(), QLineEdit::Password);
    // The mask affects the display alone; the edit still holds the real text, which the page needs
    // to compare and to send back.
    EXPECT_EQ(Edit(ddns.get(), 2083)->text(), "ddns-secret");
    ClickBox(IDC_PAGE_ENABLE, ddns.get());
    // These are the service list, the port and the text fields; they follow the switch, while the
    // switch itself has to stay usable.
    for (int id : {2175, 2088, 2081, 2082, 2083, 2084}) EXPECT_FALSE(GetDlgItem(ddns.get(), id)->isEnabled()) << id;
    auto network = Open(Kind::Network);
    EXPECT_EQ(Edit(network.get(), 2091)->echoMode(), QLineEdit::Password);
    // The accessible name tells a screen reader which password this is, since the masked text
    // cannot.
    EXPECT_EQ(Edit(network.get(), 2091)->accessibleName(), "PPPoE password");
}

TEST_F(DevParamPagesTest, DebugCopiesOfTheRequestsCarryNoPassword) {
    std::vector<std::string> copies;
    {
        // Lives in a block of its own, so copies are kept just for the requests made here.
        DebugCopyFolder folder;
        auto ddns = Open(Kind::Ddns);
        // The new secrets contain the old ones as their endings, so the two search words used
        // below find both the password that was read and the one that was sent.
        SetText(2083, "new-ddns-secret", ddns.get());
        EXPECT_EQ(ddns->ApplyPage(), TRUE);
        auto network = Open(Kind::Network);
        SetText(2091, "new-dial-secret", network.get());
        EXPECT_EQ(network->ApplyPage(), TRUE);
        // Collected before the block ends and the folder object goes.
        copies = folder.Copies();
    }
    // Shows that the password really went out. Without this, the copies could be free of it merely
    // because nothing was sent.
    EXPECT_EQ(Flat(state->Stored("PPPOEInfo", kPu)).at("pppoePasswd"), "new-dial-secret") << "the device gets it";
    ExpectCopiesHoldNoSecret(copies, {"ddns-secret", "dial-secret"});
}

// The address edits are shared by the network types, so choosing a type must reload them. Manual
// addressing also has to rule out automatic DNS, and going back to automatic must offer it again.
TEST_F(DevParamPagesTest, TheNetworkPageShowsOneTypeAtATimeAndAManualAddressForcesManualDns) {
    auto owned = Open(Kind::Network);
    // Open returns the base class, and ShownType belongs to the network page.
    auto* page = dynamic_cast<CNetworkParamPage*>(owned.get());
    EXPECT_EQ(page->ShownType(), 0);
    EXPECT_EQ(Combo(page, CNetworkParamPage::kTypeListId)->count(), 3) << "no capability record: all three";
    EXPECT_EQ(Edit(page, 2080)->text(), "192.168.1.11");
    ChooseItem(CNetworkParamPage::kTypeListId, 1, page);
    EXPECT_EQ(page->ShownType(), 1);
    // The same edit now shows the second network entry.
    EXPECT_EQ(Edit(page, 2080)->text(), "192.168.2.11");
    EXPECT_FALSE(Edit(page, 2080)->isEnabled()) << "type 1 takes its address automatically";
    ClickRadio(CNetworkParamPage::kManualAddressId, page);
    // Picking a manual address disables the automatic DNS radio and moves the check to the manual
    // one, so no radio that is disabled stays selected.
    EXPECT_FALSE(GetDlgItem(page, CNetworkParamPage::kAutoDnsId)->isEnabled());
    EXPECT_TRUE(dynamic_cast<CZRadioButton*>(GetDlgItem(page, CNetworkParamPage::kManualDnsId))->GetCheck());
    EXPECT_TRUE(Edit(page, 2080)->isEnabled());
    ClickRadio(CNetworkParamPage::kAutoAddressId, page);
    EXPECT_TRUE(GetDlgItem(page, CNetworkParamPage::kAutoDnsId)->isEnabled());

    // A decoder's list has one type; capability byte 4 adds the others bit by bit.
    const struct {
        const char* puId;
        // Bits 0x40 and 0x80 each add one type to the one that is listed anyway: 0 gives 1, either
        // bit alone gives 2, and 0xC0 has both and gives 3. Without a record, the PU id decides:
        // the decoder gets 1, while kPu got all 3 above.
        int byte4;  // -1: no record
        int types;
    } lists[] = {{"PU00DEC000000001", -1, 1}, {kPu, 0x40, 2}, {kPu, 0x80, 2}, {kPu, 0xC0, 3}, {kPu, 0, 1}};
    for (const auto& l : lists) {
        SCOPED_TRACE(std::string(l.puId) + " " + std::to_string(l.byte4));
        // Drops the previous row's record, so that -1 really means no record.
        devContext.ability.reset();
        if (l.byte4 >= 0) {
            DeviceAbilityRecord record{};
            record.bytes[4] = static_cast<uint8_t>(l.byte4);
            devContext.ability = record;
        }
        // A new page for each row, because the list is filled while the page is created.
        CNetworkParamPage other(devContext, PageTarget{l.puId, kDomain, "1000"});
        other.CreatePage(&sheet);
        EXPECT_EQ(Combo(&other, CNetworkParamPage::kTypeListId)->count(), l.types);
    }
}

TEST_F(DevParamPagesTest, WithCmsVersionTypeOneThePlatformPageKeepsTheProtocolRowOnly) {
    // Must be set before Open, which lays out the page's rows.
    devContext.cmsVersionType = 1;
    auto page = Open(Kind::Platform);
    // A hidden control keeps its geometry, so the top of the removed row can still be read and
    // used as the place the protocol row must move up to.
    const int cmsRowTop = GetDlgItem(page.get(), 2137)->y();
    for (int id : {2137, 2138, 2139, 2140, 2083, 2087, 2091, 2095})
        EXPECT_TRUE(GetDlgItem(page.get(), id)->isHidden()) << id;
    EXPECT_EQ(GetDlgItem(page.get(), 2141)->y(), cmsRowTop);
    EXPECT_EQ(Edit(page.get(), 2084)->text(), kDomain);
    EXPECT_EQ(Edit(page.get(), 2088)->text(), kPu);
}

TEST_F(DevParamPagesTest, NetworkPageTextsFitInBothLanguages) {
    for (const char* file : {"culanguage_en.xml", "culanguage_cn.xml"}) {
        SCOPED_TRACE(file);
        const std::string texts = std::string(ZEVO_BIN_DIR) + "/tav/language/" + file;
        // Loaded before the page opens, so that the page is built with this language's texts; -1
        // is the loader's failure.
        ASSERT_NE(context.m_language->Load(texts.c_str(), TRUE), -1);
        auto page = Open(Kind::Network);
        // Compared with an empty list instead of tested for emptiness, so that a failure prints
        // which texts are cut off.
        EXPECT_EQ(ClippedTexts(page.get()), std::vector<std::string>{});
        // Each row's second radio starts after the first and stays on the page.
        for (auto [first, second] : {std::pair{CNetworkParamPage::kAutoAddressId, CNetworkParamPage::kManualAddressId},
                                     std::pair{CNetworkParamPage::kAutoDnsId, CNetworkParamPage::kManualDnsId}}) {
            const QRect one = GetDlgItem(page.get(), first)->geometry();
            const QRect two = GetDlgItem(page.get(), second)->geometry();
            // QRect's right() is left + width - 1, the last column inside, so a second radio that
            // starts beyond it shares no column with the first.
            EXPECT_GT(two.left(), one.right()) << first;
            EXPECT_LE(two.right(), page->width()) << second;
        }
    }
}

}  // namespace
