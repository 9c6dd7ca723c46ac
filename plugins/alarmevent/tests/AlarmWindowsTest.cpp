// The alarm tab's windows headless with the shipped English texts, against
// the simulated CMS: the query form, the list with its paging bar, the
// ticker's hand-over, and the handling dialog (handle, re-open read-only).
// Screenshots go to the test artifacts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "command/IZevoCommand.h"
#include "controls/CZCheckBox.h"
#include "controls/CZEdit.h"
#include "controls/CZListCtrl.h"
#include "device/ZevoDevice.h"
#include "language/IZLanguage.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/alarmevent/dialogs/CAlarmInfoDlg.h"
#include "plugins/alarmevent/dialogs/CDealAlarmDlg.h"
#include "plugins/alarmevent/dialogs/CQueAlarmDlg.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/ConnectedChannel.h"
#include "tests/support/cms/HeldAnswer.h"
#include "tests/support/cms/SimAlarmStore.h"

namespace {

// The result of saving is ignored: a picture that can't be written does not fail the test.
void Save(QWidget* widget, const char* name) {
    widget->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/" + name));
}

// Every control a user can act on carries a name.
std::vector<std::string> Unnamed(QWidget* window) {
    std::vector<std::string> unnamed;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        const bool actionable = qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child) ||
                                qobject_cast<QComboBox*>(child) || qobject_cast<QTreeWidget*>(child);
        // Spin boxes and combo boxes hold line edits of their own, and Qt creates those. They are
        // left out, because the name belongs to the control around them.
        if (!actionable || qobject_cast<QLineEdit*>(child->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(child->parentWidget()) || qobject_cast<QComboBox*>(child->parentWidget()))
            continue;
        // Class names are collected instead of a count, so a failed comparison with the empty list
        // prints which kind of control lacks its name.
        if (child->accessibleName().isEmpty()) unnamed.push_back(child->metaObject()->className());
    }
    return unnamed;
}

// Runs `act` once the handling dialog is the modal window (requests before
// it keep the event loop running, so it is looked for until it is there).
void WhenDialogOpens(QTimer& timer, std::function<void(CDealAlarmDlg*)> act) {
    timer.setInterval(5);
    // The same timer is armed again for a second dialog. Without this the earlier handler would
    // still be connected and would run its checks on the new dialog too.
    QObject::disconnect(&timer, nullptr, nullptr, nullptr);
    QObject::connect(&timer, &QTimer::timeout, [&timer, act] {
        auto* dialog = dynamic_cast<CDealAlarmDlg*>(QApplication::activeModalWidget());
        // The dialog isn't there yet or isn't shown: the next tick looks again.
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before `act`, because `act` may wait for the CMS in an event loop of its own,
        // where another tick would start it a second time.
        timer.stop();
        act(dialog);
    });
    timer.start();
}

// The item must exist: topLevelItem gives null outside the list, and that is not checked here.
QString ItemText(CZListCtrl* list, int item, int column) { return list->topLevelItem(item)->text(column); }

}  // namespace

class AlarmWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        language = ZevoCreateLanguage();
        ASSERT_EQ(language->Load((std::string(ZEVO_BIN_DIR) + "/tav/language/culanguage_en.xml").c_str(), TRUE), 0);
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        // The alarms are dated today because the query form asks for the current day by default.
        alarms.SetFirstTime(QDate::currentDate().toString("yyyy-MM-dd 08:00:00").toStdString());
        // Ninety alarms at 40 a page make three pages of 40, 40 and 10. They are in the store
        // before the channel connects, so the tests get them by query.
        for (int i = 0; i < 90; ++i) alarms.PushNext();
        ASSERT_NO_FATAL_FAILURE(ConnectChannel(sim, channel));
        config = CreateDevConfig();
        ASSERT_EQ(config->Attach(channel, "", "", "session-7"), 0);
    }
    void TearDown() override {
        // The configuration was attached to the channel, so it is released before it.
        if (config) config->Release();
        if (channel) channel->Release();
        language->Release();
    }
    // Collects the texts the windows would show, so no message box blocks a test. The sink holds
    // `this` and must not outlive the fixture.
    AlarmMessageSink Messages() {
        return
            [this](const std::wstring& text, UINT) { messages.push_back(QString::fromStdWString(text).toStdString()); };
    }

    IZLanguage* language = nullptr;
    cmssim::CmsSimulator sim;
    cmssim::SimAlarmStore alarms{sim};
    IZevoCommand* channel = nullptr;
    IDeviceConfig* config = nullptr;
    std::vector<std::string> messages;
};

