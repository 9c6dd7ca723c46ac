// The PTZ dialog, its control page, the preset window and the cruise page
// against the CMS simulator: what each button, preset action and cruise
// operation sends, pressed and released with real mouse events; and what the
// operator sees: a picture on every button, texts that fit in both languages,
// and a laid-out cruise editor.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZListCtrl.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/dialogs/CPTZControlExDlg.h"
#include "plugins/rtvideo/dialogs/CPTZControlPage.h"
#include "plugins/rtvideo/dialogs/CPTZCruiseDlg.h"
#include "plugins/rtvideo/dialogs/CPTZPresetExPage.h"
#include "plugins/rtvideo/dialogs/CPTZPresetPage.h"
#include "plugins/rtvideo/tests/RTVideoTestSupport.h"
#include "tests/support/ClippedTexts.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceState.h"

namespace {

// Drives a PTZ dialog built on a fake play window and a real command connected to a CMS simulator
// on the loopback address, then compares the requests the simulator recorded with the expected
// ones. The fixture ties these together: window 0 plays one PTZ channel, the dialog is bound to
// it, and the request log is emptied just before a test body starts. Page methods and mouse events
// are the input; request fields, list rows and message keys are the output. Two plain tests need
// no simulator, as they check channel comparison and window placement by value. The last tests
// look at rendered pixels, clipped texts and control geometry.
constexpr const char* kChannel = "DEV0000000000001-AV-0-01";

// Builds a playing-channel record from a channel id. The device id is the first 16 characters, so
// "DEV0000000000001-AV-0-01" gives "DEV0000000000001". Fields that are not written stay zero, and
// ptz = 0 makes a camera that cannot be steered.
ZPlayChannelInfo Channel(const char* id, uint32_t ptz = 1, const char* decoder = "ZevoPlayCtrlTav") {
    ZPlayChannelInfo info{};
    std::snprintf(info.channelId, sizeof info.channelId, "%s", id);
    std::snprintf(info.deviceId, sizeof info.deviceId, "%.16s", id);
    std::snprintf(info.domainId, sizeof info.domainId, "domain-1");
    std::snprintf(info.domainRoute, sizeof info.domainRoute, "domain-1");
    std::snprintf(info.decoder, sizeof info.decoder, "%s", decoder);
    info.ptz = ptz;
    return info;
}

// The pixels of a picture that stand out from the face around them: those
// differing clearly from the first pixel inside the border of their row.
int GlyphPixels(const QImage& picture) {
    int count = 0;
    // Three pixels on each side are left out so that the border does not count as part of the
    // glyph. A picture no more than six pixels wide or high therefore counts 0.
    for (int y = 3; y < picture.height() - 3; ++y) {
        // The reference colour is taken anew for each row, so a face shaded from top to bottom
        // adds nothing to the count.
        const QColor face = picture.pixelColor(3, y);
        for (int x = 3; x < picture.width() - 3; ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The three channel differences are summed. A grey shift of 30 per channel gives
            // exactly 90 and is ignored, while 31 gives 93 and counts, which keeps soft shading
            // out.
            if (std::abs(c.red() - face.red()) + std::abs(c.green() - face.green()) + std::abs(c.blue() - face.blue()) >
                90)
                ++count;
        }
    }
    return count;
}

// The pixels in which two pictures of one size differ clearly.
int DifferentPixels(const QImage& a, const QImage& b) {
    int count = 0;
    // Compares just the area both pictures have, aligned at the top left; a difference in size
    // alone adds nothing.
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 90)
                ++count;
        }
    return count;
}

