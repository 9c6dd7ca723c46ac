// A page on the page base against the simulated CMS: the controls are filled
// from the device, edited as an operator would, and applied; the request the
// simulator receives is checked field by field. The combo-box helpers and the
// enable check box are checked on plain widgets.
#include <QComboBox>
#include <QLineEdit>

#include <functional>
#include <utility>

#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/ControlMessages.h"
#include "controls/SkinImage.h"
#include "device/config/ConfigTables.h"
#include "device/config/IZDevCfg.h"
#include "pages/CParamPage.h"
#include "pages/tests/PageTestSupport.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "tests/support/PluginTestSupport.h"
#include "tests/support/cms/SimElement.h"

namespace {

// The bindings and the accessors below find the controls by these ids, so they must differ from
// each other and from IDC_PAGE_ENABLE.
constexpr int kIpEdit = 2011;
constexpr int kPortEdit = 2012;
constexpr int kProtocolCombo = 2013;
constexpr int kMdsIpEdit = 2014;
constexpr int kMdsPortEdit = 2015;

// A small page of the platform record: addresses, ports, a protocol chosen by
// item data and the enable box with one dependent control. Every field has a
// control: the apply sends the record read from the controls alone.
class PlatformTestPage : public CParamPage {
public:
    // The device is taken from the context while the page is constructed, so the context must be
    // filled before. Each binding ties a field of the record to a control id, to the way that
    // control is read and written and, for addresses and ports, to the check made on apply.
    PlatformTestPage(IParamPageContext& context, PageTarget target)
        : CParamPage(2006, context, target),
          m_model(context.DeviceConfig(), target,
                  {&IDeviceConfig::GetDevCfg, &IZDevCfg::GetPlatformInfo, &IZDevCfg::SetPlatformInfo}),
          m_bindings{{WireField(kPlatformFields, "cmsIp"), kIpEdit, ControlKind::Edit, FieldCheck::IpText},
                     {WireField(kPlatformFields, "cmsPort"), kPortEdit, ControlKind::Edit, FieldCheck::Port},
                     {WireField(kPlatformFields, "mdsIp"), kMdsIpEdit, ControlKind::Edit, FieldCheck::IpText},
                     {WireField(kPlatformFields, "mdsPort"), kMdsPortEdit, ControlKind::Edit, FieldCheck::Port},
                     {WireField(kPlatformFields, "protocol"), kProtocolCombo, ControlKind::ComboByData},
                     {WireField(kPlatformFields, "isConCms"), IDC_PAGE_ENABLE, ControlKind::CheckBox}} {
        // Only the CMS port follows the enable box; the address stays editable whatever the box
        // says.
        SetDependents({kPortEdit});
    }

    // The order matters. The controls must exist and carry their ids before LoadRecord fills them,
    // and the combo box needs its items first, since the protocol is selected by item data: a
    // record with protocol 1 selects "UDP". The widgets have the page as parent, which deletes
    // them.
    BOOL OnInitDialog() override {
        CParamPage::OnInitDialog();
        for (int id : {kIpEdit, kPortEdit, kMdsIpEdit, kMdsPortEdit}) SetDlgCtrlID(new CZEdit(this), id);
        auto* combo = new CZComboBox(this);
        SetDlgCtrlID(combo, kProtocolCombo);
        combo->addItem("TCP", 0);
        combo->addItem("UDP", 1);
        SetDlgCtrlID(new CZCheckBox(this), IDC_PAGE_ENABLE);
        ShareComboArrows();
        // The last argument names the language text shown if the load fails, here the one saying
        // that the network settings could not be read.
        loadResult = LoadRecord(m_model, m_bindings, L"Network_get");
        return TRUE;
    }
    // TRUE both when the record was accepted and when there was nothing to send. FALSE when a
    // check failed or the device refused, after the message was shown.
    BOOL ApplyPage() override { return ApplyRecord(m_model, m_bindings, L"set_platform"); }

    // These casts give null for a missing id or a control of another class. The tests use the
    // result unchecked, so they may call the accessors only after the page was opened.
    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(GetDlgItem(this, id)); }
    QComboBox* Combo() { return qobject_cast<QComboBox*>(GetDlgItem(this, kProtocolCombo)); }
    CZCheckBox* Enable() { return dynamic_cast<CZCheckBox*>(GetDlgItem(this, IDC_PAGE_ENABLE)); }

    // Starts as a value other than Loaded, so a page that never ran its dialog set-up cannot pass
    // for a loaded one.
    PageLoad loadResult = PageLoad::NoInterface;

private:
    ParamPageModel<IZDevCfg, PlatformInfo> m_model;
    FieldBindings m_bindings;
};

