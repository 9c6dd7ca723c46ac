// The video sheet, the image and encoding page and the OSD position dialog
// against the simulated CMS: tabs by capability, lists from ranges or from
// the capability record, an untouched OK that sends nothing (a code rate
// between two steps included), each group sent once when it changed and in
// order, and the OSD box placed in the device's frame. One picture each goes
// to the test artifacts.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <cstring>

#include "controls/CAlphaWnd.h"
#include "controls/CAlphaWndCluster.h"
#include "controls/CZImgSliderCtrl.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/pages/CAreaPageBase.h"
#include "plugins/rtvideo/pages/COSDRectDlg.h"
#include "plugins/rtvideo/pages/CVideoParamPage.h"
#include "plugins/rtvideo/pages/CVideoParamSheetEx.h"
#include "plugins/rtvideo/pages/tests/VideoSheetTestSupport.h"
#include "tests/support/cms/SimElement.h"

namespace {

constexpr const char* kSheetGu = "1000000000000001-AV-1-07";

DeviceAbilityRecord Ability(uint32_t features, const std::vector<std::pair<size_t, uint32_t>>& words = {}) {
    DeviceAbilityRecord record{};
    std::memcpy(record.bytes + 4, &features, 4);
    for (const auto& [offset, value] : words) std::memcpy(record.bytes + offset, &value, 4);
    return record;
}

void Save(QWidget& widget, const char* name) {
    QDir().mkpath(ZEVO_ARTIFACT_DIR);
    EXPECT_TRUE(widget.grab().save(QString(ZEVO_ARTIFACT_DIR) + "/" + name));
}

class VideoSheetTest : public SimPageTest {
protected:
    void SetUp() override {
        SimPageTest::SetUp();
        cmssim::SimElement encode;
        const std::pair<const char*, int> fields[] = {
            {"videoFormat", 0}, {"frameRate", 25},  {"iFrameInterval", 50}, {"videoType", 11},    {"resolution", 64},
            {"bitRateType", 1}, {"QpValue", 2},     {"codeRate", 2000},     {"framePriority", 1}, {"audioType", 21},
            {"audioEnable", 1}, {"encodeLevel", 1}, {"audioInputMode", 0}};
        for (const auto& [name, value] : fields) encode.Add(name, value);
        state->Store("EncodeParameter", kSheetGu, encode);
        cmssim::SimElement picture;
        for (const char* name : {"contrast", "bright", "hue", "saturation", "sharpness"}) picture.Add(name, 128);
        state->Store("DisplayParameter", kSheetGu, picture);
        cmssim::SimElement osd;
        const std::pair<const char*, int> osdFields[] = {
            {"displayTimeEnable", 1}, {"timeDisplayX", 100}, {"timeDisplayY", 51},       {"timeDisplayColor", 255},
            {"displayTextEnable", 0}, {"textDisplayX", 10},  {"textDisplayY", 500},      {"textDisplayColor", 65280},
            {"maxWidth", 704},        {"maxHeight", 576},    {"displayStreamEnable", 1}, {"timeDisplayW", 0},
            {"timeDisplayH", 0},      {"textDisplayW", 120}, {"textDisplayH", 24}};
        for (const auto& [name, value] : osdFields) osd.Add(name, value);
        osd.Add("textDisplayData", "Gate");
        state->Store("OSDParameter", kSheetGu, osd);
    }
    std::unique_ptr<CVideoParamPage> ShownPage() {
        auto page = std::make_unique<CVideoParamPage>(video, PageTargetOf(TestChannel(kSheetGu)),
                                                      ChannelTargetOf(TestChannel(kSheetGu)));
        page->CreatePage(&sheet);
        return page;
    }
    QComboBox* Combo(QWidget& page, int id) { return qobject_cast<QComboBox*>(GetDlgItem(&page, id)); }
    size_t Sets() { return Count("SetDisplayParameter") + Count("SetEncodeParameter") + Count("SetOSDParameter"); }

