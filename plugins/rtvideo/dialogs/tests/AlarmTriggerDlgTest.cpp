// The alarm output trigger: the record from the dialog's texts, and the
// command against the simulated CMS (sent once, closing on success; a refusal
// told with its code's text or the dialog's own, the dialog staying open).
#include <QTest>

#include "controls/CZEdit.h"
#include "pages/tests/PageTestSupport.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/dialogs/CAlarmTriggerDlg.h"

namespace {

// The number at the start of the time text counts, so " 12s" gives 12, and it must be above zero.
// Backslashes are taken out of the remark. A refused row leaves both time and data empty, even
// though a remark was given.
TEST(TriggerRecord, TimeAndRemark) {
    const struct {
        const wchar_t* time;
        const wchar_t* remark;
        bool built;
        int32_t timeLen;
        std::string data;
    } cases[] = {
        {L"5", L"", true, 5, ""},    {L" 12s", L"door\\ left\\\\ open", true, 12, "door left open"},
        {L"0", L"x", false, 0, ""},  {L"", L"x", false, 0, ""},
        {L"-3", L"x", false, 0, ""}, {L"ab", L"x", false, 0, ""},
    };
    for (const auto& c : cases) {
        // Names the row in a failure, since all rows share the same expectations.
        SCOPED_TRACE(testing::Message() << "time '" << QString::fromWCharArray(c.time).toStdString() << "'");
        // A zeroed record for each row, so nothing left by the row before can satisfy a check.
        AlarmLinkIOParam record{};
        EXPECT_EQ(BuildTriggerRecord(c.time, c.remark, record), c.built);
        EXPECT_EQ(record.timeLen, c.timeLen);
        EXPECT_EQ(std::string(record.data), c.data);
    }
    AlarmLinkIOParam record{};
    // Each of these characters takes two bytes. 255 bytes would hold 127 of them and half of the
    // next, so the cut falls back to 127 * 2 = 254.
    ASSERT_TRUE(BuildTriggerRecord(L"1", std::wstring(200, L'\u00e9'), record));  // 400 bytes of UTF-8
    EXPECT_EQ(std::string(record.data).size(), 254u) << "cut to 255 bytes without splitting a character";
}

class AlarmTriggerDlgTest : public SimPageTest {
protected:
    // Waits until the window is exposed, so callers can measure controls and type into them
    // straight away. The caller owns the dialog.
    std::unique_ptr<CAlarmTriggerDlg> Open() {
        // The panel binds the shared object before it opens the dialog.
        context.m_device->Attach(context.m_channel, "", "1000", context.SessionId().c_str());
        auto dialog = std::make_unique<CAlarmTriggerDlg>(context, "ZV00000000000042-AO-0-01", "1000", "1000");
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // The cast is unchecked: pass only ids of edit controls that exist in the dialog.
    CZEdit* Edit(CAlarmTriggerDlg& dialog, int id) { return static_cast<CZEdit*>(GetDlgItem(&dialog, id)); }
};

TEST_F(AlarmTriggerDlgTest, EveryControlShowsInsideTheDialog) {
    auto dialog = Open();
    const QRect inside = dialog->rect();
    for (int id : {2178, CAlarmTriggerDlg::kTimeEditId, 2226, 2227, CAlarmTriggerDlg::kRemarkEditId, IDC_PUBLIC_OK,
                   IDC_PUBLIC_CANCEL}) {
        QWidget* control = GetDlgItem(dialog.get(), id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(control->isVisible()) << id;
        EXPECT_FALSE(control->geometry().isEmpty()) << id;
        EXPECT_TRUE(inside.contains(control->geometry())) << id;
    }
    // An edit has no caption of its own, so this name is what assistive tools can announce for it.
    EXPECT_EQ(GetDlgItem(dialog.get(), CAlarmTriggerDlg::kTimeEditId)->accessibleName(), "Output time");
    EXPECT_EQ(GetDlgItem(dialog.get(), CAlarmTriggerDlg::kRemarkEditId)->accessibleName(), "Remark");
}

TEST_F(AlarmTriggerDlgTest, InitialValuesSendFiveSecondsAndClose) {
    auto dialog = Open();
    EXPECT_EQ(Edit(*dialog, CAlarmTriggerDlg::kTimeEditId)->text(), "5");
    // Called directly rather than through the OK button; it sends the command, sets the dialog's
    // result and reports success in one step.
    EXPECT_EQ(dialog->SendTrigger(), TRUE);
    ASSERT_EQ(Count("AlarmLinkIO"), 1u);
    EXPECT_EQ(LastField("AlarmLinkIO", "timeLen"), "5");
    EXPECT_EQ(LastField("AlarmLinkIO", "guId"), "ZV00000000000042-AO-0-01");
    EXPECT_EQ(dialog->result(), IDOK);
    EXPECT_TRUE(context.messages.empty());
}

TEST_F(AlarmTriggerDlgTest, NoTimeOrARefusalIsToldAndTheDialogStays) {
    auto dialog = Open();
    // BuildTriggerRecord refuses a time of 0, so the operator is told before any command goes out.
    Edit(*dialog, CAlarmTriggerDlg::kTimeEditId)->setText("0");
    EXPECT_EQ(dialog->SendTrigger(), FALSE);
    EXPECT_EQ(Count("AlarmLinkIO"), 0u);
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].flags, 0x40u);

    // Emptied first, because the "0" still in the field would take up one of the two characters
    // allowed.
    Edit(*dialog, CAlarmTriggerDlg::kTimeEditId)->clear();
    QTest::keyClicks(Edit(*dialog, CAlarmTriggerDlg::kTimeEditId), "123");
    EXPECT_EQ(Edit(*dialog, CAlarmTriggerDlg::kTimeEditId)->text(), "12") << "two characters at most";
    state->Fail("AlarmLinkIO", 77);
    EXPECT_EQ(dialog->SendTrigger(), FALSE);
    ASSERT_EQ(context.messages.size(), 2u);
    EXPECT_EQ(context.messages[1].text, L"The alarm output could not be triggered.") << "no Z77 text";
    // Replaces the failure set above for the same request. The text is looked up by the code
    // without its sign, so -8001 finds one where 77 did not, and the dialog's own sentence is not
    // used.
    state->Fail("AlarmLinkIO", -8001);
    EXPECT_EQ(dialog->SendTrigger(), FALSE);
    ASSERT_EQ(context.messages.size(), 3u);
    EXPECT_EQ(context.messages[2].text, L"The request is not valid.") << "Z8001 has a text";
    EXPECT_TRUE(dialog->isVisible());
}

}  // namespace
