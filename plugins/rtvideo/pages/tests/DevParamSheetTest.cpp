// The device parameter sheet's page set by device kind and capability record,
// OK and Apply on the page shown, the device control page's confirmation and
// domain rule, and the screen sheet; against the simulated CMS.
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

#include "controls/CImgButton.h"
#include "controls/CListCtrlSheet.h"
#include "controls/SheetMessages.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/pages/CDevParamSheet.h"
#include "plugins/rtvideo/pages/COtherParamPage.h"
#include "plugins/rtvideo/pages/CScreenParamSheet.h"
#include "plugins/rtvideo/pages/tests/DevParamTestSupport.h"

namespace {

using P = DevParamPage;

// Commands go straight into WindowProc, and the outcome is read back from the widgets, the
// messages recorded by the context and the request counts of the simulator. A sheet settles its
// page list while it is constructed; the tests that press its buttons call OnInitDialog and show
// first, then activate the page they need. The sheets of one test share devContext, so its
// ability, loginLanguage and answer must be set before the step that reads them. Counts and
// messages add up through a test unless it clears them.
TEST(DevParamPageSet, TheDeviceKindAndCapabilityChooseThePages) {
    auto pages = [](bool decoder, int ftp, int upnp) {
        // The record starts zeroed, so bytes 64 and 65 alone tell one capability case from
        // another.
        DeviceAbilityRecord record{};
        record.bytes[64] = static_cast<uint8_t>(ftp);
        record.bytes[65] = static_cast<uint8_t>(upnp);
        std::vector<P> shown;
        // A negative ftp stands for a device without a record: the null pointer is passed and both
        // bytes are ignored. A missing record hides nothing, whereas a record of zeros hides two
        // pages, so pages(false, -1, 0) gives eleven pages and pages(false, 0, 0) gives nine.
        for (const DevParamPageEntry& entry : DevParamPages(decoder, ftp < 0 ? nullptr : &record))
            shown.push_back(entry.page);
        return shown;
    };
    const std::vector<P> all{P::Info, P::Platform, P::Serial, P::Time, P::Network, P::Ftp,
                             P::Smtp, P::Ddns,     P::Upnp,   P::Disk, P::Control};
    EXPECT_EQ(pages(true, -1, 0), (std::vector<P>{P::Info, P::Platform, P::Network}));
    EXPECT_EQ(pages(false, -1, 0), all) << "no capability record";
    EXPECT_EQ(pages(false, 1, 1), all);
    // The two bytes work independently: 0 in byte 64 drops Ftp while 1 in byte 65 keeps Upnp,
    // leaving ten pages in their usual order.
    EXPECT_EQ(pages(false, 0, 1), (std::vector<P>{P::Info, P::Platform, P::Serial, P::Time, P::Network, P::Smtp,
                                                  P::Ddns, P::Upnp, P::Disk, P::Control}));
    EXPECT_EQ(pages(false, 0, 0), (std::vector<P>{P::Info, P::Platform, P::Serial, P::Time, P::Network, P::Smtp,
                                                  P::Ddns, P::Disk, P::Control}));
    // The match on DEC is case-sensitive, and an id too short to reach that position is answered
    // with false.
    EXPECT_TRUE(IsDecoderPuId("PU00DEC000000001"));
    EXPECT_FALSE(IsDecoderPuId("PU00dec000000001"));
    EXPECT_FALSE(IsDecoderPuId("PU00"));
}

class DevParamSheetTest : public DevParamPageTest {
protected:
    std::vector<std::wstring> Titles(CDevParamSheet& on) {
        std::vector<std::wstring> titles;
        for (int i = 0; i < on.GetPageCount(); ++i) titles.push_back(on.GetPage(i)->GetTitle());
        return titles;
    }
    // The click is handled before WindowProc returns, so a test can check visibility and request
    // counts on the next line without running the event loop.
    void Command(CZPropertySheet& on, int id) { on.WindowProc(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Relies on AddedPages having the same order as the sheet's own page indexes. A page that was
    // not added gives the size of the list, one past the last valid index, so check the result
    // through SetActivePage.
    static int IndexOf(const CDevParamSheet& on, P page) {
        const std::vector<P>& added = on.AddedPages();
        return static_cast<int>(std::find(added.begin(), added.end(), page) - added.begin());
    }
};

TEST_F(DevParamSheetTest, ADecoderGetsThreePagesAndOtherDevicesTheBuiltPagesTheirCapabilityAllows) {
    CDevParamSheet decoder(L"Device PU00DEC000000001", L"Device parameters", {"PU00DEC000000001", kDomain, "1000"},
                           devContext, nullptr);
    EXPECT_EQ(Titles(decoder), (std::vector<std::wstring>{L"Device information", L"Platform access", L"Network"}));

    // devContext.ability is still empty here, so the context reports no record and the camera gets
    // the full set.
    CDevParamSheet camera(L"Device PU-1", L"Device parameters", Target(), devContext, nullptr);
    EXPECT_EQ(Titles(camera), (std::vector<std::wstring>{L"Device information", L"Platform access", L"Serial ports",
                                                         L"Device time", L"Network", L"FTP", L"E-mail", L"DDNS",
                                                         L"UPnP", L"Disks", L"Device control"}));
    // Byte 65 stays 0, which removes UPnP; byte 64 has to be set to 1 or FTP would go as well. The
    // record must be in devContext before the sheet is constructed.
    DeviceAbilityRecord noUpnp{};
    noUpnp.bytes[64] = 1;
    devContext.ability = noUpnp;
    CDevParamSheet limited(L"Device PU-1", L"Device parameters", Target(), devContext, nullptr);
    EXPECT_EQ(limited.AddedPages(), (std::vector<P>{P::Info, P::Platform, P::Serial, P::Time, P::Network, P::Ftp,
                                                    P::Smtp, P::Ddns, P::Disk, P::Control}));
    // Three sheets have been constructed by now and none initialised or shown, so a page that read
    // its settings on construction would raise this sum.
    EXPECT_EQ(Count("GetDeviceInfo") + Count("GetNetworkInfo"), 0u) << "pages load only when first shown";
}

TEST_F(DevParamSheetTest, OkAndApplyActOnThePageShownOnly) {
    CDevParamSheet sheetUnderTest(L"Device PU-1", L"Device parameters", Target(), devContext, nullptr);
    sheetUnderTest.OnInitDialog();
    sheetUnderTest.show();
    ASSERT_TRUE(sheetUnderTest.SetActivePage(IndexOf(sheetUnderTest, P::Network)));
    // This edit is left unapplied on purpose, to show that Apply on the DDNS page does not pick it
    // up. Control ids repeat between pages (2088 is a field here and another on the DDNS page), so
    // fields are looked up in the active page and not in the sheet.
    qobject_cast<QLineEdit*>(GetDlgItem(sheetUnderTest.GetActivePage(), 2088))->setText("6001");
    ASSERT_TRUE(sheetUnderTest.SetActivePage(IndexOf(sheetUnderTest, P::Ddns)));
    qobject_cast<QLineEdit*>(GetDlgItem(sheetUnderTest.GetActivePage(), 2081))->setText("gate.example.org");
    Command(sheetUnderTest, ID_PROPSHEET_APPLY);
    EXPECT_EQ(Count("SetDdnsConfig"), 1u);
    EXPECT_EQ(Count("SetNetworkInfo"), 0u) << "the network edits are not applied from another page";
    EXPECT_TRUE(sheetUnderTest.isVisible()) << "Apply keeps the sheet open";
    // QPixmap::save does not create missing folders, so the artifact folder has to exist first.
    QDir().mkpath(ZEVO_ARTIFACT_DIR);
    EXPECT_TRUE(sheetUnderTest.grab().save(QString(ZEVO_ARTIFACT_DIR) + "/sheet_device_params.png"));

    // A refused page keeps the sheet open on OK; an accepted one closes it.
    qobject_cast<QLineEdit*>(GetDlgItem(sheetUnderTest.GetActivePage(), 2088))->setText("0");
    Command(sheetUnderTest, ID_PROPSHEET_OK);
    EXPECT_TRUE(sheetUnderTest.isVisible());
    // 30000 is the value the page already held when Apply sent it, so putting it back leaves
    // nothing to send and the count stays at 1. Another valid number would cause a second
    // SetDdnsConfig.
    qobject_cast<QLineEdit*>(GetDlgItem(sheetUnderTest.GetActivePage(), 2088))->setText("30000");
    Command(sheetUnderTest, ID_PROPSHEET_OK);
    EXPECT_FALSE(sheetUnderTest.isVisible());
    EXPECT_EQ(Count("SetDdnsConfig"), 1u) << "unchanged since the last apply: nothing sent";
}

TEST_F(DevParamSheetTest, WithoutADeviceConfigurationOkShowsAnErrorInsteadOfClosing) {
    // The fixture owns the configuration; the pointer is kept aside so it can be put back once the
    // unbound sheet is gone. The inner block destroys that sheet while the pointer is still null.
    IDeviceConfig* config = context.m_device;
    context.m_device = nullptr;
    {
        CDevParamSheet unbound(L"Device PU-1", L"Device parameters", Target(), devContext, nullptr);
        unbound.OnInitDialog();
        unbound.show();
        ASSERT_TRUE(unbound.SetActivePage(IndexOf(unbound, P::Ddns)));
        Command(unbound, ID_PROPSHEET_OK);
        EXPECT_TRUE(unbound.isVisible());
        // The count covers opening the page as well as pressing OK, so loading without a
        // configuration must stay silent.
        ASSERT_EQ(context.messages.size(), 1u);
        EXPECT_EQ(context.messages[0].text, L"The device settings cannot be reached; nothing was sent.");
    }
    context.m_device = config;
}

TEST_F(DevParamSheetTest, DeviceControlAsksFirstAndReportsARefusalByItsCode) {
    COtherParamPage page(devContext, Target());
    page.CreatePage(&sheet);
    auto* list = qobject_cast<QComboBox*>(GetDlgItem(&page, COtherParamPage::kCommandListId));
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentText(), "Restart");
    EXPECT_TRUE(GetDlgItem(&page, COtherParamPage::kSendButtonId)->isEnabled());
    // This page has no settings to save, so ApplyPage succeeds and lets a sheet close. It must
    // show no message either: the confirmation below is expected at index 0.
    EXPECT_EQ(page.ApplyPage(), TRUE);

    devContext.answer = 2;  // Cancel
    page.SendCommand();
    EXPECT_EQ(devContext.asked, 1);
    EXPECT_EQ(context.messages.at(0).text, L"Send this command to the device?");
    EXPECT_EQ(context.messages.at(0).flags, COtherParamPage::kConfirmFlags);
    EXPECT_EQ(Count("ControlDevice"), 0u);

    devContext.answer = 1;
    context.messages.clear();
    // Goes through the button's command this time, where the cancelled attempt called SendCommand
    // directly, so the link from button to method is covered too.
    page.WindowProc(WM_COMMAND, MAKEWPARAM(COtherParamPage::kSendButtonId, BN_CLICKED), 0);
    ASSERT_EQ(Count("ControlDevice"), 1u);
    EXPECT_EQ(LastField("ControlDevice", "puId"), kPu);
    EXPECT_EQ(context.messages.size(), 1u) << "the confirmation only: success shows nothing";

    list->setCurrentIndex(2);
    // The answer is still 1, so the command is confirmed and sent, then refused. Message 0 is the
    // confirmation and message 1 the text chosen for code -8002.
    state->Fail("ControlDevice", -8002);
    context.messages.clear();
    page.SendCommand();
    ASSERT_EQ(context.messages.size(), 2u);
    EXPECT_EQ(context.messages[1].text, L"The server did not answer.");
    SaveShot(page, "page_device_control");

    // The domain is 2000 where Target() has 1000. That alone disables the send button; the command
    // list is still filled, with Restart selected.
    COtherParamPage foreign(devContext, PageTarget{kPu, "2000", "1000\\2000"});
    foreign.CreatePage(&sheet);
    EXPECT_FALSE(GetDlgItem(&foreign, COtherParamPage::kSendButtonId)->isEnabled());
    EXPECT_EQ(qobject_cast<QComboBox*>(GetDlgItem(&foreign, COtherParamPage::kCommandListId))->currentText(),
              "Restart");
}

TEST_F(DevParamSheetTest, TheScreenSheetListsEighteenResolutionsAndSendsAChangedIndex) {
    cmssim::SimElement resolution;
    resolution.Add("resolution", 15);
    // The setting is stored under the channel's id, not the device's, and before the sheet opens,
    // because the page reads it on loading.
    state->Store("ResolutionInfo", "PU00DEC000000001-DS-0-01", resolution);
    devContext.loginLanguage = 1;
    CScreenParamSheet screen(L"Channel PU00DEC000000001-DS-0-01", L"Screen parameters",
                             {"PU00DEC000000001-DS-0-01", kDomain, "1000"}, devContext, nullptr);
    screen.OnInitDialog();
    screen.show();
    ASSERT_EQ(screen.GetPageCount(), 1);
    EXPECT_EQ(screen.GetPage(0)->GetTitle(), L"Screen parameters");
    auto* list = qobject_cast<QComboBox*>(GetDlgItem(screen.GetPage(0), 2044));
    ASSERT_EQ(list->count(), 18);
    // Two entries share the same text, so a selection has to be followed by index; looking it up
    // by text could turn 13 into 12.
    EXPECT_EQ(list->itemText(12), list->itemText(13));
    EXPECT_EQ(list->itemText(0), QString::fromUtf8("800 × 600"));
    EXPECT_EQ(list->currentIndex(), 15);
    EXPECT_EQ(LastField("GetResolutionInfo", "guId"), "PU00DEC000000001-DS-0-01");
    // The language is changed between the two sheets, since each list takes its width when its
    // sheet is set up. The first sheet stays at 190 and the second gets 160, hence the difference
    // of 30.
    devContext.loginLanguage = 0;
    CScreenParamSheet narrow(L"Channel", L"Screen parameters", {"PU00DEC000000001-DS-0-01", kDomain, "1000"},
                             devContext, nullptr);
    narrow.OnInitDialog();
    EXPECT_EQ(screen.GetPageList()->width() - narrow.GetPageList()->width(), 30)
        << "a nonzero login language widens the list from 160 to 190 pixels";
    Command(screen, ID_PROPSHEET_OK);
    EXPECT_FALSE(screen.isVisible()) << "unchanged: closes without sending";
    EXPECT_EQ(Count("SetResolutionInfo"), 0u);
}

}  // namespace
