// The wall tab's matrix keyboard headless against the simulated CMS and a
// real pseudo-terminal pair: the serial dialog's settings, opening a typed
// path, the running port shown disabled, failures explained, key frames
// reaching the wall and the screen panel, a port error closing the keyboard
// and telling the operator, and the stored settings opening the port at start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "command/IZevoCommand.h"
#include "controls/CImgButton.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZListCtrl.h"
#include "nodetree/IZNodeTree.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/api/IZClientTable.h"
#include "plugins/tvwall/CTVWallTable.h"
#include "plugins/tvwall/dialogs/CKeyIDCfgDlg.h"
#include "plugins/tvwall/dialogs/CMKeyboardCfgDlg.h"
#include "plugins/tvwall/dialogs/CSerialPortDlg.h"
#include "plugins/tvwall/dialogs/CWallKeyboard.h"
#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/tests/WallCmsStart.h"
#include "plugins/tvwall/view/CMatrixConfig.h"
#include "plugins/tvwall/view/CMatrixShow.h"
#include "plugins/tvwall/view/CScreen.h"
#include "plugins/tvwall/view/CWallConfigWnd.h"
#include "tests/support/PluginTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/HeldAnswer.h"
#include "tests/support/cms/SimOrganisation.h"
#include "tests/support/cms/SimTreeHandlers.h"
#include "tests/support/cms/SimWallStore.h"
#include "tests/support/peers/SerialPairTest.h"

static std::vector<uint8_t> KeyFrames(const std::vector<uint8_t>& keys) {
    std::vector<uint8_t> bytes;
    for (uint8_t key : keys)
        for (uint8_t edge : {0x01, 0x00}) bytes.insert(bytes.end(), {0xCC, 0xDD, 0x05, key, edge});
    return bytes;
}

class KeyboardWindowsTest : public SerialPairTest {
protected:
    void SetUp() override {
        SerialPairTest::SetUp();
        LoadEnglishTexts();
        ASSERT_NO_FATAL_FAILURE(StartWallCms(sim, store, channel));
        table = new CTVWallTable([] { return ZCreatePlayWnd(); });
        const RECT rect{0, 0, 1200, 800};
        ASSERT_EQ(table->Create(WindowHandle(&host), &rect, 1), 0);
        ASSERT_EQ(table->Init(channel, "session-3", "1000", "Head office", "1", "Head office", "1;4;"), 0);
        view = table->View();
        view->SetKeyboardIconSink([this](int state) { icons.push_back(state); });
        host.resize(1200, 800);
        host.show();
        table->show();
        view->resize(1200, 800);
        // The keyboard is set up at once; the wall list and the first wall's
        // screens arrive from a worker after it.
        ASSERT_TRUE(DispatchUntil([this] { return Keyboard().IsSetUp() && WallPanel().Screens().size() == 9; }, 10))
            << "the first load";
    }
    void TearDown() override {
        if (table) table->Close();
        // What the close's waits held back runs after them, a turn at a time
        // (the play window deletes itself on the turn after its widget goes).
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
            DispatchPending();
        }
        if (channel) channel->Release();
        SerialPairTest::TearDown();
    }
    CWallPanel& WallPanel() { return view->Show().Wall(); }
    CScreenPanel& Panel() { return view->Show().Screen(); }
    CWallKeyboard& Keyboard() { return view->ConfigPane().WallPane().Keyboard(); }
    CSerialPortDlg& Dialog() {
        view->SerialButton().click();
        CSerialPortDlg* dialog = Keyboard().SerialDialog();
        EXPECT_NE(dialog, nullptr);
        DispatchUntil([dialog] { return dialog->IsInitialised(); }, 5);
        return *dialog;
    }
    CImgButton* OpenClose(CSerialPortDlg& dialog) {
        return static_cast<CImgButton*>(GetDlgItem(&dialog, CSerialPortDlg::kOpenCloseId));
    }
    // The camera key-number dialog of the session, shown with its list read.
    std::unique_ptr<CMKeyboardCfgDlg> OpenKeyNumbers() {
        TableSession session;
        session.command = channel;
        session.sessionId = "session-3";
        session.domainId = "1000";
        auto dialog = std::make_unique<CMKeyboardCfgDlg>(*view, session, true, view);
        dialog->show();
        EXPECT_TRUE(DispatchUntil([&] { return dialog->ListCtrl() != nullptr && !dialog->Loading(); }, 20));
        return dialog;
    }
    bool Write(const std::vector<uint8_t>& keys) {
        const std::vector<uint8_t> bytes = KeyFrames(keys);
        return WriteAll(m_far, bytes.data(), bytes.size());
    }

    QWidget host;
    cmssim::CmsSimulator sim;
    cmssim::SimWallStore store{sim};
    IZevoCommand* channel = nullptr;
    CTVWallTable* table = nullptr;
    CTVWallView* view = nullptr;
    std::vector<int> icons;
};

