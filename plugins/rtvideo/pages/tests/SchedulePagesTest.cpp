// The video-loss and recording-plan pages against the simulated CMS: what the
// device keeps is shown (switches, interval, recording time, the week's
// schedule with its midnight rule), an untouched OK sends nothing, an edit
// made with the mouse in the week editor goes out as the device's schedule
// text, and failures are told and send nothing. Pictures go to the artifacts.
#include <QDialog>
#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <cstring>

#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "pages/tests/PageTestSupport.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/pages/CVideoLosePage.h"
#include "plugins/rtvideo/pages/CVideoRecParamPage.h"
#include "plugins/rtvideo/pages/tests/ChannelRecord.h"
#include "tests/support/cms/SimElement.h"

namespace {

// Drives two settings pages against a simulated device store: a test puts a record into state,
// opens the page on it, works the controls or the mouse, calls ApplyPage and then checks the
// requests that sim recorded. AddSchedule writes a week plan into a record and ScheduleOf reads
// one back out of a sent request, so plans compare as plain day and segment text. ArmedCells and
// Range do the same for the editor, where a day is 96 quarter-hour cells. A Store or Fail meant
// for the first load has to come before CreatePage.
constexpr const char* kGu = "GU-7";

ZPlayChannelInfo Channel() { return ChannelRecord(kGu, "1000\\1001"); }

// (day, "hh:mm:ss-hh:mm:ss") as the device keeps them.
using WireDay = std::pair<int, std::vector<std::string>>;

// Each segment is marked enabled, and a day that is not listed gets no element at all, not an
// empty one.
void AddSchedule(cmssim::SimElement& fields, const std::vector<WireDay>& days) {
    cmssim::SimElement& weekDays = fields.Add("weekDays");
    for (const auto& [day, segments] : days) {
        cmssim::SimElement& weekDay = weekDays.Add("weekDay");
        weekDay.SetAttribute("Id", std::to_string(day));
        cmssim::SimElement& timeSegs = weekDay.Add("timeSegs");
        for (const std::string& text : segments) timeSegs.Add("timeSeg", text).SetAttribute("enable", "1");
    }
}

// Each child of weekDays counts as a day. A missing weekDays gives an empty list, while a day
// without timeSegs stays in the list with no segments, so the two cases can be told apart. A
// missing Id becomes day -1, which matches no expected plan.
std::vector<WireDay> ScheduleOf(const cmssim::SimElement& fields) {
    std::vector<WireDay> days;
    const cmssim::SimElement* weekDays = fields.Child("weekDays");
    if (!weekDays) return days;
    for (const cmssim::SimElement& weekDay : weekDays->Children()) {
        WireDay day{std::stoi(weekDay.Attribute("Id").value_or("-1")), {}};
        if (const cmssim::SimElement* segs = weekDay.Child("timeSegs"))
            for (const cmssim::SimElement& seg : segs->Children()) day.second.push_back(seg.Text());
        days.push_back(day);
    }
    return days;
}

// Cell i starts i * 15 minutes after midnight: 32 is 08:00 and 95 is 23:45.
std::vector<int> ArmedCells(CTimeSegWnd* row) {
    std::vector<int> cells;
    for (int i = 0; i < kDayCells; ++i)
        if (row->Cells()[static_cast<size_t>(i)]) cells.push_back(i);
    return cells;
}

// Both ends are included: Range(32, 35) gives four cells, the hour from 08:00 to 09:00.
std::vector<int> Range(int first, int last) {
    std::vector<int> cells;
    for (int i = first; i <= last; ++i) cells.push_back(i);
    return cells;
}

class SchedulePagesTest : public SimPageTest {
protected:
    // Day 0 ends on the last second of the day and day 2 has a segment off the quarter-hour grid,
    // so one record covers both rounding cases.
    void StoreVideoLost(int interval) {
        cmssim::SimElement fields;
        fields.Add("lostEnable", 1);
        fields.Add("detectInterval", interval);
        AddSchedule(fields, {{0, {"00:00:00-23:59:59"}}, {2, {"08:00:00-09:00:00", "12:10:00-13:20:00"}}});
        state->Store("VideoLostAlarmParameter", kGu, fields);
    }
    void StoreRecord() {
        cmssim::SimElement fields;
        fields.Add("autoCover", 1);
        fields.Add("preRecord", 30);
        fields.Add("allDayEnable", 1);
        AddSchedule(fields, {{1, {"20:00:00-23:59:59"}}});
        state->Store("RecordParameter", kGu, fields);
    }
    // Gives the fields of the newest request of the type, or an empty element when none was sent,
    // so a test that needs exactly one request checks Count as well.
    cmssim::SimElement LastSet(const std::string& type) const {
        auto requests = sim.RequestsOfType(type);
        return requests.empty() ? cmssim::SimElement() : requests.back().message.Fields();
    }
    // The ASSERT needs a void function and, when it fails, leaves only this helper; the calling
    // test goes on.
    void Show(QWidget& page, const char* picture) {
        page.show();
        sheet.resize(page.size());
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        QDir().mkpath(ZEVO_ARTIFACT_DIR);
        EXPECT_TRUE(sheet.grab().save(QString(ZEVO_ARTIFACT_DIR) + "/" + picture));
    }
    // A double-click in the middle of a cell of a row, as the mouse does it.
    static void DoubleClick(CTimeSegWnd* row, int cell) {
        // The x position is the middle of the cell, so rounding at a cell border cannot pick the
        // neighbour; the y position is just below the hour strip, inside the cells.
        const int w = row->CellWidth();
        QTest::mouseDClick(row, Qt::LeftButton, Qt::NoModifier,
                           QPoint(cell * w + w / 2, CTimeSegWnd::kHourStripHeight + 4));
    }