// Shared set-up for the dialog tests. The dialog gets a raw pointer to the play window and to the
// command, so both must outlive it; the command is reference-held by the fixture and given back
// with Release().
class PtzDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        // The server has to run before the command connects, because its port is read from it. A
        // fatal assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        command = ZevoCreateCommand();
        ASSERT_NE(command, nullptr);
        ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
        QWidget* parent = nullptr;
        play.Create(WindowHandle(parent), nullptr, 230);
        const ZPlayChannelInfo info = Channel(kChannel);
        // The window must be playing before a button is pressed: the dialog looks at the play
        // window as well as at the channel it was bound to.
        play.SetPlaying(0, true, &info);
        dialog = std::make_unique<CPTZControlExDlg>(&play, PtzSession{command, "session-1"}, nullptr);
        dialog->resize(220, 420);
        dialog->show();
        dialog->SetChannel(&info);
        // Drops whatever connecting and binding the channel sent, so the tests can compare whole
        // request lists from an empty start.
        sim.ClearRequests();
    }
    void TearDown() override {
        // The order matters: the dialog goes first because it was handed the command, then the
        // command, and the simulator last, so the connection keeps its peer until it is released.
        dialog.reset();
        // Still null when the simulator failed to start, since SetUp then returned before creating
        // the command.
        if (command) command->Release();
        sim.Stop();
    }
    // "direction/param" of every ControlPTZCmd received, in order.
    std::vector<std::string> PtzCommands() {
        std::vector<std::string> seen;
        for (const cmssim::SimRequest& request : sim.RequestsOfType("ControlPTZCmd")) {
            // An absent field reads as "?", so a request without a direction or param fails the
            // comparison visibly instead of passing for an empty value.
            seen.push_back(request.message.Field("direction").value_or("?") + "/" +
                           request.message.Field("param").value_or("?"));
        }
        return seen;
    }
    CImgButton* Button(int id) { return dialog->ControlPage()->Button(id); }

    cmssim::CmsSimulator sim;
    // Declared after the simulator because it is initialised with it, and members are constructed
    // in declaration order.
    cmssim::SimDeviceState state{sim};
    IZevoCommand* command = nullptr;
    FakePlayWnd play;
    std::unique_ptr<CPTZControlExDlg> dialog;
};