TEST_F(KeyboardWindowsTest, TheDialogOpensATypedPathAndKeysPlayOnTheWall) {
    EXPECT_FALSE(view->SerialButton().isHidden());
    // A stored baud rate that is not listed selects the first entry.
    const ST_SERIAL_CONFIG stored{1, 12345, 7, 2, 0};
    Keyboard().Config().SetSerialConfig(0, &stored);
    CSerialPortDlg& dialog = Dialog();
    EXPECT_EQ(dialog.Combo(CSerialPortDlg::kBaudId)->currentText(), "110");
    EXPECT_EQ(dialog.Combo(CSerialPortDlg::kDataBitsId)->currentText(), "7");
    EXPECT_EQ(dialog.Combo(CSerialPortDlg::kParityId)->currentData().toInt(), 2);
    EXPECT_EQ(dialog.ChosenPath(), "/dev/ttyS0");  // port 1 without a stored path
    EXPECT_EQ(OpenClose(dialog)->text(), "Open");

    dialog.Combo(CSerialPortDlg::kPortId)->setEditText(QString::fromStdString(PortPath()));
    dialog.Combo(CSerialPortDlg::kBaudId)->setCurrentText("115200");
    OpenClose(dialog)->click();
    ASSERT_TRUE(Keyboard().IsOpen()) << dialog.FailureText().toStdString();
    EXPECT_EQ(OpenClose(dialog)->text(), "Close");
    EXPECT_FALSE(dialog.Combo(CSerialPortDlg::kPortId)->isEnabled());
    EXPECT_EQ(icons.back(), kKeyboardIconOpen);
    ST_SERIAL_CONFIG saved{};
    int autoOpen = -1;
    Keyboard().Config().GetSerialConfig(saved, autoOpen);
    EXPECT_EQ(saved.baudRate, 115200);
    EXPECT_EQ(saved.port, 0);  // not a ttyS device: the path says which
    EXPECT_EQ(Keyboard().Config().GetSerialPath(), PortPath());

    // Screen 12 (id 102) shown in the panel: 1 2 C1 5 E3 1 C2 plays the gate camera on window 5.
    WallPanel().Select(WallPanel().FindScreen(102));
    view->EnterSelectedScreen();
    ASSERT_TRUE(Write({0xA1, 0xA2, 0xC1, 0xA5, 0xE3, 0xA1, 0xC2}));
    ASSERT_TRUE(DispatchUntil([this] { return store.Screen(102).cells.count(4) == 1; }, 20)) << store.Describe();
    EXPECT_TRUE(DispatchUntil([this] { return Panel().CellText(4).find("Gate camera") != std::string::npos; }, 10))
        << Panel().CellText(4);
    // 4 E3 E3 on the shown screen: the panel and the mode bar take four windows.
    ASSERT_TRUE(Write({0xA4, 0xE3, 0xE3}));
    EXPECT_TRUE(DispatchUntil([this] { return store.Screen(102).divisionId == 2 && Panel().CellCount() == 4; }, 20));

    // Shut and opened again while the port runs: the running settings, disabled.
    dialog.close();
    DispatchUntil([this] { return Keyboard().SerialDialog() == nullptr; }, 5);
    CSerialPortDlg& again = Dialog();
    EXPECT_EQ(again.ChosenPath(), PortPath());
    EXPECT_EQ(again.Combo(CSerialPortDlg::kBaudId)->currentText(), "115200");
    EXPECT_FALSE(again.Combo(CSerialPortDlg::kBaudId)->isEnabled());
    OpenClose(again)->click();
    EXPECT_FALSE(Keyboard().IsOpen());
    EXPECT_TRUE(again.Combo(CSerialPortDlg::kBaudId)->isEnabled());
    EXPECT_EQ(icons.back(), kKeyboardIconClosed);
}