    // Pages are locals of the test body, so they are destroyed before this fixture member. That
    // order matters because a Qt parent deletes the children it still has, and a page on the stack
    // must not be deleted that way.
    QWidget sheet;
};

TEST_F(SchedulePagesTest, VideoLossShowsTheDeviceAndSendsOnlyEdits) {
    StoreVideoLost(10);
    CVideoLosePage page(context, Channel(), &sheet);
    page.CreatePage(&sheet);
    Show(page, "page_video_loss.png");
    ASSERT_EQ(Count("GetVideoLostAlarmParameter"), 1u);
    EXPECT_EQ(LastField("GetVideoLostAlarmParameter", "guId"), kGu);
    EXPECT_EQ(static_cast<CZCheckBox*>(GetDlgItem(&page, 2070))->GetCheck(), 1);
    EXPECT_EQ(static_cast<CZComboBox*>(GetDlgItem(&page, 2101))->currentText(), "10");
    CWeekTimeSegWnd* editor = page.Editor();
    ASSERT_EQ(GetDlgItem(&page, 3546), editor);
    EXPECT_EQ(ArmedCells(editor->Row(0)), Range(0, 95)) << "23:59:59 from the device is the end of the day";
    // 08:00-09:00 is cells 32 to 35. 12:10 falls in cell 48 and 13:20 in cell 53; the start rounds
    // down to 12:00 and the partly covered last cell is left out, so the run ends with 52.
    std::vector<int> day2 = Range(32, 35);
    for (int cell : Range(48, 52)) day2.push_back(cell);
    EXPECT_EQ(ArmedCells(editor->Row(2)), day2) << "12:10-13:20 arms 12:00-13:15";

    // Counts requests of every type, so an extra read during the untouched apply would fail the
    // test too.
    const size_t before = sim.Requests().size();
    EXPECT_EQ(page.ApplyPage(), TRUE);
    EXPECT_EQ(sim.Requests().size(), before) << "an untouched OK sends nothing";

    // Cell 70 is 17:30, inside the free run 53 to 95. Filling that run joins it to cells 48 to 52,
    // which is why a single segment is expected on the wire.
    DoubleClick(editor->Row(2), 70);                                        // arms the gap after 13:15 up to midnight
    static_cast<CZComboBox*>(GetDlgItem(&page, 2101))->setCurrentIndex(5);  // "30"
    EXPECT_EQ(page.ApplyPage(), TRUE);
    ASSERT_EQ(Count("SetVideoLostAlarmParameter"), 1u);
    const cmssim::SimElement sent = LastSet("SetVideoLostAlarmParameter");
    EXPECT_EQ(sent.ChildText("detectInterval"), "30");
    EXPECT_EQ(sent.ChildText("lostEnable"), "1");
    // After an edit the schedule is written from the cells: the 12:10 start goes out as 12:00, and
    // the end of the last cell as 23:59:59, not 24:00:00.
    const std::vector<WireDay> wire = {{0, {"00:00:00-23:59:59"}}, {2, {"08:00:00-09:00:00", "12:00:00-23:59:59"}}};
    EXPECT_EQ(ScheduleOf(sent), wire);
    EXPECT_EQ(page.ApplyPage(), TRUE);
    EXPECT_EQ(Count("SetVideoLostAlarmParameter"), 1u) << "what the device took is not sent again";
    EXPECT_TRUE(context.messages.empty());
}

// A value no item carries shows no selection and goes back as the device gave it.
TEST_F(SchedulePagesTest, VideoLossIntervalOutsideTheListIsKeptAsTheDeviceGaveIt) {
    StoreVideoLost(7);
    CVideoLosePage page(context, Channel(), &sheet);
    page.CreatePage(&sheet);
    EXPECT_EQ(static_cast<CZComboBox*>(GetDlgItem(&page, 2101))->currentText(), "");
    EXPECT_EQ(page.ApplyPage(), TRUE);
    EXPECT_EQ(Count("SetVideoLostAlarmParameter"), 0u) << "an untouched page sends nothing";
}

// The page has to tell a failed read from real values. While nothing is loaded, ApplyPage reads
// again instead of saving, and it returns FALSE even when that read succeeds, so the user sees the
// values before accepting them. Only the third apply finds loaded, unchanged values and returns
// TRUE without a set.
TEST_F(SchedulePagesTest, FailedLoadNeverSendsEmptyControlsOverTheDevice) {
    StoreVideoLost(10);
    state->Fail("GetVideoLostAlarmParameter", 6);
    CVideoLosePage page(context, Channel(), &sheet);
    page.CreatePage(&sheet);
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].text, L"The video-loss settings could not be read.");
    EXPECT_EQ(context.messages[0].caption, L"Prompt");

    EXPECT_EQ(page.ApplyPage(), FALSE) << "asks again, still failing: refused";
    EXPECT_EQ(Count("GetVideoLostAlarmParameter"), 2u);
    state->Heal("GetVideoLostAlarmParameter");
    EXPECT_EQ(page.ApplyPage(), FALSE) << "the device's values are shown first";
    EXPECT_EQ(static_cast<CZComboBox*>(GetDlgItem(&page, 2101))->currentText(), "10");
    EXPECT_EQ(page.ApplyPage(), TRUE);
    EXPECT_EQ(Count("SetVideoLostAlarmParameter"), 0u);
}