TEST_F(PtzDialogTest, HeldButtonSendsItsCommandOnPressAndTheStopOnRelease) {
    // The ids are the control ids of the buttons. The 50 in each expected text is the speed the
    // dialog starts with.
    const struct {
        int id;
        const char* press;
    } cases[] = {{2147, "6/50"}, {2185, "4/50"}, {2150, "8/50"},  {2001, "2/50"},  {2004, "3/50"},  {2149, "7/50"},
                 {2146, "5/50"}, {2152, "9/50"}, {2018, "13/50"}, {2019, "14/50"}, {2020, "15/50"}, {2021, "16/50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        sim.ClearRequests();
        CImgButton* button = Button(c.id);
        ASSERT_NE(button, nullptr);
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        // Checked between press and release, which proves that the stop is not sent early. There
        // is no wait, so the request must have reached the simulator by the time the press has
        // been handled.
        EXPECT_EQ(PtzCommands(), std::vector<std::string>{c.press});
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        EXPECT_EQ(PtzCommands(), (std::vector<std::string>{c.press, "0/0"}));
    }
    // The log was cleared before the last case, so the last request is the stop of button 2021. It
    // must carry the same channel, domain and session as a movement, or the camera would not be
    // told to stop.
    const cmssim::SimRequest last = sim.RequestsOfType("ControlPTZCmd").back();
    EXPECT_EQ(last.message.Field("guId").value_or(""), kChannel);
    EXPECT_EQ(last.message.Field("domainId").value_or(""), "domain-1");
    EXPECT_EQ(last.message.Field("sessionId").value_or(""), "session-1");
}

TEST_F(PtzDialogTest, ClickedButtonsSendOnceAndTheIrisNothing) {
    // A click is a press and a release, so a single entry such as "17/50" also shows that no "0/0"
    // follows for these buttons.
    const struct {
        int id;
        std::vector<std::string> sent;
    } cases[] = {{2145, {"1/50"}}, {2014, {"17/50"}}, {2015, {"19/50"}}, {2016, {}}, {2017, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        sim.ClearRequests();
        QTest::mouseClick(Button(c.id), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        EXPECT_EQ(PtzCommands(), c.sent);
    }
}

TEST_F(PtzDialogTest, SpeedGoesIntoTheNextCommandAndANewChannelPutsItBackTo50) {
    dialog->ControlPage()->SetSpeed(30);
    QTest::mouseClick(Button(2014), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    // The same channel id is bound again on purpose: binding by itself resets the speed, even when
    // the camera does not change. The first click therefore sends "17/30" and the second "17/50".
    const ZPlayChannelInfo same = Channel(kChannel);
    dialog->SetChannel(&same);
    QTest::mouseClick(Button(2014), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(PtzCommands(), (std::vector<std::string>{"17/30", "17/50"}));
}

TEST_F(PtzDialogTest, WithoutASelectedChannelNothingIsSent) {
    // The dialog is not told of the change and keeps its bound channel, so an empty request list
    // shows that sending depends on the play window's state at the moment of the press.
    play.SetPlaying(0, false);
    QTest::mousePress(Button(2001), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QTest::mouseRelease(Button(2001), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_TRUE(PtzCommands().empty());
}

TEST_F(PtzDialogTest, ChannelWithoutPtzDisablesThePagesAndKeepsTheirChannel) {
    const ZPlayChannelInfo plain = Channel("DEV0000000000002-AV-0-01", 0);
    dialog->SetChannel(&plain);
    EXPECT_FALSE(dialog->ControlPage()->isEnabled());
    EXPECT_FALSE(dialog->CruisePage()->isEnabled());
    // The channel without PTZ is not taken over; the pages are disabled and still hold the
    // previous one.
    EXPECT_STREQ(dialog->ControlPage()->SavedChannel().channelId, kChannel);
    const ZPlayChannelInfo empty{};
    // An empty channel id is handled differently from a camera without PTZ: it does replace the
    // saved channel, leaving an empty id.
    dialog->SetChannel(&empty);
    EXPECT_EQ(dialog->ControlPage()->SavedChannel().channelId[0], 0);
    const ZPlayChannelInfo steered = Channel(kChannel);
    dialog->SetChannel(&steered);
    EXPECT_TRUE(dialog->ControlPage()->isEnabled());
}

TEST_F(PtzDialogTest, SelectionMessageBindsTheSelectedWindowsChannel) {
    const ZPlayChannelInfo other = Channel("DEV0000000000009-AV-0-02");
    play.SetPlaying(3, true, &other);
    // The message carries just the window index, 3, so the dialog has to fetch that window's
    // channel from the play window itself.
    SendMessage(WindowHandle(dialog.get()), 4801, 3, 0);
    EXPECT_STREQ(dialog->ControlPage()->SavedChannel().channelId, "DEV0000000000009-AV-0-02");
    SendMessage(WindowHandle(dialog.get()), 4801, 5, 0);  // an empty window
    EXPECT_EQ(dialog->ControlPage()->SavedChannel().channelId[0], 0);
    EXPECT_FALSE(dialog->ControlPage()->isEnabled());
}

TEST(PtzChannelTest, SameCameraChannelIgnoresStreamLevelAndCase) {
    // The third part of the id may differ (0 against 1 or 2) and so may the letter case, while the
    // device and the last part must agree. An empty id matches another empty id and no real one.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"DEV0000000000001-AV-0-01", "DEV0000000000001-AV-1-01", true},
        {"DEV0000000000001-AV-0-01", "dev0000000000001-av-2-01", true},
        {"DEV0000000000001-AV-0-01", "DEV0000000000001-AV-0-02", false},
        {"DEV0000000000001-AV-0-01", "DEV0000000000002-AV-0-01", false},
        {"", "DEV0000000000001-AV-0-01", false},
        {"", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSameCameraChannel(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(PtzPlacementTest, PresetWindowStandsBesideTheDialogInsideTheWorkArea) {
    // With a dialog at x 100 and 200 wide, its last column is 299 and the preset window starts at
    // 301. At x 700 it would end beyond 1000, so it goes to 700 - 200 - 1 = 499. A top of 500 with
    // height 400 passes the lower edge and becomes 700 - 400 = 300.
    const QRect work(0, 0, 1000, 700);
    const struct {
        QRect dialog;
        QRect placed;
    } cases[] = {
        {QRect(100, 100, 200, 400), QRect(301, 100, 200, 400)},  // one pixel right
        {QRect(700, 100, 200, 400), QRect(499, 100, 200, 400)},  // no room right: one pixel left
        {QRect(100, -50, 200, 400), QRect(301, 0, 200, 400)},    // a negative top moves to 0
        {QRect(100, 500, 200, 400), QRect(301, 300, 200, 400)},  // the bottom stays in the work area
    };
    for (const auto& c : cases) EXPECT_EQ(CPTZControlExDlg::PresetWindowRect(c.dialog, work), c.placed) << c.placed.x();
}

TEST_F(PtzDialogTest, PresetActionsSendTheirActionNumberAndName) {
    CPTZPresetExPage preset(nullptr, &play, PtzSession{command, "session-1"}, nullptr);
    std::vector<std::wstring> shown;
    // Collects the text keys in place of a message box, so the test neither waits for an operator
    // nor depends on the loaded language.
    preset.SetMessageBox([&](const wchar_t* key) { shown.push_back(key); });
    preset.show();
    // Chosen by the preset number stored as item data, not by row position, so the test does not
    // rely on how the box is filled.
    preset.NumberBox()->setCurrentIndex(preset.NumberBox()->findData(7));
    preset.NameEdit()->setText("Gate");
    preset.OnStore();
    preset.OnCall();
    // Preset 7 already holds the name "Gate", so storing 8 under it is refused with
    // "presetname_exist". The empty name then gives "presetname_empty". Neither attempt reaches
    // the CMS, which leaves 8 unstored for the call below.
    preset.NumberBox()->setCurrentIndex(preset.NumberBox()->findData(8));
    preset.NameEdit()->setText("Gate");
    preset.OnStore();  // another preset's name
    preset.NameEdit()->setText("");
    preset.OnStore();
    preset.OnCall();  // 8 is not stored: nothing
    preset.NumberBox()->setCurrentIndex(preset.NumberBox()->findData(7));
    // The name box was emptied while 8 was chosen, yet the delete must send "12/7/Gate", so the
    // name has to come from the stored preset 7.
    preset.OnDelete();
    std::vector<std::string> sent;
    for (const cmssim::SimRequest& r : sim.RequestsOfType("SetPresetPoint"))
        sent.push_back(r.message.Field("presetAction").value_or("") + "/" + r.message.Field("presetNo").value_or("") +
                       "/" + r.message.Field("presetName").value_or(""));
    EXPECT_EQ(sent, (std::vector<std::string>{"10/7/Gate", "11/7/Gate", "12/7/Gate"}));
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"presetname_exist", L"presetname_empty"}));
    EXPECT_EQ(preset.List()->GetItemCount(), 0);
}

TEST_F(PtzDialogTest, PresetWindowListsTheCamerasPresetsInArrivalOrder) {
    for (auto [number, name] : {std::pair{9, "Dock"}, std::pair{2, "Yard"}}) {
        PresetPoint row = CPresetMap::MakeRow(number, name);
        // A separate, short-lived page writes the preset, so the page under test can know it
        // solely through the list it requests from the CMS.
        CPTZPresetExPage writer(nullptr, &play, PtzSession{command, "session-1"}, nullptr);
        ASSERT_EQ(writer.RequestPresets(kPresetSetRequest, &row, kPresetActionSet), 1);
    }
    CPTZPresetExPage preset(nullptr, &play, PtzSession{command, "session-1"}, nullptr);
    preset.show();
    ASSERT_EQ(preset.List()->GetItemCount(), 2);
    EXPECT_EQ(preset.List()->GetItemText(0, 1), L"Yard");  // the simulator answers in number order
    // 9 was written first, but the answer holds 2 and then 9, so row 1 is "Dock". Clicking a row
    // puts its number and name into the boxes.
    preset.OnRowClicked(1);
    EXPECT_EQ(preset.NumberBox()->currentData().toInt(), 9);
    EXPECT_EQ(preset.NameEdit()->text(), QString("Dock"));
}

TEST_F(PtzDialogTest, CruiseOperationsSendTheirCodesAndKeepTheList) {
    CPTZPresetPage* page = dialog->CruisePage();
    CruiseWay way{};
    CopyTextToField(way.cruiseName, sizeof way.cruiseName, "Round");
    way.pointCount = 1;
    way.points[0] = {3, "", 40, 5};
    ASSERT_EQ(page->SaveCruise(kCruiseAdd, way), 1);
    ASSERT_EQ(page->List()->GetItemCount(), 1);
    // The add goes out with number 0, while the actions below name cruise 1: the page does not
    // reuse the number it sent.
    EXPECT_EQ(sim.RequestsOfType("AddCruiseWay").back().message.Field("cruiseNo").value_or(""), "0");
    // The actions take no cruise argument and work on the selected row, so one must be selected
    // first. Delete comes last because it removes that row.
    page->List()->SetItemSelected(0, true);
    page->OnCruiseAction(kCruiseRun);
    page->OnCruiseAction(kCruiseStop);
    page->OnCruiseAction(kCruiseDelete);
    std::vector<std::string> sent;
    for (const cmssim::SimRequest& r : sim.RequestsOfType("SetCruiseWay"))
        sent.push_back(r.message.Field("cruiseAction").value_or("") + "/" + r.message.Field("cruiseNo").value_or(""));
    EXPECT_EQ(sent, (std::vector<std::string>{"22/1", "23/1", "24/1"}));
    EXPECT_EQ(page->List()->GetItemCount(), 0);
    EXPECT_EQ(page->Cruises().Count(), 0);
}

TEST_F(PtzDialogTest, AddingOnAHikCameraProposesTheFirstFreeNumber) {
    // Only the play window learns of the other decoder, so the page must read the decoder when it
    // saves. The name is in lower case here, and with no cruise stored the first free number is 1,
    // where the other decoder sends 0.
    const ZPlayChannelInfo hik = Channel(kChannel, 1, "zevoplayctrlhik");
    play.SetPlaying(0, true, &hik);
    // This cruise has no points. SaveCruise accepts that; the refusal of an empty route comes from
    // the editor's own OK.
    CruiseWay way{};
    CopyTextToField(way.cruiseName, sizeof way.cruiseName, "Round");
    ASSERT_EQ(dialog->CruisePage()->SaveCruise(kCruiseAdd, way), 1);
    EXPECT_EQ(sim.RequestsOfType("AddCruiseWay").back().message.Field("cruiseNo").value_or(""), "1");
}

TEST_F(PtzDialogTest, CruiseEditorBuildsTheRouteWithInPlaceValuesAndSavesOnlyChanges) {
    // Both presets must be at the CMS before the editor is shown, as showing it fills the combo
    // the route is built from.
    for (auto [number, name] : {std::pair{3, "Gate"}, std::pair{5, "Yard"}}) {
        PresetPoint row = CPresetMap::MakeRow(number, name);
        CPTZPresetExPage writer(nullptr, &play, PtzSession{command, "session-1"}, nullptr);
        ASSERT_EQ(writer.RequestPresets(kPresetSetRequest, &row, kPresetActionSet), 1);
    }
    CPTZPresetPage* page = dialog->CruisePage();
    std::vector<std::wstring> shown;
    page->SetMessageBox([&](const wchar_t* key) { shown.push_back(key); });
    // The hook receives the editor from inside OnAdd, so it shows and operates the dialog itself.
    // A fatal assertion in it leaves just the lambda; the test then continues after OnAdd.
    page->SetEditorHook([&](CPTZCruiseDlg& editor) {
        editor.show();  // lists the presets
        ASSERT_EQ(editor.PresetNumbers()->count(), 2);
        editor.OnOK();  // no name
        editor.NameEdit()->setText("Round");
        editor.OnOK();      // no points
        editor.AddPoint();  // preset 3, then the combo moves on to 5
        editor.AddPoint();
        // The route is 3, 5 at this point. Moving row 1 up by one makes it 5, 3, and the cell
        // edits below use the new rows.
        editor.Points()->SetItemSelected(1, true);
        editor.MovePoint(-1);  // 5 first
        // Row 0 is now preset 5 and column 2 its speed, which starts at 50. Choosing a value
        // writes it and closes the in-place box, so the next cell can be opened.
        editor.EditCell(0, 2);
        ASSERT_NE(editor.InPlace(), nullptr);
        EXPECT_EQ(editor.InPlace()->currentData().toInt(), 50);
        editor.ChooseInPlace(80);
        EXPECT_EQ(editor.InPlace(), nullptr);
        editor.EditCell(1, 3);
        editor.ChooseInPlace(12);
        editor.OnOK();
    });
    page->OnAdd();
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"cruisename_empty", L"cruisepoint_empty"}));
    // Exactly one request: the two refused attempts with OK sent nothing.
    ASSERT_EQ(sim.RequestsOfType("AddCruiseWay").size(), 1u);
    const std::string body = sim.RequestsOfType("AddCruiseWay")[0].body;
    // The points are written in route order, so the text position of the two numbers in the body
    // shows which is visited first.
    const size_t five = body.find("<presetNo>5</presetNo>"), three = body.find("<presetNo>3</presetNo>");
    ASSERT_NE(five, std::string::npos);
    ASSERT_NE(three, std::string::npos);
    EXPECT_LT(five, three);
    EXPECT_NE(body.find("<speed>80</speed>"), std::string::npos);
    EXPECT_NE(body.find("<dwellTime>12</dwellTime>"), std::string::npos);
    ASSERT_EQ(page->List()->GetItemCount(), 1);

    // The editor opens what it saved: OK without a change sends nothing.
    page->SetEditorHook([&](CPTZCruiseDlg& editor) {
        editor.show();
        EXPECT_EQ(editor.NameEdit()->text(), QString("Round"));
        EXPECT_EQ(editor.Points()->GetItemCount(), 2);
        editor.OnOK();
    });
    page->OnEdit(0);
    EXPECT_TRUE(sim.RequestsOfType("ModifyCruiseWay").empty());
}

TEST_F(PtzDialogTest, EveryButtonShowsAPictureOfItsOwn) {
    // As the operator sees them: each button drawn by itself.
    std::map<int, QImage> shown;
    for (size_t i = 0; i < kPtzButtonCount; ++i) {
        const PtzButton& row = kPtzButtons[i];
        CImgButton* button = Button(row.id);
        ASSERT_NE(button, nullptr) << row.id;
        // The widget is rendered on its own, so a neighbour lying over it cannot change the
        // picture.
        shown[row.id] = button->grab().toImage();
        EXPECT_GT(GlyphPixels(shown[row.id]), 20) << row.id << " (" << row.normal << ") shows an empty face";
    }
    // Buttons with pictures of different names look different; the three
    // plus buttons (iris, zoom, focus) share one picture, as do the minus ones.
    for (size_t i = 0; i < kPtzButtonCount; ++i)
        for (size_t j = i + 1; j < kPtzButtonCount; ++j) {
            const PtzButton &a = kPtzButtons[i], &b = kPtzButtons[j];
            // Wrapping one side in a string compares the texts of the names; two plain character
            // pointers would compare addresses.
            if (std::string(a.normal) == b.normal) continue;
            EXPECT_GT(DifferentPixels(shown[a.id], shown[b.id]), 20)
                << a.id << " (" << a.normal << ") looks like " << b.id << " (" << b.normal << ")";
        }
}

// The language object is the process's: loaded with Chinese for the scope, English again afterwards.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const char* file) : m_language(ZevoCreateLanguage()) {
        m_language->Load((InstallFolder() + "tav/language/" + file).c_str(), TRUE);
    }
    // Runs on an early return from a failed assertion too, so the tests that follow still find
    // English texts.
    ~ScopedLanguage() {
        m_language->Load((InstallFolder() + "tav/language/culanguage_en.xml").c_str(), TRUE);
        m_language->Release();
    }

private:
    IZLanguage* m_language;
};

TEST_F(PtzDialogTest, EveryTextFitsItsControlInBothLanguages) {
    for (const char* file : {"culanguage_en.xml", "culanguage_cn.xml"}) {
        SCOPED_TRACE(file);
        // Must come before the dialog is built, so that its controls take their texts from this
        // language. Being declared first, it is also destroyed after the dialog in each round.
        ScopedLanguage language(file);
        // "culanguage_" is 11 characters long, so the two characters after it, "en" or "cn", keep
        // the pictures of both languages apart.
        const std::string artifact = std::string(ZEVO_ARTIFACT_DIR) + "/ptz-" + std::string(file).substr(11, 2);
        // The size the live view gives the dialog.
        CPTZControlExDlg shown(&play, PtzSession{command, "session-1"}, nullptr);
        shown.resize(220, 420);
        shown.show();
        const ZPlayChannelInfo info = Channel(kChannel);
        shown.SetChannel(&info);
        // Comparing with an empty list makes a failure print the texts that do not fit.
        EXPECT_EQ(ClippedTexts(&shown), std::vector<std::string>{}) << "the control page";
        shown.grab().save(QString::fromStdString(artifact + "-control.png"));
        SendMessage(WindowHandle(&shown), WM_COMMAND, MAKEWPARAM(kPtzCruiseTabId, BN_CLICKED), 0);
        EXPECT_EQ(ClippedTexts(&shown), std::vector<std::string>{}) << "the cruise page";
        SendMessage(WindowHandle(&shown), WM_COMMAND, MAKEWPARAM(kPtzPresetButtonId, BN_CLICKED), 0);
        ASSERT_NE(shown.PresetWindowWidget(), nullptr);
        EXPECT_EQ(ClippedTexts(shown.PresetWindowWidget()), std::vector<std::string>{}) << "the preset window";
        shown.PresetWindowWidget()->grab().save(QString::fromStdString(artifact + "-presets.png"));
        // Records that the hook ran. Without it, an editor that never opened would let the checks
        // inside pass unnoticed.
        bool edited = false;
        shown.CruisePage()->SetEditorHook([&](CPTZCruiseDlg& editor) {
            editor.show();
            edited = true;
            EXPECT_EQ(ClippedTexts(&editor), std::vector<std::string>{}) << "the cruise editor";
            editor.grab().save(QString::fromStdString(artifact + "-cruise-editor.png"));
        });
        shown.CruisePage()->OnAdd();
        EXPECT_TRUE(edited);
    }
}

TEST_F(PtzDialogTest, CruiseEditorLaysItsControlsOutSideBySide) {
    bool edited = false;
    dialog->CruisePage()->SetEditorHook([&](CPTZCruiseDlg& editor) {
        editor.show();
        edited = true;
        const QRect inside = editor.rect();
        std::vector<QWidget*> controls;
        // Direct children only: the inner parts of a compound control lie within their parent and
        // would be reported as overlaps.
        for (QWidget* child : editor.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Hidden controls take no room on the screen, so they may share a place with others.
            if (!child->isVisibleTo(&editor)) continue;
            controls.push_back(child);
            EXPECT_TRUE(inside.contains(child->geometry()))
                << child->metaObject()->className() << " " << GetDlgCtrlID(child) << " leaves the dialog";
        }
        // Every control a place of its own: none lies over another.
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                    << GetDlgCtrlID(controls[i]) << " and " << GetDlgCtrlID(controls[j]) << " overlap";
        // The labels and boxes the editor is filled from, each label left of its box.
        const std::pair<int, QWidget*> rows[] = {
            {2211, editor.NameEdit()}, {2187, editor.PresetNumbers()}, {2214, editor.Speed()}, {2215, editor.Dwell()}};
        for (const auto& [labelId, box] : rows) {
            QWidget* label = GetDlgItem(&editor, labelId);
            ASSERT_NE(label, nullptr) << labelId;
            EXPECT_FALSE(qobject_cast<QLabel*>(label)->text().isEmpty()) << labelId;
            EXPECT_LE(label->geometry().right(), box->x()) << labelId;
            // The centres may differ by up to 3 pixels, because labels and boxes have different
            // heights. A label at y 10, 14 high, has its centre at 16; a box at y 8, 20 high, at
            // 17.
            EXPECT_LT(std::abs(label->geometry().center().y() - box->geometry().center().y()), 4) << labelId;
        }
        editor.grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/ptz-cruise-editor.png"));
    });
    dialog->CruisePage()->OnAdd();
    EXPECT_TRUE(edited);
}

}  // namespace