TEST_F(AlarmWindowsTest, QueryFormBuildsTheRecordOrSaysWhyNot) {
    std::vector<AlarmQuery> queries;
    CQueAlarmDlg form(Messages(), [&](const AlarmQuery& query) { queries.push_back(query); });
    form.resize(250, 340);
    form.show();
    EXPECT_EQ(Unnamed(&form), std::vector<std::string>{});
    Save(&form, "alarm-query-form.png");

    // Goes through the button itself, which checks its connection to OnQuery as well as the record
    // that OnQuery builds.
    static_cast<QAbstractButton*>(GetDlgItem(&form, CQueAlarmDlg::kQueryId))->click();
    ASSERT_EQ(queries.size(), 1u);
    const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    // Untouched date fields cover the whole current day, from its first to its last second.
    EXPECT_EQ(std::string(queries[0].begin), today + " 00:00:00");
    EXPECT_EQ(std::string(queries[0].end), today + " 23:59:59");
    EXPECT_EQ(queries[0].alarmType, 15);
    EXPECT_EQ(queries[0].alarmState, 3);
    EXPECT_EQ(queries[0].pageSize, 40);

    // With no type left checked, OnQuery gives one message and returns false without calling the
    // query callback.
    for (int id : {2009, 2007, 2010, 2008}) static_cast<CZCheckBox*>(GetDlgItem(&form, id))->SetCheck(0);
    EXPECT_FALSE(form.OnQuery());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Choose at least one alarm type.");
    // One type is chosen again so that the check of the time span is reached; otherwise the
    // missing type would still be the reason for refusal.
    static_cast<CZCheckBox*>(GetDlgItem(&form, 2009))->SetCheck(1);
    // The begin date is still today, so an end eight days later exceeds the limit of seven.
    static_cast<QDateEdit*>(GetDlgItem(&form, CQueAlarmDlg::kEndDateId))->setDate(QDate::currentDate().addDays(8));
    EXPECT_FALSE(form.OnQuery());
    EXPECT_EQ(messages.back(), "A query may span at most 7 days.");
    // The single query is the one from the click; the two refused attempts added none.
    EXPECT_EQ(queries.size(), 1u);

    // The Chinese texts in the same form.
    ASSERT_EQ(language->Load((std::string(ZEVO_BIN_DIR) + "/tav/language/culanguage_cn.xml").c_str(), TRUE), 0);
    // A second form is built after the Chinese file is loaded, so its controls are created with
    // those texts.
    CQueAlarmDlg chinese(Messages(), [](const AlarmQuery&) {});
    chinese.resize(250, 340);
    chinese.show();
    EXPECT_EQ(static_cast<QAbstractButton*>(GetDlgItem(&chinese, 2009))->text(), QString::fromUtf8("移动侦测"));
    Save(&chinese, "alarm-query-form-cn.png");
    // Puts the English texts back, so the Chinese ones don't stay loaded beyond this check.
    ASSERT_EQ(language->Load((std::string(ZEVO_BIN_DIR) + "/tav/language/culanguage_en.xml").c_str(), TRUE), 0);
}

