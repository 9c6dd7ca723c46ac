// The PTZ serial and IR-cut pages against the simulated CMS: each reads its
// channel's record when first shown, an untouched OK sends nothing (values no
// list carries included), a change sends the record once, a refused set keeps
// the page open with its message, and IR-cut's apply-to-all copies only over
// what the device reported. One picture per page goes to the test artifacts.
#include <QComboBox>
#include <QDir>
#include <QTimeEdit>

#include "controls/CZCheckBox.h"
#include "controls/CZRadioButton.h"
#include "pages/tests/PageTestSupport.h"
#include "platform/ui/DialogItems.h"
#include "plugins/rtvideo/pages/CIrcutParamPage.h"
#include "plugins/rtvideo/pages/CPTZParamPage.h"
#include "tests/support/cms/SimElement.h"

namespace {

constexpr const char* kSerialGu = "1000000000000001-AV-0-02";

PageTarget PageOf() { return {"1000000000000001", "1000", "1000"}; }
PageTarget ChannelOf() { return {kSerialGu, "1000", "1000"}; }

void SaveArtifact(QWidget& sheet, QWidget& page, const char* name) {
    sheet.resize(page.size());
    page.show();
    QDir().mkpath(ZEVO_ARTIFACT_DIR);
    EXPECT_TRUE(sheet.grab().save(QString(ZEVO_ARTIFACT_DIR) + "/" + name));
}

class VideoPagesTest : public SimPageTest {
protected:
    QComboBox* Combo(QWidget& page, int id) { return qobject_cast<QComboBox*>(GetDlgItem(&page, id)); }
    void StorePtz(int baud, int address) {
        cmssim::SimElement fields;
        fields.Add("baudRate", baud);
        fields.Add("dataBit", 8);
        fields.Add("stopBit", 1);
        fields.Add("verify", 2);
        fields.Add("ptzProt", 1);
        fields.Add("ptzAddr", address);
        state->Store("PTZParameter", kSerialGu, fields);
    }
    QWidget sheet;
};

TEST_F(VideoPagesTest, PtzPageKeepsWhatTheDeviceReported) {
    const struct {
        int baud, address;
        const char* baudText;
        const char* addressText;
    } cases[] = {{115200, 7, "115.2K", "7"}, {14400, 300, "14400", "300"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baudText);
        StorePtz(c.baud, c.address);
        CPTZParamPage page(context, PageOf(), ChannelOf());
        page.CreatePage(&sheet);
        EXPECT_EQ(LastField("GetPTZParameter", "guId"), kSerialGu);
        EXPECT_EQ(Combo(page, 2029)->currentText(), c.baudText);
        EXPECT_EQ(Combo(page, 2037)->currentText(), c.addressText);
        EXPECT_EQ(Combo(page, 2032)->currentData().toInt(), 2);
        EXPECT_EQ(Combo(page, 2037)->accessibleName(), "PTZ address");
        const size_t sets = Count("SetPTZParameter");
        EXPECT_EQ(page.ApplyPage(), TRUE);
        EXPECT_EQ(Count("SetPTZParameter"), sets) << "an untouched OK sends nothing";
    }

    CPTZParamPage page(context, PageOf(), ChannelOf());
    page.CreatePage(&sheet);
    Combo(page, 2029)->setCurrentIndex(9);  // 9600
    state->Fail("SetPTZParameter", 3);
    EXPECT_EQ(page.ApplyPage(), FALSE);
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].text, L"The PTZ settings could not be saved.");
    state->Heal("SetPTZParameter");
    EXPECT_EQ(page.ApplyPage(), TRUE);
    EXPECT_EQ(LastField("SetPTZParameter", "baudRate"), "9600");
    EXPECT_EQ(LastField("SetPTZParameter", "ptzAddr"), "300") << "the kept address travels unchanged";
    const size_t sets = Count("SetPTZParameter");
    EXPECT_EQ(page.ApplyPage(), TRUE);
    EXPECT_EQ(Count("SetPTZParameter"), sets);
    SaveArtifact(sheet, page, "page_ptz_serial.png");
}