TEST_F(KeyboardWindowsTest, APortThatDoesNotOpenSaysWhy) {
    CSerialPortDlg& dialog = Dialog();
    const std::string longPath = "/nonexistent/" + std::string(60, 'x') + "/serial/by-id/usb-matrix-keyboard-port0";
    const struct {
        std::string path;
        int stopBits;  // 1: 1.5 stop bits, which a pseudo-terminal refuses
        const char* reason;
    } cases[] = {{"/nonexistent/tty", 0, "com_fault_missing"},
                 {longPath, 0, "com_fault_missing"},
                 {PortPath(), 1, "com_fault_settings"}};
    const auto* label = dynamic_cast<const QLabel*>(GetDlgItem(&dialog, CSerialPortDlg::kFailureId));
    ASSERT_NE(label, nullptr);
    for (const auto& each : cases) {
        dialog.Combo(CSerialPortDlg::kPortId)->setEditText(QString::fromStdString(each.path));
        dialog.Combo(CSerialPortDlg::kStopBitsId)->setCurrentIndex(each.stopBits);
        OpenClose(dialog)->click();
        EXPECT_FALSE(Keyboard().IsOpen());
        // The path once, then the reason in the operator's language.
        const std::string text = dialog.FailureText().remove(QChar(0x200B)).toStdString();
        EXPECT_EQ(text, each.path + " could not be opened: " + Keyboard().View().Text("TVWall", each.reason));
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "the whole text shows: " << text;
        EXPECT_EQ(OpenClose(dialog)->text(), "Open");
    }
}

TEST_F(KeyboardWindowsTest, APortErrorClosesTheKeyboardAndTellsTheOperator) {
    CSerialPortDlg& dialog = Dialog();
    dialog.Combo(CSerialPortDlg::kPortId)->setEditText(QString::fromStdString(PortPath()));
    OpenClose(dialog)->click();
    ASSERT_TRUE(Keyboard().IsOpen());
    close(m_far);
    m_far = -1;
    m_pair.Stop();
    ASSERT_TRUE(DispatchUntil([this] { return !Keyboard().IsOpen(); }, 20));
    EXPECT_EQ(Keyboard().LastMessage().rfind("The matrix keyboard port failed (error ", 0), 0u)
        << Keyboard().LastMessage();
    EXPECT_FALSE(dialog.ShowsOpen());
    EXPECT_EQ(OpenClose(dialog)->text(), "Open");
    EXPECT_EQ(icons.back(), kKeyboardIconClosed);
}

TEST_F(KeyboardWindowsTest, StoredSettingsOpenThePortAtStart) {
    const ST_SERIAL_CONFIG stored{0, 9600, 8, 0, 0};
    Keyboard().Config().SetSerialConfig(1, &stored);
    Keyboard().Config().SetSerialPath(PortPath());
    Keyboard().Setup();
    ASSERT_TRUE(Keyboard().IsOpen()) << Keyboard().LastError();
    EXPECT_EQ(Keyboard().OpenPath(), PortPath());
    ASSERT_TRUE(Write({0xA1, 0xA3, 0xC1, 0xA2, 0xC2}));
    EXPECT_TRUE(DispatchUntil([this] { return store.Screen(103).cells.count(0) == 1; }, 20)) << store.Describe();
}

TEST_F(KeyboardWindowsTest, KeyNumbersOfScreensToursAndGroups) {
    std::vector<std::string> failures;
    view->SetFailureSink([&](const std::string& text) { failures.push_back(text); });
    auto edit = [this](KeyIdKind kind, int id, int twId, int current, const char* typed) {
        auto dialog = std::make_unique<CKeyIDCfgDlg>(kind, id, twId, current, *view, view);
        dialog->show();
        DispatchUntil([&] { return dialog->NumberEdit() != nullptr; }, 5);
        EXPECT_EQ(dialog->NumberEdit()->text().toInt(), current);
        dialog->NumberEdit()->setText(typed);
        const bool closed = dialog->OnKeyOk();
        return std::make_pair(closed, dialog->GetKeyId());
    };
    // The same number sends nothing.
    EXPECT_EQ(edit(KeyIdKind::Screen, 103, 1, 13, "13"), std::make_pair(true, 13));
    EXPECT_TRUE(sim.RequestsOfType("SetScreenNum").empty());
    EXPECT_EQ(edit(KeyIdKind::Screen, 103, 1, 13, "31"), std::make_pair(true, 31));
    EXPECT_EQ(store.Screen(103).screenNum, 31);
    EXPECT_EQ(edit(KeyIdKind::Tour, 2, 0, 0, "7"), std::make_pair(true, 7));
    EXPECT_EQ(store.Tours()[1].tourNum, 7);
    EXPECT_EQ(edit(KeyIdKind::Group, 2, 0, 0, "8"), std::make_pair(true, 8));
    EXPECT_EQ(store.Groups()[1].groupNum, 8);
    // A refused number: the reason, the old number, the dialog stays.
    store.Refuse("SetGroupNum", 5);
    EXPECT_EQ(edit(KeyIdKind::Group, 2, 0, 8, "9"), std::make_pair(false, 8));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_FALSE(failures[0].empty());
    EXPECT_EQ(store.Groups()[1].groupNum, 8);
}