TEST_F(AlarmWindowsTest, ListPagesThroughTheCmsAndShowsAHandOver) {
    CAlarmInfoDlg list(config, Messages());
    list.SetSession("0;7;", "operator-1");
    list.resize(900, 500);
    list.show();
    EXPECT_EQ(Unnamed(&list), std::vector<std::string>{});
    // The form is never shown here. OnQuery passes its record straight to the list, and the first
    // page is already there when it returns, as the checks below rely on.
    CQueAlarmDlg form(Messages(), [&](const AlarmQuery& query) { list.NewQuery(query); });
    ASSERT_TRUE(form.OnQuery());
    const auto display = [&] { return static_cast<QLineEdit*>(GetDlgItem(&list, CAlarmInfoDlg::kDisplayId))->text(); };
    const auto button = [&](int id) { return static_cast<QAbstractButton*>(GetDlgItem(&list, id)); };
    // 90 alarms divided by 40 a page, rounded up, give 3 pages.
    EXPECT_EQ(display(), "1/3");
    EXPECT_EQ(list.List()->topLevelItemCount(), 40);
    EXPECT_EQ(ItemText(list.List(), 0, 4), "Motion detection");
    EXPECT_EQ(ItemText(list.List(), 1, 4), "Video loss");
    EXPECT_EQ(ItemText(list.List(), 0, 5), "Untreated");
    // The type names fit their column, as wide as the language needs.
    for (int row = 0; row < 2; ++row)
        EXPECT_LT(list.List()->fontMetrics().horizontalAdvance(ItemText(list.List(), row, 4)),
                  list.List()->columnWidth(4) - 8)
            << ItemText(list.List(), row, 4).toStdString() << " is cut";
    EXPECT_FALSE(button(CAlarmInfoDlg::kPreviousId)->isEnabled());
    // A full page's columns, the widened type column among them, fit beside the vertical bar.
    const QTreeWidget& rows = *list.List();
    // All columns, the vertical bar and the frame on both sides must fit in the width; if they
    // were wider, part of the columns would be out of sight.
    EXPECT_LE(rows.header()->length() + rows.verticalScrollBar()->sizeHint().width() + 2 * rows.frameWidth(),
              rows.width());
    Save(&list, "alarm-list.png");

    button(CAlarmInfoDlg::kNextId)->click();
    EXPECT_EQ(display(), "2/3");
    // Column 0 numbers the alarms through the whole result, not within the page: 40 on page 1, so
    // page 2 starts at 41.
    EXPECT_EQ(ItemText(list.List(), 0, 0), "41");
    button(CAlarmInfoDlg::kLastId)->click();
    EXPECT_EQ(display(), "3/3");
    // The last page holds what is left: 90 - 2 * 40 = 10.
    EXPECT_EQ(list.List()->topLevelItemCount(), 10);
    EXPECT_FALSE(button(CAlarmInfoDlg::kNextId)->isEnabled());
    button(CAlarmInfoDlg::kFirstId)->click();
    static_cast<QLineEdit*>(GetDlgItem(&list, CAlarmInfoDlg::kPageBoxId))->setText("2");
    button(CAlarmInfoDlg::kGoId)->click();
    EXPECT_EQ(display(), "2/3");
    // Five pages were shown (1, 2, 3, 1, 2) with one request for each different page.
    EXPECT_EQ(sim.RequestsOfType("GetAlarm").size(), 3u);  // pages 1 and 2 again came from the cache
    EXPECT_TRUE(messages.empty());

    // Zeroed first, so the fields not set below are empty and not random memory.
    AlarmRecord pushed{};
    std::snprintf(pushed.alarmId, sizeof pushed.alarmId, "PUSHED");
    pushed.alarmType = 3;
    // Two records with the same id stay two rows: a hand-over isn't checked for duplicates.
    list.HandOver({pushed, pushed});
    // A hand-over is one complete page with no query behind it, so there is nothing to page to and
    // the paging controls are locked.
    EXPECT_EQ(display(), "1/1");
    EXPECT_EQ(list.List()->topLevelItemCount(), 2);
    EXPECT_EQ(ItemText(list.List(), 0, 4), "Alarm input");
    for (int id : {CAlarmInfoDlg::kFirstId, CAlarmInfoDlg::kNextId, CAlarmInfoDlg::kGoId})
        EXPECT_FALSE(button(id)->isEnabled());
    EXPECT_TRUE(static_cast<QLineEdit*>(GetDlgItem(&list, CAlarmInfoDlg::kPageBoxId))->isReadOnly());

    // A failed page keeps the page and tells the code.
    ASSERT_TRUE(form.OnQuery());
    // The answer is replaced only after page 1 has arrived. Page 2 was cached for the earlier
    // query, yet the click asks the CMS again, so a new query must not reuse old pages.
    sim.SetAnswer("GetAlarm", cmssim::SimMessage("GetAlarmResponse"));
    button(CAlarmInfoDlg::kNextId)->click();
    EXPECT_EQ(display(), "1/3");
    ASSERT_EQ(messages.size(), 1u);
    // Only the start of the code is compared, so any code beginning with -80 passes.
    EXPECT_NE(messages[0].find("could not be read (-80"), std::string::npos) << messages[0];
}

