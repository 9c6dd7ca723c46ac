// The alarm linkage dialog against the simulated CMS: lists sized by the
// device's channel and output counts and checked by the mask texts, the
// select-all boxes, OK sending only a changed record (with the beep fields as
// the device gave them), and the formatted failure texts. Its picture goes to
// the test artifacts.
#include <QDir>
#include <QTest>

#include <cstring>

#include "controls/CZCheckBox.h"
#include "controls/CZEdit.h"
#include "controls/CZListCtrl.h"
#include "controls/ControlMessages.h"
#include "pages/tests/PageTestSupport.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/dialogs/CAlarmLinkageDlg.h"
#include "plugins/rtvideo/dialogs/ChannelMask.h"
#include "plugins/rtvideo/pages/tests/ChannelRecord.h"
#include "plugins/rtvideo/pages/tests/LinkageSetting.h"
#include "tests/support/cms/SimElement.h"

namespace {

// The first part of this id, before "-AV-", is the device id in kDevice. The dialog is given the
// channel, yet the first test expects it to ask for the device's record under that shorter id.
constexpr const char* kGu = "ZV00000000000042-AV-1-03";
constexpr const char* kDevice = "ZV00000000000042";

ZPlayChannelInfo Channel() { return ChannelRecord(kGu, "1000\\1001"); }

// A mask travels as a signed 32-bit decimal, so a set bit 31 makes the text negative: bits 0 and
// 31 are 0x80000001, which is 1 - 2147483648 = -2147483647. Empty or non-numeric text counts as no
// bits.
TEST(ChannelMask, TextsAndBits) {
    EXPECT_EQ(MaskFromText("5"), 5u);
    EXPECT_EQ(MaskFromText(""), 0u);
    EXPECT_EQ(MaskFromText("x"), 0u);
    EXPECT_EQ(MaskFromText("-2147483647"), 0x80000001u);
    EXPECT_EQ(MaskText(0x80000001u), "-2147483647");
    // 5 is binary 101, so bits 0 and 2 are set and bit 1 is not.
    EXPECT_TRUE(MaskHas(5, 2));
    EXPECT_FALSE(MaskHas(5, 1));
    EXPECT_TRUE(MaskHas(1, 32)) << "bit i taken modulo 32";
}

// Each test first stores a device and a linkage record in the simulator, then opens the dialog,
// works its controls and reads the request the simulator received. The stores must come before the
// dialog, which reads both records while it opens.
class AlarmLinkageDlgTest : public SimPageTest {
protected:
    void StoreDevice(int channels, int outputs) {
        cmssim::SimElement info;
        info.Add("channelNum", channels);
        info.Add("doNum", outputs);
        // Filler for the rest of the record; the tests here depend on the two counts above alone.
        for (const char* field : {"manuInfo", "releaseDate", "devVersion", "hwVersion"}) info.Add(field, "x");
        for (const char* field : {"puType", "puSubType", "diNum", "RS485Num", "RS232Num"}) info.Add(field, 0);
        state->Store("DeviceInfo", kDevice, info);
    }
    // The key joins channel id and alarm kind, so a record is found only by a dialog opened for
    // the same kind. The mask text decides which rows of the record list start checked.
    void StoreLinkage(int kind, const char* recordMask) {
        state->Store("JointParameter", std::string(kGu) + "|" + std::to_string(kind),
                     LinkageSetting(kind, recordMask, 0));
    }
    // The cast yields null when the id is missing or belongs to another control class. Callers use
    // the result at once, so id and type must match the dialog.
    template <class T>
    T* Item(CAlarmLinkageDlg& dialog, int id) {
        return dynamic_cast<T*>(GetDlgItem(&dialog, id));
    }
    // Goes through the command message instead of calling ApplyLinkage, so the closing of the
    // dialog and its result are covered too.
    static void Ok(CAlarmLinkageDlg& dialog) { SendMessage(WindowHandle(&dialog), WM_COMMAND, IDC_PUBLIC_OK, 0); }
    // A real mouse click near the left edge, where a check box draws its mark, so the dialog's own
    // click handling runs. Setting the check from code would not show that select-all reaches the
    // list.
    static void ClickBox(CAlarmLinkageDlg& dialog, int id) {
        QWidget* box = GetDlgItem(&dialog, id);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
    }
    // The last Set's field, found in its group of the joint action; alarmType at the top.
    std::optional<std::string> Sent(const std::string& field) const {
        // With no Set recorded the result is empty, so comparing it with a text fails the
        // expectation instead of reading the back of an empty list.
        auto sets = sim.RequestsOfType("SetJointParameter");
        if (sets.empty()) return std::nullopt;
        // Kept in a named local because action below points into it and must stay valid through
        // the loop.
        const cmssim::SimElement fields = sets.back().message.Fields();
        if (field == "alarmType") return fields.ChildText(field);
        const cmssim::SimElement* action = fields.Child("jointAction");
        if (!action) return std::nullopt;
        // The groups are tried in order and the first one holding the field wins, so a name used
        // by two groups would report the earlier one.
        for (const cmssim::SimElement& group : action->Children())
            if (auto text = group.ChildText(field)) return text;
        return std::nullopt;
    }
    size_t Sets() const { return Count("SetJointParameter"); }
};

// The loaded record is changed in two places, the snapshot checks and the snapshot count, so OK
// has a difference to send. The fields left alone must come back in the same Set with the values
// that were read.
TEST_F(AlarmLinkageDlgTest, ShowsTheDeviceAndSendsOnlyAChangedRecord) {
    StoreDevice(4, 2);
    StoreLinkage(kAlarmKindVideoLoss, "5");
    CAlarmLinkageDlg dialog(Channel(), context, kAlarmKindVideoLoss);
    dialog.show();
    {
        EXPECT_EQ(LastField("GetDeviceInfo", "puId"), kDevice);
        EXPECT_EQ(LastField("GetJointParameter", "guId"), kGu);
        EXPECT_EQ(LastField("GetJointParameter", "alarmType"), "1");
        auto* outputs = Item<CZListCtrl>(dialog, CAlarmLinkageDlg::kOutputListId);
        auto* records = Item<CZListCtrl>(dialog, CAlarmLinkageDlg::kRecordListId);
        auto* snaps = Item<CZListCtrl>(dialog, CAlarmLinkageDlg::kSnapListId);
        ASSERT_EQ(outputs->GetItemCount(), 2);
        ASSERT_EQ(records->GetItemCount(), 4);
        ASSERT_EQ(snaps->GetItemCount(), 4);
        // Rows count from 0 and labels from 1, so row 1 reads "Output 2".
        EXPECT_EQ(outputs->GetItemText(1, 0), L"Output 2");
        EXPECT_EQ(records->GetItemText(0, 0), L"Channel 1");
        const bool recordChecks[] = {true, false, true, false};  // mask text 5
        for (int i = 0; i < 4; ++i) EXPECT_EQ(records->GetCheck(i) != 0, recordChecks[i]) << i;
        EXPECT_EQ(Item<CZCheckBox>(dialog, 2073)->GetCheck(), 1) << "both outputs are checked";
        // Two of the four record channels are checked, which is not enough for the select-all box.
        EXPECT_EQ(Item<CZCheckBox>(dialog, 2074)->GetCheck(), 0);
        EXPECT_EQ(Item<CZEdit>(dialog, 2080)->text(), "10");
        EXPECT_EQ(Item<CZEdit>(dialog, 2090)->text(), "3");
        // The folder is made first, since saving a picture does not create missing folders.
        QDir().mkpath(ZEVO_ARTIFACT_DIR);
        EXPECT_TRUE(dialog.grab().save(QString(ZEVO_ARTIFACT_DIR) + "/dialog_alarm_linkage.png"));

        ClickBox(dialog, 2075);  // select all snapshots
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(snaps->GetCheck(i)) << i;
        // The number at the start of the text counts and the letter is dropped: "12a" is sent as
        // 12.
        Item<CZEdit>(dialog, 2090)->setText("12a");
        Ok(dialog);
    }
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(Sets(), 1u);
    EXPECT_EQ(Sent("alarmType"), "1");
    EXPECT_EQ(Sent("snapTimes"), "12");
    // All four snapshot channels are checked: 1 + 2 + 4 + 8 = 15.
    EXPECT_EQ(Sent("snapEnableChannel"), "15");
    EXPECT_EQ(Sent("recordEnableChannel"), "5");
    EXPECT_EQ(Sent("beepEnable"), "1") << "as the device reported it";
    EXPECT_EQ(Sent("beepSecond"), "7");
    EXPECT_TRUE(context.messages.empty());
}

TEST_F(AlarmLinkageDlgTest, EveryControlShowsInsideTheDialog) {
    StoreDevice(4, 2);
    StoreLinkage(kAlarmKindMotion, "5");
    CAlarmLinkageDlg dialog(Channel(), context, kAlarmKindMotion);
    dialog.show();
    // Geometry is compared below, so the window has to be really on show before the controls are
    // measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect inside = dialog.rect();
    for (int id : {2071, 2144,          CAlarmLinkageDlg::kOutputListId,
                   2073, 2140,          2080,
                   2141, 2146,          CAlarmLinkageDlg::kRecordListId,
                   2074, 2103,          2088,
                   2104, 2148,          CAlarmLinkageDlg::kSnapListId,
                   2075, 2149,          2089,
                   2150, 2151,          2090,
                   2152, IDC_PUBLIC_OK, IDC_PUBLIC_CANCEL}) {
        QWidget* control = GetDlgItem(&dialog, id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(control->isVisible()) << id;
        EXPECT_FALSE(control->geometry().isEmpty()) << id;
        // A child's geometry is in its parent's coordinates, the same ones dialog.rect() uses, so
        // the two can be compared directly.
        EXPECT_TRUE(inside.contains(control->geometry())) << id;
    }
    EXPECT_FALSE(GetDlgItem(&dialog, 2070)->isVisible()) << "the beep box only carries the device's value";
    dialog.close();
}

// Three OKs in turn. While the read fails, the dialog stays open and sends nothing; after the read
// is healed, OK fetches and shows the record; the third finds nothing changed and closes with
// IDOK, again without a Set.
TEST_F(AlarmLinkageDlgTest, OkAfterAFailedReadSendsNothingAndReadsAgain) {
    StoreDevice(4, 2);
    StoreLinkage(kAlarmKindVideoLoss, "5");
    // Set before the dialog exists, because its first read happens while it opens.
    state->Fail("GetJointParameter", 6);
    CAlarmLinkageDlg dialog(Channel(), context, kAlarmKindVideoLoss);
    dialog.show();
    Ok(dialog);
    EXPECT_EQ(Sets(), 0u) << "a linkage never read is never sent";
    EXPECT_TRUE(dialog.isVisible());
    state->Heal("GetJointParameter");
    Ok(dialog);
    EXPECT_EQ(Sets(), 0u) << "the OK that read the record again sends nothing either";
    EXPECT_EQ(Item<CZListCtrl>(dialog, CAlarmLinkageDlg::kRecordListId)->GetItemCount(), 4) << "shown once, not twice";
    EXPECT_EQ(Item<CZEdit>(dialog, 2090)->text(), "3");
    Ok(dialog);
    EXPECT_EQ(Sets(), 0u);
    EXPECT_EQ(dialog.result(), IDOK);
}

TEST_F(AlarmLinkageDlgTest, UntouchedOkSendsNothingAndBitThirtyTwoIsNegative) {
    StoreDevice(32, 0);
    StoreLinkage(kAlarmKindInput, "0");
    CAlarmLinkageDlg dialog(Channel(), context, kAlarmKindInput);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(Item<CZListCtrl>(dialog, CAlarmLinkageDlg::kOutputListId)->GetItemCount(), 0);
    EXPECT_EQ(Item<CZCheckBox>(dialog, 2073)->GetCheck(), 1) << "an empty list counts as all checked";
    // TRUE means there is nothing left to save, not that something was sent: the record is
    // unchanged here and the Set count stays 0.
    EXPECT_EQ(dialog.ApplyLinkage(), TRUE);
    EXPECT_EQ(Sets(), 0u);

    auto* records = Item<CZListCtrl>(dialog, CAlarmLinkageDlg::kRecordListId);
    records->SetCheck(0);
    // Rows 0 and 31 set bits 0 and 31, giving 0x80000001, which is sent in its signed form below.
    records->SetCheck(31);
    EXPECT_EQ(dialog.ApplyLinkage(), TRUE);
    ASSERT_EQ(Sets(), 1u);
    EXPECT_EQ(Sent("recordEnableChannel"), "-2147483647");
    EXPECT_EQ(Sent("alarmType"), "3");
    dialog.close();
}

TEST_F(AlarmLinkageDlgTest, FailuresAreToldWithTheirCode) {
    StoreDevice(1000, 1000);
    StoreLinkage(kAlarmKindMotion, "1");
    {
        CAlarmLinkageDlg dialog(Channel(), context, kAlarmKindMotion);
        dialog.show();
        EXPECT_EQ(Item<CZListCtrl>(dialog, CAlarmLinkageDlg::kRecordListId)->GetItemCount(), kMaskItems)
            << "counts beyond the mask's 32 items are clamped";
        // The code given here does not appear in the message: a refused Set is told as -8020 and a
        // failed read as -8019.
        state->Fail("SetJointParameter", 5);
        // Makes the record differ from the one read. Without a change ApplyLinkage would send
        // nothing, return TRUE and never meet the refusal.
        Item<CZCheckBox>(dialog, 2071)->SetCheck(1);
        EXPECT_EQ(dialog.ApplyLinkage(), FALSE);
        ASSERT_EQ(context.messages.size(), 1u);
        EXPECT_EQ(context.messages[0].text, L"The alarm linkage could not be saved (-8020).");
        state->Heal("SetJointParameter");
        EXPECT_EQ(dialog.ApplyLinkage(), TRUE) << "the next OK sends again";
        dialog.close();
    }
    state->Fail("GetJointParameter", 6);
    CAlarmLinkageDlg failed(Channel(), context, kAlarmKindMotion);
    failed.show();
    // The context keeps the message of the first dialog, so this failure is the second entry.
    ASSERT_EQ(context.messages.size(), 2u);
    EXPECT_EQ(context.messages[1].text, L"The alarm linkage could not be read (-8019).");
    EXPECT_EQ(Item<CZListCtrl>(failed, CAlarmLinkageDlg::kRecordListId)->GetItemCount(), 0);
    failed.close();
}

}  // namespace