TEST_F(KeyboardWindowsTest, CameraKeyNumbersLoadEditAndSave) {
    std::vector<std::string> failures;
    view->SetFailureSink([&](const std::string& text) { failures.push_back(text); });
    auto dialog = OpenKeyNumbers();
    ASSERT_NE(dialog->ListCtrl(), nullptr);
    ASSERT_EQ(dialog->List().Count(), 2);
    EXPECT_EQ(dialog->ListCtrl()->GetItemText(0, 1), L"Gate camera");
    EXPECT_EQ(dialog->ListCtrl()->GetItemText(1, 2), L"Main stream");
    // The columns fit beside a vertical scroll bar: no horizontal one.
    const CZListCtrl& list = *dialog->ListCtrl();
    EXPECT_LE(list.header()->length() + list.verticalScrollBar()->sizeHint().width() + 2 * list.frameWidth(),
              list.width());

    // The gate camera renumbered to 7 moves below the barrier camera; 2 is taken and ignored.
    dialog->EditCell(0, 0);
    ASSERT_NE(dialog->NumberEdit(), nullptr);
    dialog->NumberEdit()->setText("2");
    dialog->Commit();
    EXPECT_EQ(dialog->ListCtrl()->GetItemText(0, 0), L"1");
    dialog->EditCell(0, 0);
    dialog->NumberEdit()->setText("7");
    dialog->Commit();
    EXPECT_EQ(dialog->ListCtrl()->GetItemText(1, 0), L"7");
    EXPECT_EQ(dialog->ListCtrl()->GetItemText(1, 1), L"Gate camera");
    ASSERT_TRUE(dialog->OnSave());
    std::vector<cmssim::SimUserGuid> saved = store.UserGuids();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].guid, "PU00000000000001-AV-0-01");
    EXPECT_EQ(saved[1].guNum, 7);

    // A refused save keeps the dialog and the rows; cleared and saved, the list is empty.
    auto again = OpenKeyNumbers();
    ASSERT_NE(again->ListCtrl(), nullptr);
    again->OnClear();
    store.Refuse("SetUserGuids", 5);
    EXPECT_FALSE(again->OnSave());
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(store.UserGuids().size(), 2u);
    store.Refuse("SetUserGuids", 0);
    EXPECT_TRUE(again->OnSave());
    EXPECT_TRUE(store.UserGuids().empty());
}