TEST_F(AlarmWindowsTest, HandlingDialogHandlesAndReopensReadOnly) {
    CAlarmInfoDlg list(config, Messages());
    list.SetSession("7", "operator-1");
    list.resize(900, 500);
    list.show();
    CQueAlarmDlg form(Messages(), [&](const AlarmQuery& query) { list.NewQuery(query); });
    ASSERT_TRUE(form.OnQuery());

    // The checks of the dialog run inside a timer callback. If no dialog opened they would be
    // skipped without a failure, so this flag proves that they ran.
    bool sawDialog = false;
    QTimer watch;
    // Armed before OpenRow, which returns only once the modal dialog has closed; after that call
    // it would be too late.
    WhenDialogOpens(watch, [&](CDealAlarmDlg* dialog) {
        sawDialog = true;
        EXPECT_EQ(Unnamed(dialog), std::vector<std::string>{});
        EXPECT_EQ(static_cast<QLineEdit*>(GetDlgItem(dialog, CDealAlarmDlg::kUserEditId))->text(), "operator-1");
        EXPECT_FALSE(dialog->OnDeal());  // no note yet
        EXPECT_EQ(messages.back(), "Write a remark first.");
        auto* note = static_cast<QPlainTextEdit*>(GetDlgItem(dialog, CDealAlarmDlg::kNoteEditId));
        note->setPlainText(" \n  ");
        // Emptied so that the next check can't pass on the message left by the first attempt.
        messages.clear();
        EXPECT_FALSE(dialog->OnDeal()) << "a blank note is no note";
        EXPECT_EQ(messages.back(), "Write a remark first.");
        // The box keeps what the handling record keeps: 255 bytes, 85 Chinese characters.
        note->setPlainText(QString(300, QChar(0x95E8)));
        // Each of these characters takes 3 bytes in UTF-8, so 255 / 3 = 85 of the 300 stay.
        EXPECT_EQ(note->toPlainText().size(), 85);
        EXPECT_GT(note->height(), 2 * note->fontMetrics().lineSpacing()) << "a note of several lines";
        // The text holds a single backslash and a colon, which must come back unchanged from the
        // CMS.
        note->setPlainText("Door checked: C:\\gate");
        Save(dialog, "alarm-handling.png");
        // Accepting the handling closes the dialog, which lets OpenRow below return.
        EXPECT_TRUE(dialog->OnDeal());
    });
    list.OpenRow(2);
    ASSERT_TRUE(sawDialog);
    EXPECT_EQ(ItemText(list.List(), 2, 5), "Treated");
    // Row 2 of the first page is entry 2 of the simulated store, so the note is checked where the
    // CMS keeps it.
    EXPECT_EQ(alarms.Alarms()[2].description, "Door checked: C:\\gate");

    // Through the cache and back it stays treated; re-opened it is read-only.
    static_cast<QAbstractButton*>(GetDlgItem(&list, CAlarmInfoDlg::kNextId))->click();
    // Page 1 is drawn again from the cache here; had the handling changed only the visible row, it
    // would read "Untreated" again.
    static_cast<QAbstractButton*>(GetDlgItem(&list, CAlarmInfoDlg::kFirstId))->click();
    EXPECT_EQ(ItemText(list.List(), 2, 5), "Treated");
    sawDialog = false;
    WhenDialogOpens(watch, [&](CDealAlarmDlg* dialog) {
        sawDialog = true;
        auto* note = static_cast<QPlainTextEdit*>(GetDlgItem(dialog, CDealAlarmDlg::kNoteEditId));
        EXPECT_TRUE(note->isReadOnly());
        EXPECT_EQ(note->toPlainText(), "Door checked: C:\\gate");
        // This is the user the CMS reports for the handling, not the session's operator-1.
        EXPECT_EQ(static_cast<QLineEdit*>(GetDlgItem(dialog, CDealAlarmDlg::kUserEditId))->text(), "admin");
        EXPECT_FALSE(dialog->OkButton().isVisible());
        Save(dialog, "alarm-handled.png");
        // Ends the modal dialog; without it OpenRow would not return.
        dialog->OnCancel();
    });
    list.OpenRow(2);
    EXPECT_TRUE(sawDialog);

    // Without the right nothing opens.
    list.SetSession("17;", "operator-1");
    // The rights are now "17;", which contains the digit 7 but not the entry 7, so rights must be
    // compared as whole entries.
    list.OpenRow(3);
    EXPECT_EQ(messages.back(), "You do not have the right to do this.");
}