TEST_F(SchedulePagesTest, LinkageButtonOpensTheVideoLossLinkageEvenAfterAFailedLoad) {
    state->Fail("GetVideoLostAlarmParameter", 6);
    cmssim::SimElement info;  // the device of the channel: the PU id is the GU id's first 16 characters
    for (const char* field : {"manuInfo", "releaseDate", "devVersion", "hwVersion"}) info.Add(field, "x");
    for (const char* field : {"puType", "puSubType", "channelNum", "diNum", "doNum", "RS485Num", "RS232Num"})
        info.Add(field, 1);
    // kGu is shorter than 16 characters, so the device id cut from it is the whole string and the
    // record is stored under kGu itself.
    state->Store("DeviceInfo", kGu, info);
    CVideoLosePage page(context, Channel(), &sheet);
    page.CreatePage(&sheet);
    sheet.show();
    bool closed = false;
    QTimer poll;
    // The click below does not return while the modal dialog is open, so the dialog has to be
    // closed from a timer running in its event loop. Waiting for GetJointParameter as well keeps
    // the dialog open until it has asked for its data.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || Count("GetJointParameter") == 0) return;
        dialog->reject();
        closed = true;
    });
    poll.start(20);
    // Ends the wait if the poll never gets its request; closed then stays false and the test fails
    // instead of hanging. The timer has no receiver and may fire after this test has returned, so
    // the lambda must not use the test's locals.
    QTimer::singleShot(5000, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    QTest::mouseClick(GetDlgItem(&page, CVideoLosePage::kLinkageButtonId), Qt::LeftButton);
    EXPECT_TRUE(closed);
    EXPECT_EQ(LastField("GetJointParameter", "alarmType"), "1");
    EXPECT_EQ(LastField("GetJointParameter", "guId"), kGu);
}