class IrcutPageTest : public VideoPagesTest {
protected:
    // Four channels; channel 2 timed with its first window 08:30-18:00.
    void StoreIrcut() {
        cmssim::SimElement fields;
        cmssim::SimElement& control = fields.Add("ircutControl");
        control.SetAttribute("count", "4");
        for (int channel = 0; channel < 4; ++channel) {
            cmssim::SimElement& entry = control.Add("ircut");
            entry.SetAttribute("channel", std::to_string(channel));
            entry.Add("switchMode", channel == 2 ? 2 : 1);
            entry.Add("autoC2B", channel == 2 ? 7 : 1);  // 7: no item carries it
            entry.Add("autoSwitch").Add("sensitive", 1);
            entry.Add("rtcSwitch").Add("rtc", channel == 2 ? 0 : 1);
            cmssim::SimElement& day = entry.Add("timerSwitch").Add("day");
            day.SetAttribute("id", "7");
            cmssim::SimElement& segment = day.Add("segment");
            segment.Add("open", channel == 2 ? 1 : 0);
            segment.Add("begin", 30600);
            segment.Add("end", 64800);
        }
        state->Store("IrcutControlInfo", kSerialGu, fields);
    }
    int Check(QWidget& page, int id) { return static_cast<CZCheckBox*>(GetDlgItem(&page, id))->GetCheck(); }
};

TEST_F(IrcutPageTest, ShowsTheChannelsEntryAndSendsOnlyChanges) {
    StoreIrcut();
    CIrcutParamPage page(context, PageOf(), ChannelOf());
    EXPECT_EQ(page.ChannelIndex(), 2);
    page.CreatePage(&sheet);
    ASSERT_TRUE(context.messages.empty());
    EXPECT_TRUE(static_cast<CZRadioButton*>(GetDlgItem(&page, 2120))->GetCheck());
    EXPECT_EQ(Check(page, 2219), 1);
    EXPECT_EQ(static_cast<QTimeEdit*>(GetDlgItem(&page, 2167))->time(), QTime(8, 30, 0));
    EXPECT_TRUE(GetDlgItem(&page, 2167)->isEnabled());
    EXPECT_FALSE(GetDlgItem(&page, 2169)->isEnabled()) << "a closed window's pickers are off";
    EXPECT_FALSE(GetDlgItem(&page, 2207)->isEnabled());
    EXPECT_EQ(qobject_cast<QComboBox*>(GetDlgItem(&page, 2208))->currentText(), "7");
    EXPECT_EQ(page.ApplyPage(), TRUE);
    EXPECT_EQ(Count("SetIrcutControlInfo"), 0u) << "an untouched OK sends nothing";

    static_cast<CZRadioButton*>(GetDlgItem(&page, 2120))->SetCheck(0);
    static_cast<CZRadioButton*>(GetDlgItem(&page, 2118))->SetCheck(1);
    page.EnableByMode(0);
    EXPECT_FALSE(GetDlgItem(&page, 2167)->isEnabled());
    static_cast<CZCheckBox*>(GetDlgItem(&page, 2073))->SetCheck(1);
    EXPECT_EQ(page.ApplyPage(), TRUE);
    ASSERT_EQ(Count("SetIrcutControlInfo"), 1u);
    // Every reported channel now carries channel 2's timed entry.
    auto stored = state->Stored("IrcutControlInfo", kSerialGu);
    ASSERT_TRUE(stored);
    const cmssim::SimElement* control = stored->Child("ircutControl");
    ASSERT_NE(control, nullptr);
    int entries = 0;
    for (const cmssim::SimElement& entry : control->Children()) {
        EXPECT_EQ(entry.ChildText("switchMode"), "0") << "channel " << entries;
        ++entries;
    }
    EXPECT_EQ(entries, 4);
    SaveArtifact(sheet, page, "page_ircut.png");
}

TEST_F(IrcutPageTest, AFailedReadNeverZeroesOtherChannels) {
    StoreIrcut();
    state->Fail("GetIrcutControlInfo", 4);
    CIrcutParamPage page(context, PageOf(), ChannelOf());
    page.CreatePage(&sheet);
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_TRUE(static_cast<CZRadioButton*>(GetDlgItem(&page, 2118))->GetCheck()) << "automatic mode shown";
    static_cast<CZCheckBox*>(GetDlgItem(&page, 2073))->SetCheck(1);
    EXPECT_EQ(page.ApplyPage(), FALSE);
    EXPECT_EQ(Count("SetIrcutControlInfo"), 0u) << "nothing is sent over an unread record";
    EXPECT_EQ(context.messages.size(), 2u);

    state->Heal("GetIrcutControlInfo");
    EXPECT_EQ(page.ApplyPage(), FALSE) << "read again and shown: nothing the operator has not seen is sent";
    EXPECT_EQ(Count("SetIrcutControlInfo"), 0u);
    EXPECT_TRUE(static_cast<CZRadioButton*>(GetDlgItem(&page, 2120))->GetCheck()) << "the device's timed mode";
    EXPECT_EQ(page.ApplyPage(), TRUE) << "the next OK copies what it shows over what the device holds";
    ASSERT_EQ(Count("SetIrcutControlInfo"), 1u);
    EXPECT_EQ(LastField("SetIrcutControlInfo", "guId"), kSerialGu);
}

}  // namespace