// The alarm tab closes (its window with the list goes) while the list waits
// for the CMS: for a page, for an alarm's handling state before the handling
// dialog, or for the handling the dialog sends. The waiting code finds its
// window gone and stops; nothing freed is written.
TEST_F(AlarmWindowsTest, TheTabClosesWhileTheListWaitsForTheCms) {
    // One case: the request whose answer is held back, and the action on the list that sends it.
    struct Wait {
        const char* type;
        std::function<void(CAlarmInfoDlg&)> step;
    };
    // Lives outside the table because the step for "DealAlarm" captures it by reference, and the
    // loop stops it after each case.
    QTimer dialogWatch;
    const Wait waits[] = {
        {"GetAlarm",
         [](CAlarmInfoDlg& list) {
             // Each case has a new list with only page 1 read, so going on needs a request.
             static_cast<QAbstractButton*>(GetDlgItem(&list, CAlarmInfoDlg::kNextId))->click();
         }},
        {"GetAlarmState",  // asked of a treated alarm only
         [](CAlarmInfoDlg& list) {
             static_cast<QAbstractButton*>(GetDlgItem(&list, CAlarmInfoDlg::kLastId))->click();
             for (int item = 0; item < list.List()->topLevelItemCount(); ++item)
                 if (ItemText(list.List(), item, 5) == "Treated") {
                     // OpenRow takes the number stored with the item. On a later page that need
                     // not be its position among the visible rows.
                     list.OpenRow(static_cast<int>(list.List()->GetItemData(item)));
                     // The tab closes during OpenRow, so the list may be gone already. Going round
                     // the loop again would read a destroyed object.
                     return;
                 }
             ADD_FAILURE() << "no treated alarm on the page";
         }},
        {"DealAlarm",
         [&](CAlarmInfoDlg& list) {
             WhenDialogOpens(dialogWatch, [](CDealAlarmDlg* dialog) {
                 static_cast<QPlainTextEdit*>(GetDlgItem(dialog, CDealAlarmDlg::kNoteEditId))->setPlainText("Checked");
                 // The tab goes while this call waits for its answer, so nothing may touch the
                 // dialog after it.
                 dialog->OnDeal();
             });
             list.OpenRow(2);
         }},
    };
    const std::string first = QDate::currentDate().toString("yyyy-MM-dd 08:00:00").toStdString();
    // There are now 92 alarms, so the last page holds 12. Minute 2 is among the first twelve by
    // time and minute 88 among the last twelve, so either sort order puts one there.
    for (int minutes : {2, 88}) {  // one of them on the last page, whatever the order
        cmssim::SimAlarm treated;
        treated.alarmId = "TREATED-" + std::to_string(minutes);
        treated.alarmTime = cmssim::SimAlarmStore::TimeAfter(first, minutes);
        treated.state = 2;
        treated.dealUser = "admin";
        treated.description = "Seen";
        alarms.Add(treated);
    }
    for (const Wait& wait : waits) {
        SCOPED_TRACE(wait.type);
        auto tab = std::make_unique<QWidget>();  // the tab's window, the list's parent
        // The tab owns the list as its Qt parent. The QPointer turns null when the list is
        // destroyed, which makes its end visible to the test.
        QPointer<CAlarmInfoDlg> list = new CAlarmInfoDlg(config, Messages(), tab.get());
        list->SetSession("7", "operator-1");
        list->resize(900, 500);
        tab->show();
        CQueAlarmDlg form(Messages(), [&](const AlarmQuery& query) { list->NewQuery(query); });
        ASSERT_TRUE(form.OnQuery());
        // Only messages from the wait itself count below.
        messages.clear();
        // The step runs until its request waits for the held answer; then the tab is destroyed
        // inside that wait. The result tells whether this really happened, since a step that sent
        // no such request would prove nothing.
        const bool closedInWait = cmssim::RunInsideHeldAnswer(
            sim, wait.type, [&] { wait.step(*list); }, [&] { tab.reset(); });
        // If no dialog came, the timer would still be ticking and could act on a dialog of a later
        // case.
        dialogWatch.stop();
        EXPECT_TRUE(closedInWait);
        EXPECT_TRUE(list.isNull());
        EXPECT_TRUE(messages.empty()) << messages.front();  // no failure told from a window that is gone
    }
}