class ParamPageTest : public SimPageTest {
protected:
    // The page is constructed but not yet opened. Nothing is requested from the device until Open,
    // which leaves a test time to make the get request fail.
    void SetUp() override {
        SimPageTest::SetUp();
        cmssim::SimElement fields;
        fields.Add("cmsIp", "192.168.1.10");
        fields.Add("cmsPort", 7000);
        fields.Add("mdsIp", "192.168.1.11");
        fields.Add("mdsPort", 7100);
        fields.Add("protocol", 1);
        fields.Add("isConCms", 1);
        state->Store("PlatformInfo", kPu, fields);
        page = std::make_unique<PlatformTestPage>(context, PageTarget{kPu, "1000", "1000"});
    }
    // Creating the page runs its dialog set-up and with it the load, so loadResult is valid when
    // this returns.
    void Open() { page->CreatePage(&sheet); }

    // Declared before the page so that it is destroyed after it. A sheet that went first would
    // delete a page parented to it, which the unique_ptr then deletes a second time.
    QWidget sheet;
    std::unique_ptr<PlatformTestPage> page;
};

TEST_F(ParamPageTest, ReadEditApplySendsTheEditedRecordOnce) {
    Open();
    ASSERT_EQ(page->loadResult, PageLoad::Loaded);
    EXPECT_EQ(page->Edit(kIpEdit)->text(), "192.168.1.10");
    EXPECT_EQ(page->Edit(kPortEdit)->text(), "7000");
    EXPECT_EQ(page->Combo()->currentText(), "UDP");
    for (const char* arrow : {"realtime\\cu_ptz_pre.jpg", "realtime\\cu_sel_ptz_pre.jpg"}) {
        QImage picture;
        EXPECT_EQ(LoadSkinImage(arrow, picture), 1) << arrow << ": the combo boxes' arrow is not shipped";
    }
    EXPECT_EQ(page->Enable()->GetCheck(), 1);

    EXPECT_EQ(page->ApplyPage(), TRUE) << "untouched";
    EXPECT_EQ(Count("SetPlatformInfo"), 0u);

    // Three controls are edited before a single apply, and one request must carry them all. Item 0
    // of the combo box has the data 0, so protocol goes from 1 to 0.
    page->Edit(kIpEdit)->setText("10.20.30.40");
    page->Edit(kPortEdit)->setText("8554");
    page->Combo()->setCurrentIndex(0);
    EXPECT_EQ(page->ApplyPage(), TRUE);
    ASSERT_EQ(Count("SetPlatformInfo"), 1u);
    // The session, domain and unit go along with the record. The mds fields and isConCms were not
    // touched and must still be in the request.
    const std::pair<const char*, const char*> expected[] = {
        {"sessionId", "session-42"}, {"domainId", "1000"}, {"puId", kPu},
        {"cmsIp", "10.20.30.40"},    {"cmsPort", "8554"},  {"mdsIp", "192.168.1.11"},
        {"mdsPort", "7100"},         {"protocol", "0"},    {"isConCms", "1"},
    };
    for (const auto& [field, value] : expected) EXPECT_EQ(LastField("SetPlatformInfo", field), value) << field;
    // The accepted record has become the stored one, so the same controls no longer differ from it
    // and the count stays at 1.
    EXPECT_EQ(page->ApplyPage(), TRUE) << "nothing left to send";
    EXPECT_EQ(Count("SetPlatformInfo"), 1u);
    EXPECT_TRUE(context.messages.empty());
}

TEST_F(ParamPageTest, ChecksAndRefusalsShowTheirMessageAndKeepThePageOpen) {
    Open();
    const struct {
        const char* ip;
        const char* port;
        int refuseWith;
        const wchar_t* message;
        // Requests received so far over all cases, not for one alone. The three failed checks send
        // nothing, the refused record counts as the first request and its repetition as the
        // second. The ports 0 and 65536 lie just outside the valid range on either side.
        size_t sets;
    } cases[] = {
        {"192.168.001.1", "8000", 0, L"The IP address is not valid.", 0},
        {"1.2.3.4", "0", 0, L"The port must lie from 1 to 65535.", 0},
        {"1.2.3.4", "65536", 0, L"The port must lie from 1 to 65535.", 0},
        {"1.2.3.4", "8000", 4, L"The platform settings could not be saved.", 1},
        {"1.2.3.4", "8000", 0, nullptr, 2},  // the refused record again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip + std::string(" ") + c.port);
        // Emptied for each case, so that exactly one message can be asked for below.
        context.messages.clear();
        if (c.refuseWith)
            state->Fail("SetPlatformInfo", c.refuseWith);
        else
            state->Heal("SetPlatformInfo");
        // The page stays the same through the loop and keeps what the last case typed. Both edits
        // are therefore set each time, so that a bad value from one case cannot fail the next.
        page->Edit(kIpEdit)->setText(c.ip);
        page->Edit(kPortEdit)->setText(c.port);
        EXPECT_EQ(page->ApplyPage(), c.message ? FALSE : TRUE);
        EXPECT_EQ(Count("SetPlatformInfo"), c.sets);
        if (!c.message) continue;
        ASSERT_EQ(context.messages.size(), 1u);
        EXPECT_EQ(context.messages[0].text, c.message);
        EXPECT_EQ(context.messages[0].caption, L"Prompt");
        EXPECT_EQ(context.messages[0].flags, static_cast<UINT>(MB_ICONHAND));
    }
}