// The editor as the operator uses it: a device chosen in the tree and added
// with the button takes free numbers for its cameras not listed yet; the
// in-place number and level boxes cover exactly the cell they edit; a click
// or right click on the list's empty part commits the number typed.
TEST_F(KeyboardWindowsTest, TheEditorAddsADevicesCamerasAndEditsInTheCell) {
    auto dialog = OpenKeyNumbers();
    ASSERT_EQ(dialog->List().Count(), 2);
    auto button = [&](int id) { return static_cast<CImgButton*>(GetDlgItem(dialog.get(), id)); };
    dialog->ListCtrl()->SetItemSelected(0, true);
    button(CMKeyboardCfgDlg::kDeleteId)->click();  // the gate camera (1) goes; the barrier camera keeps 2
    ASSERT_EQ(dialog->List().Count(), 1);

    QWidget* treeWindow = WidgetFromHandle(dialog->Tree()->GetHwnd());
    ASSERT_NE(treeWindow, nullptr);
    auto* tree = treeWindow->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* device = nullptr;
    ASSERT_TRUE(DispatchUntil(
        [&] {
            // The tree loads a level when it is opened, as the operator opens it.
            for (QTreeWidgetItemIterator it(tree); *it; ++it) (*it)->setExpanded(true);
            const auto found = tree->findItems("Gate encoder", Qt::MatchContains | Qt::MatchRecursive);
            device = found.isEmpty() ? nullptr : found.front();
            return device && device->childCount() == 2;
        },
        10))
        << "the tree never showed the encoder and its cameras: " << [&] {
               std::string all;
               for (QTreeWidgetItemIterator it(tree); *it; ++it)
                   all += (*it)->text(0).toStdString() + "(" + std::to_string((*it)->childCount()) + ") ";
               return all;
           }();
    tree->setCurrentItem(nullptr);
    button(CMKeyboardCfgDlg::kAddId)->click();  // nothing chosen: nothing added
    EXPECT_EQ(dialog->List().Count(), 1);
    tree->setCurrentItem(device);
    button(CMKeyboardCfgDlg::kAddId)->click();
    ASSERT_EQ(dialog->List().Count(), 2) << "the gate camera added once, the barrier camera not twice";
    EXPECT_EQ(dialog->ListCtrl()->GetItemText(0, 0), L"2");
    EXPECT_EQ(dialog->ListCtrl()->GetItemText(1, 0), L"3");
    EXPECT_EQ(dialog->ListCtrl()->GetItemText(1, 1), L"Gate camera");

    // The number box and the level box lie on the cell they edit, not on the row below.
    CZListCtrl& list = *dialog->ListCtrl();
    for (const int column : {2, 0}) {
        SCOPED_TRACE(column);
        const QRect cell = list.visualRect(list.model()->index(1, column));
        dialog->EditCell(1, column);
        QWidget* box =
            GetDlgItem(dialog.get(), column == 0 ? CMKeyboardCfgDlg::kNumberEditId : CMKeyboardCfgDlg::kLevelComboId);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        EXPECT_EQ(box->geometry(), QRect(list.viewport()->mapTo(dialog.get(), cell.topLeft()), cell.size()));
        if (auto* combo = qobject_cast<QComboBox*>(box)) combo->hidePopup();
    }
    // A click or a right click below the last row commits what was typed.
    const struct {
        Qt::MouseButton button;
        const char* typed;
    } clicks[] = {{Qt::LeftButton, "9"}, {Qt::RightButton, "8"}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.typed);
        dialog->EditCell(1, 0);
        dialog->NumberEdit()->setText(click.typed);
        QTest::mouseClick(list.viewport(), click.button, Qt::NoModifier, QPoint(10, list.viewport()->height() - 5));
        EXPECT_FALSE(dialog->NumberEdit()->isVisible());
        EXPECT_FALSE(GetDlgItem(dialog.get(), CMKeyboardCfgDlg::kLevelComboId)->isVisible());
        EXPECT_EQ(dialog->ListCtrl()->GetItemText(1, 0), QString::fromLatin1(click.typed).toStdWString());
    }
}

// A CMS that ignores startRow and announces INT_MAX key numbers: the dialog
// stops after a page that brings nothing new and lists each row once.
TEST_F(KeyboardWindowsTest, AKeyNumberListThatNeverEndsIsReadOnce) {
    sim.SetPagingFault("QueryUserGuids", {"totalCount", INT_MAX, true});
    sim.ClearRequests();
    auto dialog = OpenKeyNumbers();
    ASSERT_NE(dialog->ListCtrl(), nullptr);
    EXPECT_EQ(dialog->List().Count(), 2);
    EXPECT_EQ(sim.RequestsOfType("QueryUserGuids").size(), 2u);
}

