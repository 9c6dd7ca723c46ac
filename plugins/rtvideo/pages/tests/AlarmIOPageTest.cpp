// The I/O alarm page in its sheet against the simulated CMS: it shows the
// input's switch, contact type, interval and schedule; OK without changes
// sends nothing and closes; a schedule change of one row sends the record
// with the other rows exactly as loaded; a failed load never sends the empty
// controls over the device's own record.
#include <QDir>
#include <QTest>

#include <cstring>

#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "pages/tests/PageTestSupport.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/pages/CAlarmIOParamSheet.h"
#include "plugins/rtvideo/pages/tests/ChannelRecord.h"
#include "tests/support/cms/SimElement.h"

namespace {

constexpr const char* kInput = "ZV00000000000042-AI-0-02";

ZPlayChannelInfo Input() { return ChannelRecord(kInput); }

class AlarmIOPageTest : public SimPageTest {
protected:
    // Stores the input's record with days 1 and 4 alike: two enabled segments with a gap from
    // 12:20 to 18:00, which the row edit later fills. The contact type is the caller's, so a test
    // can store one the page's list lacks.
    void StoreInput(int ioType) {
        cmssim::SimElement fields;
        fields.Add("ioEnable", 1);
        fields.Add("detectInterval", 12);
        fields.Add("ioType", ioType);
        cmssim::SimElement& days = fields.Add("weekDays");
        for (int day : {1, 4}) {
            cmssim::SimElement& weekDay = days.Add("weekDay");
            weekDay.SetAttribute("Id", std::to_string(day));
            cmssim::SimElement& segs = weekDay.Add("timeSegs");
            // Off-quarter times: the row must go back exactly as loaded when untouched.
            segs.Add("timeSeg", "07:05:30-12:20:00").SetAttribute("enable", "1");
            segs.Add("timeSeg", "18:00:00-23:59:59").SetAttribute("enable", "1");
        }
        state->Store("IoAlarmParameter", kInput, fields);
    }
    // What the simulator should answer or refuse must be set before this call, because the sheet
    // asks for the record while it opens.
    std::unique_ptr<CAlarmIOParamSheet> MakeSheet() {
        auto sheet = std::make_unique<CAlarmIOParamSheet>(L"GU " + std::wstring(L"input"), L"Alarm input parameters",
                                                          Input(), context, nullptr);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return sheet;
    }
    // Sends the button's command straight to the sheet. SendMessage returns once it is handled, so
    // the requests can be counted on the next line.
    static void Command(CAlarmIOParamSheet& sheet, int id) { SendMessage(WindowHandle(&sheet), WM_COMMAND, id, 0); }
};

TEST_F(AlarmIOPageTest, UntouchedOkSendsNothingAndClosesAndARowEditKeepsTheOthers) {
    StoreInput(1);
    auto sheet = MakeSheet();
    CAlarmIOParamPage& page = sheet->Page();
    ASSERT_EQ(Count("GetIoAlarmParameter"), 1u);
    EXPECT_EQ(LastField("GetIoAlarmParameter", "guId"), kInput);
    EXPECT_EQ(static_cast<CZCheckBox*>(GetDlgItem(&page, 2070))->GetCheck(), 1);
    EXPECT_EQ(static_cast<CZEdit*>(GetDlgItem(&page, 2080))->text(), "12");
    EXPECT_EQ(static_cast<CZComboBox*>(GetDlgItem(&page, 2160))->currentText(), "Normally open");
    QDir().mkpath(ZEVO_ARTIFACT_DIR);
    EXPECT_TRUE(sheet->grab().save(QString(ZEVO_ARTIFACT_DIR) + "/sheet_alarm_io.png"));

    // Apply stands in for OK here: it runs the same send path but leaves the sheet open for the
    // edit that follows.
    Command(*sheet, CAlarmIOParamSheet::kApplyId);
    EXPECT_EQ(Count("SetIoAlarmParameter"), 0u) << "untouched: nothing sent";

    CTimeSegWnd* row = page.Editor()->Row(4);
    // A cell is a quarter of an hour, so cell 60 starts at 60 x 15 = 900 minutes, or 15:00. Half a
    // cell more puts the click in its middle, clear of the borders.
    const int w = row->CellWidth();
    QTest::mouseDClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(60 * w + w / 2, 30));  // 15:00: the gap
    // setText bypasses what typing would filter, so the stray letter reaches the page, and the
    // request must still carry the plain number 12.
    static_cast<CZEdit*>(GetDlgItem(&page, 2080))->setText("12a");
    Command(*sheet, CAlarmIOParamSheet::kOkId);
    ASSERT_EQ(Count("SetIoAlarmParameter"), 1u);
    auto sent = sim.RequestsOfType("SetIoAlarmParameter").back().message.Fields();
    EXPECT_EQ(sent.ChildText("detectInterval"), "12");
    EXPECT_EQ(sent.ChildText("ioType"), "1");
    std::vector<std::string> texts;
    // Flattens the schedule to one "day start-end" text for each segment, so that a single
    // comparison covers order, days and times.
    for (const auto& day : sent.Child("weekDays")->Children())
        for (const auto& seg : day.Child("timeSegs")->Children())
            texts.push_back(day.Attribute("Id").value_or("") + " " + seg.Text());
    // Day 1 was not touched and keeps its seconds. On day 4 the filled gap joins both segments,
    // and the edited row goes out on quarter hours, so its start moves from 07:05:30 to 07:00:00.
    EXPECT_EQ(texts, (std::vector<std::string>{"1 07:05:30-12:20:00", "1 18:00:00-23:59:59", "4 07:00:00-23:59:59"}));
    EXPECT_FALSE(sheet->isVisible()) << "OK closes once sent";
}

TEST_F(AlarmIOPageTest, TypeOutsideTheListShowsNoSelectionAndAFailedLoadSendsNothing) {
    // The page's list has no item for type 7.
    StoreInput(7);
    {
        auto sheet = MakeSheet();
        EXPECT_EQ(static_cast<CZComboBox*>(GetDlgItem(&sheet->Page(), 2160))->currentText(), "")
            << "a type no item carries shows no selection";
        // Closed without OK, so nothing is sent before the second half of the test counts the set
        // requests.
        sheet->close();
    }
    // Puts a valid record back before the read is made to fail, so that the values are there to be
    // shown once the failure is healed.
    StoreInput(1);
    state->Fail("GetIoAlarmParameter", 3);
    auto sheet = MakeSheet();
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].text, L"The alarm input settings could not be read.");
    // OK with no record loaded must not send the empty controls; the sheet stays open so that the
    // operator can try again.
    Command(*sheet, CAlarmIOParamSheet::kOkId);
    EXPECT_EQ(Count("SetIoAlarmParameter"), 0u) << "no record built on zeros over the device's";
    EXPECT_TRUE(sheet->isVisible());
    state->Heal("GetIoAlarmParameter");
    Command(*sheet, CAlarmIOParamSheet::kOkId);  // asks again and shows the device's values
    EXPECT_EQ(static_cast<CZEdit*>(GetDlgItem(&sheet->Page(), 2080))->text(), "12");
    // The OK before this one only loaded the record. This one finds the controls equal to it, so
    // it sends nothing and closes.
    Command(*sheet, CAlarmIOParamSheet::kOkId);
    EXPECT_EQ(Count("SetIoAlarmParameter"), 0u);
    EXPECT_FALSE(sheet->isVisible());
}

}  // namespace