TEST_F(ParamPageTest, AFailedLoadShowsTheGetMessageAndFillsNothing) {
    // Must come before Open, as the load runs while the page is created.
    state->Fail("GetPlatformInfo", 2);
    Open();
    EXPECT_EQ(page->loadResult, PageLoad::Failed);
    // The edit stays empty, not showing a half-filled or default address, and the failure is told
    // once.
    EXPECT_EQ(page->Edit(kIpEdit)->text(), "");
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].text, L"The network settings could not be read.");
}

// A sheet sets its first page up while it first shows, before the window
// system has put it on the screen: the page's failed load is told once the
// sheet is there, not over an empty screen before it.
TEST_F(ParamPageTest, AFailedLoadWhileTheSheetSetsUpIsToldOnceTheSheetShows) {
    // Sets the page up in the sheet's show event, as a sheet does.
    struct SetUpOnShow : QObject {
        std::function<void()> setUp;
        bool eventFilter(QObject*, QEvent* event) override {
            // The member is emptied before the function runs, so a further show event finds
            // nothing to call and the page is set up only once. Returning false lets the event go
            // on to the sheet.
            if (event->type() == QEvent::Show && setUp) std::exchange(setUp, nullptr)();
            return false;
        }
    };
    state->Fail("GetPlatformInfo", 2);
    SetUpOnShow filter;
    filter.setUp = [this] { Open(); };
    sheet.installEventFilter(&filter);
    sheet.resize(400, 300);
    // The show event is delivered inside this call, so the page is created and its load has failed
    // by the time it returns.
    sheet.show();
    EXPECT_EQ(page->loadResult, PageLoad::Failed);
    EXPECT_TRUE(context.messages.empty()) << "told while the sheet was not on the screen yet";
    // The message comes only when events are dispatched again after the show. Once it is there the
    // sheet must count as mapped, which proves the order.
    ASSERT_TRUE(DispatchUntil([&] { return !context.messages.empty(); }, 10));
    EXPECT_TRUE(sheet.testAttribute(Qt::WA_Mapped));
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].text, L"The network settings could not be read.");
    sheet.removeEventFilter(&filter);
}

TEST_F(ParamPageTest, TheEnableBoxSwitchesTheDependentControls) {
    Open();
    EXPECT_TRUE(page->Edit(kPortEdit)->isEnabled());
    // The test delivers the click notification itself, with the header naming the box and its id
    // in lParam. The page reads the box's state from the control, so the check must be set before
    // the message goes out.
    page->Enable()->SetCheck(0);
    NMHDR info{WindowHandle(page->Enable()), IDC_PAGE_ENABLE, WM_CHECKBOX_CLICKED};
    EXPECT_EQ(page->WindowProc(WM_CHECKBOX_CLICKED, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_FALSE(page->Edit(kPortEdit)->isEnabled());
    EXPECT_TRUE(page->Edit(kIpEdit)->isEnabled());  // only the named controls follow the box
    page->Enable()->SetCheck(1);
    EXPECT_EQ(page->WindowProc(WM_CHECKBOX_CLICKED, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_TRUE(page->Edit(kPortEdit)->isEnabled());
    // With lParam 0 there is no header to say which box was clicked. The page answers 1 in place
    // of the 0 it gives for a handled click.
    EXPECT_EQ(page->WindowProc(WM_CHECKBOX_CLICKED, 0, 0), 1);
}

TEST(ComboSelValue, ValuesByDataOrByTextAndTheDisabledBox) {
    CZComboBox combo;
    combo.addItem("10", 100);
    combo.addItem("20", 200);
    SetComboSelValue(&combo, 200, true);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(GetComboSelValue(&combo, true), 200);
    // By text, the item's label is read as a number: the same item gives 20 here and 200 by its
    // data.
    EXPECT_EQ(GetComboSelValue(&combo, false), 20);
    // The second item is selected at this point, so the fall back to index 0 is a real change.
    SetComboSelValue(&combo, 999, true);
    EXPECT_EQ(combo.currentIndex(), 0) << "no item carries it: the first is selected";
    SetComboSelValue(&combo, 20, false);
    EXPECT_EQ(combo.currentIndex(), 1);
    combo.setEnabled(false);
    // 10 is the label of the first item and would move an enabled box to index 0. Reading the
    // disabled box gives 0, although its current item carries 200.
    SetComboSelValue(&combo, 10, false);
    EXPECT_EQ(combo.currentIndex(), 1) << "a disabled box is left alone";
    EXPECT_EQ(GetComboSelValue(&combo, true), 0);
}

}  // namespace