// The key numbers are read on the dialog's worker: the list says it loads,
// the buttons and OK wait for it, and input goes on meanwhile. Closed inside
// the wait for a page, the dialog drops the read and asks for no more.
TEST_F(KeyboardWindowsTest, TheKeyNumberListLoadsOffTheUserInterfaceThreadAndTheCloseDropsIt) {
    std::vector<ST_GUID_KEY_INFO> keys(500);  // five pages
    for (size_t i = 0; i < keys.size(); ++i) {
        std::snprintf(keys[i].szGuID, sizeof keys[i].szGuID, "PU%016zu-AV-0-01", i);
        keys[i].uKeyID = static_cast<uint32_t>(i + 1);
    }
    ASSERT_EQ(view->Config().SaveUserGuids(keys).result, 0);
    TableSession session;
    session.command = channel;
    session.sessionId = "session-3";
    session.domainId = "1000";

    sim.HoldAnswers("QueryUserGuids");
    size_t asked = sim.RequestsOfType("QueryUserGuids").size();
    auto dialog = std::make_unique<CMKeyboardCfgDlg>(*view, session, true, view);
    dialog->show();
    ASSERT_TRUE(sim.WaitForRequests("QueryUserGuids", asked + 1, 10000));
    bool ran = false;
    PostToUiThread([&] { ran = true; });
    // Held longer than a page's wait would hold the thread: nothing may wait for it.
    EXPECT_TRUE(DispatchUntil([&] { return ran; }, 1)) << "the user-interface thread waits for the key numbers";
    EXPECT_TRUE(dialog->Loading());
    EXPECT_EQ(dialog->ListCtrl()->GetItemText(0, 1), L"Loading...");
    EXPECT_FALSE(dialog->OkButton().isEnabled());
    EXPECT_FALSE(GetDlgItem(dialog.get(), CMKeyboardCfgDlg::kAddId)->isEnabled());
    EXPECT_FALSE(dialog->OnSave()) << "a list still loading would replace the user's";
    sim.ReleaseAnswers("QueryUserGuids");
    ASSERT_TRUE(DispatchUntil([&] { return !dialog->Loading(); }, 20));
    EXPECT_EQ(dialog->List().Count(), 500);
    EXPECT_TRUE(dialog->OkButton().isEnabled());
    EXPECT_TRUE(dialog->IncompleteText().isEmpty());
    dialog.reset();

    // Closed while its first page is held: the answer comes inside the close's wait.
    asked = sim.RequestsOfType("QueryUserGuids").size();
    std::chrono::steady_clock::time_point released;
    const auto closing = std::chrono::steady_clock::now();
    EXPECT_TRUE(cmssim::RunInsideHeldAnswer(
        sim, "QueryUserGuids",
        [&] {
            auto shown = std::make_unique<CMKeyboardCfgDlg>(*view, session, true, view);
            shown->show();
            ASSERT_TRUE(sim.WaitForRequests("QueryUserGuids", asked + 1, 10000));
            shown.reset();
        },
        [&] { released = std::chrono::steady_clock::now(); }));
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_LT(closed - closing, std::chrono::seconds(2)) << "the close waited for the page's time-out";
    EXPECT_GE(closed, released);
    DispatchUntil([] { return false; }, 1);
    EXPECT_EQ(sim.RequestsOfType("QueryUserGuids").size(), asked + 1) << "the dropped read asked for more pages";
}

// Key numbers run 1..999: a CMS that holds more gives the dialog the first
// 999, and the dialog says the list was cut.
TEST_F(KeyboardWindowsTest, AKeyNumberListPastNineHundredNinetyNineIsCutAndSaysSo) {
    std::vector<ST_GUID_KEY_INFO> keys(1200);
    for (size_t i = 0; i < keys.size(); ++i) {
        std::snprintf(keys[i].szGuID, sizeof keys[i].szGuID, "PU%016zu-AV-0-01", i);
        keys[i].uKeyID = static_cast<uint32_t>(i + 1);
    }
    ASSERT_EQ(view->Config().SaveUserGuids(keys).result, 0);
    sim.ClearRequests();
    auto dialog = OpenKeyNumbers();
    EXPECT_EQ(dialog->List().Count(), 999);
    EXPECT_EQ(dialog->IncompleteText().toStdString(), "List incomplete: only the first 999 are shown.");
    EXPECT_EQ(sim.RequestsOfType("QueryUserGuids").size(), 10u);
}

TEST_F(KeyboardWindowsTest, TheHostsControlCodesReachTheSerialDialog) {
    table->Control(TableControlKeyboard, 0, 0);  // the host's keyboard button
    CSerialPortDlg* dialog = Keyboard().SerialDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    table->Control(TableControlVisibility, 0, 0xF020);  // minimising: as it was
    EXPECT_TRUE(dialog->isVisible());
    table->Control(TableControlVisibility, 0, 0);
    EXPECT_FALSE(dialog->isVisible());
    table->Control(TableControlVisibility, 0, 1);
    EXPECT_TRUE(dialog->isVisible());
    table->Control(TableControlLockState, 0, 0);
    EXPECT_FALSE(dialog->isEnabled());
    table->Control(TableControlLockState, 0, 1);
    EXPECT_TRUE(dialog->isEnabled());
    table->Control(TableControlKeyboard, 0, 0);  // a second press shows the same dialog
    EXPECT_EQ(Keyboard().SerialDialog(), dialog);
}