    SimVideoContext video{context};
    QWidget sheet;
};

TEST_F(VideoSheetTest, ImagePageKeepsUntouchedValuesAndSendsChangedGroupsInOrder) {
    auto page = ShownPage();
    EXPECT_EQ(Combo(*page, 2067)->currentText(), "2Mb") << "2000 kbit/s shows the step above it";
    EXPECT_EQ(Combo(*page, 2033)->currentText(), "25");
    EXPECT_EQ(Combo(*page, 2044)->currentText(), "720P");
    EXPECT_EQ(Combo(*page, 2044)->count(), 12) << "no capability record: every resolution";
    EXPECT_EQ(page->Slider(0)->GetPos(), 128);
    EXPECT_EQ(qobject_cast<QLineEdit*>(GetDlgItem(page.get(), 2081))->text(), "100");
    EXPECT_FALSE(GetDlgItem(page.get(), 2151)->isEnabled()) << "the text box is off";
    EXPECT_EQ(Combo(*page, 2067)->accessibleName(), "Code rate");

    EXPECT_EQ(page->ApplyPage(), TRUE);
    EXPECT_EQ(Sets(), 0u) << "an untouched OK sends nothing, the code rate between steps included";

    page->Slider(0)->SetPos(200);
    EXPECT_EQ(page->ApplyPage(), TRUE);
    EXPECT_EQ(Count("SetDisplayParameter"), 1u);
    EXPECT_EQ(LastField("SetDisplayParameter", "bright"), "200");
    EXPECT_EQ(Sets(), 1u) << "only the picture changed";

    Combo(*page, 2067)->setCurrentIndex(Combo(*page, 2067)->findData(4096));
    page->SetOsdPosition(0, 30, 40);
    state->Fail("SetEncodeParameter", 2);
    EXPECT_EQ(page->ApplyPage(), FALSE);
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].text, L"The encoding settings could not be saved.");
    EXPECT_EQ(Count("SetOSDParameter"), 0u) << "the OSD waits for the encoding";
    state->Heal("SetEncodeParameter");
    EXPECT_EQ(page->ApplyPage(), TRUE);
    EXPECT_EQ(LastField("SetEncodeParameter", "codeRate"), "4096");
    EXPECT_EQ(LastField("SetOSDParameter", "timeDisplayX"), "30");
    EXPECT_EQ(LastField("SetOSDParameter", "maxWidth"), "704") << "the hidden sizes travel along";
    EXPECT_EQ(LastField("SetOSDParameter", "textDisplayData"), "Gate") << "a switched-off text still travels";
    const size_t sets = Sets();
    EXPECT_EQ(page->ApplyPage(), TRUE);
    EXPECT_EQ(Sets(), sets);

    sheet.resize(page->size());
    page->show();
    Save(sheet, "page_image_encoding.png");
}

TEST_F(VideoSheetTest, DefaultPictureMovesTheSlidersWithoutSending) {
    auto page = ShownPage();
    cmssim::SimElement defaults;
    for (const char* name : {"contrast", "bright", "hue", "saturation", "sharpness"}) defaults.Add(name, 128);
    state->Store("DefDisplayParameter", kSheetGu, defaults);
    page->LoadDefaultPicture();
    EXPECT_EQ(Count("GetDefDisplayParameter"), 1u);
    EXPECT_EQ(page->ApplyPage(), TRUE);
    EXPECT_EQ(Sets(), 0u) << "defaults equal to the device's picture send nothing";
    defaults.SetChild("bright", "64");
    state->Store("DefDisplayParameter", kSheetGu, defaults);
    page->LoadDefaultPicture();
    EXPECT_EQ(page->Slider(0)->GetPos(), 64);
    EXPECT_EQ(Sets(), 0u) << "nothing is sent before Apply";
    page->SetOsdColour(1, 0x0000FF);
    EXPECT_EQ(page->ApplyPage(), TRUE);
    EXPECT_EQ(LastField("SetDisplayParameter", "bright"), "64");
    EXPECT_EQ(LastField("SetOSDParameter", "textDisplayColor"), "255");
}

TEST_F(VideoSheetTest, CapabilityRecordChoosesListsAndSliders) {
    // Stream 1 (index 20 of the GU id): VGA and 720P, 15 frames; no sharpness, no audio.
    video.ability = Ability(0, {{88, 0x240}, {104, 15}, {116, 0x0F}});
    auto page = ShownPage();
    ASSERT_FALSE(video.lookedUp.empty());
    EXPECT_EQ(video.lookedUp[0], "10000000000000011000");
    ASSERT_EQ(Combo(*page, 2044)->count(), 2);
    EXPECT_EQ(Combo(*page, 2044)->itemText(0), "VGA");
    EXPECT_EQ(Combo(*page, 2033)->count(), 16) << "1 to 15, and the device's 25 kept as its own item";
    EXPECT_EQ(Combo(*page, 2033)->currentText(), "25");
    EXPECT_FALSE(page->Slider(4)->isEnabled());
    EXPECT_FALSE(GetDlgItem(page.get(), 2074)->isEnabled());
    EXPECT_EQ(page->ApplyPage(), TRUE);
    EXPECT_EQ(Sets(), 0u);
}