TEST_F(SchedulePagesTest, RefusedSetIsToldAndTheEditsStay) {
    StoreVideoLost(10);
    CVideoLosePage page(context, Channel(), &sheet);
    page.CreatePage(&sheet);
    state->Fail("SetVideoLostAlarmParameter", 9);
    static_cast<CZCheckBox*>(GetDlgItem(&page, 2070))->SetCheck(0);
    EXPECT_EQ(page.ApplyPage(), FALSE);
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].text, L"The video-loss settings could not be saved.");
    state->Heal("SetVideoLostAlarmParameter");
    // Nothing is edited between the two applies, so this send shows that a refused set does not
    // become the page's new saved state.
    EXPECT_EQ(page.ApplyPage(), TRUE) << "the next apply sends again";
    EXPECT_EQ(LastSet("SetVideoLostAlarmParameter").ChildText("lostEnable"), "0");
}

TEST_F(SchedulePagesTest, RecordingPlanKeepsTheHiddenSwitchAndLimitsTheTime) {
    StoreRecord();
    CVideoRecParamPage page(context, Channel(), &sheet);
    page.CreatePage(&sheet);
    Show(page, "page_recording_plan.png");
    auto* time = static_cast<CZEdit*>(GetDlgItem(&page, 2080));
    EXPECT_EQ(time->text(), "30");
    // This check needs the Show above: before a window is shown, its children report not visible
    // whether they are hidden or not.
    EXPECT_FALSE(GetDlgItem(&page, 2071)->isVisible());
    EXPECT_EQ(ArmedCells(page.Editor()->Row(1)), Range(80, 95));

    const size_t before = sim.Requests().size();
    EXPECT_EQ(page.ApplyPage(), TRUE);
    EXPECT_EQ(sim.Requests().size(), before) << "an untouched OK sends nothing, the hidden switch included";

    time->clear();
    time->setFocus();
    // Real key events go through the edit's own input rules, which setText could bypass. The
    // letter is dropped and, of the five nines, the last one no longer fits.
    QTest::keyClicks(time, "99a999");
    EXPECT_EQ(time->text(), "9999") << "four digits at most";
    // Cell 90 is 22:30, inside the armed run 80 to 95. A double-click on an armed cell clears its
    // whole run, the reverse of the click on a gap in the video-loss test.
    DoubleClick(page.Editor()->Row(1), 90);  // clears 20:00-24:00
    EXPECT_EQ(page.ApplyPage(), TRUE);
    const cmssim::SimElement sent = LastSet("SetRecordParameter");
    EXPECT_EQ(sent.ChildText("preRecord"), "9999");
    EXPECT_EQ(sent.ChildText("allDayEnable"), "1");
    EXPECT_EQ(sent.ChildText("autoCover"), "1");
    EXPECT_TRUE(ScheduleOf(sent).empty()) << "days without segments are left out";
}

}  // namespace