TEST_F(VideoSheetTest, SheetTabsFollowTheCapabilityRecordAndApplyTheShownPage) {
    const struct {
        const char* what;
        std::optional<DeviceAbilityRecord> ability;
        std::vector<VideoTab> tabs;
    } cases[] = {
        {"no record",
         std::nullopt,
         {VideoTab::Image, VideoTab::Ircut, VideoTab::PtzSerial, VideoTab::VideoLoss, VideoTab::RecordPlan,
          VideoTab::Motion, VideoTab::PrivacyArea, VideoTab::MaskingAlarm}},
        {"nothing supported", Ability(0), {VideoTab::Image, VideoTab::PtzSerial, VideoTab::RecordPlan}},
        {"IR-cut, motion and video loss",
         Ability(0x4000, {{77, 1}, {79, 1}}),
         {VideoTab::Image, VideoTab::Ircut, VideoTab::PtzSerial, VideoTab::VideoLoss, VideoTab::RecordPlan,
          VideoTab::Motion}},
        {"privacy areas and masking alarm",
         Ability(0, {{73, 1}, {75, 1}}),
         {VideoTab::Image, VideoTab::PtzSerial, VideoTab::RecordPlan, VideoTab::PrivacyArea, VideoTab::MaskingAlarm}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        video.ability = c.ability;
        CVideoParamSheetEx sheetEx(TestChannel(kSheetGu), video, L"Channel", nullptr);
        EXPECT_EQ(sheetEx.Tabs(), c.tabs);
        EXPECT_EQ(sheetEx.AbilityChannel(), 7);
        EXPECT_EQ(video.abilityDevices.back(), "1000000000000001");
    }
    EXPECT_EQ(Count("GetEncodeParameter"), 0u) << "pages load when first shown";

    video.ability.reset();
    CVideoParamSheetEx sheetEx(TestChannel(kSheetGu), video, L"Channel", nullptr);
    sheetEx.SetButtonTexts(L"OK", L"Cancel", L"Apply");
    sheetEx.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Count("GetEncodeParameter"), 1u) << "the image page is shown first";
    sheetEx.WindowProc(WM_COMMAND, 3302, 0);
    EXPECT_EQ(Sets(), 0u);
    EXPECT_TRUE(sheetEx.isVisible()) << "Apply keeps the sheet open";
    Save(sheetEx, "sheet_video_parameters.png");
    sheetEx.WindowProc(WM_COMMAND, 3300, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheetEx.isVisible()) << "OK on an unchanged page closes the sheet";
}

TEST_F(VideoSheetTest, MotionAreaFramesStandOverTheEditorInTheMovedSheet) {
    video.ability = Ability(0, {{77, 1}});  // motion detection only: image, PTZ, recording plan, motion
    CVideoParamSheetEx sheetEx(TestChannel(kSheetGu), video, L"Channel", nullptr);
    ASSERT_EQ(sheetEx.Tabs().back(), VideoTab::Motion);
    sheetEx.show();
    sheetEx.SetActivePage(3, FALSE);
    QCoreApplication::processEvents();
    auto* page = dynamic_cast<CAreaPageBase*>(sheetEx.GetActivePage());
    ASSERT_NE(page, nullptr);
    CAlphaWndCluster* editor = page->AreaEditor();
    ASSERT_NE(editor, nullptr);
    editor->AddFullArea();
    ASSERT_EQ(editor->GetAreaCount(), 1);
    sheetEx.move(sheetEx.pos() + QPoint(40, 25));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->GetArea(0)->mapToGlobal(QPoint(0, 0)), editor->mapToGlobal(QPoint(0, 0)));
    // Drawn in the sheet's own window, over the editor's corner.
    const QImage shown = sheetEx.grab().toImage();
    const QPoint corner = editor->mapTo(&sheetEx, QPoint(0, 0));
    EXPECT_EQ(shown.pixelColor(corner + QPoint(0, editor->height() / 2)), QColor(0, 255, 0));
    sheetEx.CloseSheet();
}

TEST_F(VideoSheetTest, OsdDialogPlacesTheBoxInTheDevicesFrame) {
    auto page = ShownPage();
    OSDParameter box{};
    box.timeDisplayX = 100;
    box.timeDisplayY = 51;
    box.displayTimeEnable = 1;
    ZPlayChannelInfo channel = TestChannel(kSheetGu);
    COSDRectDlg dialog(video, channel, 0, box, page.get());
    dialog.show();
    QCoreApplication::processEvents();
    CAlphaWndCluster* editor = dialog.Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetReferenceWidth(), 704) << "no size from the device: 704 x 576";
    ASSERT_EQ(editor->GetAreaCount(), 1);
    EXPECT_TRUE(video.previews.empty()) << "no right 5: no picture";
    Save(dialog, "dialog_osd_position.png");
    RECT back{};
    ASSERT_EQ(editor->GetAreas(&back, 1), 1);
    dialog.OnOK();
    EXPECT_EQ(qobject_cast<QLineEdit*>(GetDlgItem(page.get(), 2081))->text(), QString::number(back.left));
    EXPECT_EQ(qobject_cast<QLineEdit*>(GetDlgItem(page.get(), 2085))->text(), QString::number(back.top));
    EXPECT_NEAR(back.left, 100, 1);
    EXPECT_NEAR(back.top, 51, 1);
    EXPECT_EQ(Sets(), 0u) << "the dialog sends nothing";

    video.previewRight = true;
    COSDRectDlg withPicture(video, channel, 1, box, page.get());
    withPicture.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(video.previews.size(), 1u);
    withPicture.OnCancel();
    EXPECT_EQ(video.stopped.size(), 1u);
    EXPECT_EQ(qobject_cast<QLineEdit*>(GetDlgItem(page.get(), 2081))->text(), QString::number(back.left))
        << "cancel leaves the page as it was";
}

}  // namespace
