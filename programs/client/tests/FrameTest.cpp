// The main frame: the exit question, forced exit, lock routing, minimum size.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include <functional>

#include "client/frame/CMainFrame.h"
#include "client/models/ResourceFigures.h"
#include "client/tests/ClientTestSupport.h"
#include "controls/SkinImage.h"
#include "language/IZLanguage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "tests/support/AccessibleNames.h"
#include "tests/support/DispatchUntil.h"

namespace {

// Builds a real main frame whose message box and lock screen are replaced by callbacks. They
// answer from `answer` and `unlockPasses` and record that they were asked, so no test waits for an
// operator.
class FrameTest : public ::testing::Test {
protected:
    std::unique_ptr<CMainFrame> MakeFrame() {
        CMainFrame::Services services;
        services.flags = &flags;
        // The callback reads `answer` when the question is asked, so a test can change the reply
        // after the frame is built.
        services.messageBox = [this](QWidget*, const std::wstring&, const std::wstring&, int type) {
            questions.push_back(type);
            return answer;
        };
        services.unlock = [this](QWidget*) {
            ++lockScreens;
            return unlockPasses;
        };
        CChildView::Services view;
        view.language = language;
        view.flags = &flags;
        view.folder = ClientTablesFolder() + "empty/";
        view.startMonitor = false;
        auto frame = std::make_unique<CMainFrame>(services, view);
        frame->View().CreateContent();
        // MinimumSizeAndHostPlacement calculates with this 1000 x 700; change both together.
        frame->resize(1000, 700);
        frame->show();
        return frame;
    }

    void TearDown() override { language->Release(); }

    IZLanguage* language = EnglishLanguage();
    // Shared by pointer with the frame and its view. As a fixture member it outlives the frames,
    // which are locals of the tests.
    ShellFlags flags;
    std::vector<int> questions;
    // 1 is IDOK, so the exit question is accepted unless a test says otherwise.
    int answer = 1;
    int lockScreens = 0;
    bool unlockPasses = true;
};

TEST_F(FrameTest, ExitQuestion) {
    auto frame = MakeFrame();
    answer = IDCANCEL;
    frame->close();
    EXPECT_TRUE(frame->isVisible());
    // 0x41 is MB_OKCANCEL (0x01) with MB_ICONINFORMATION (0x40). A vector of one element also
    // proves that the question came once.
    EXPECT_EQ(questions, std::vector<int>{0x41});
    answer = IDOK;
    frame->close();
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(FrameTest, ForcedExitClosesWithoutAsking) {
    auto frame = MakeFrame();
    // Set after the frame is built: the frame looks at the shared flag when it closes, not when it
    // is created.
    flags.exiting = 1;
    frame->close();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(questions.empty());
}

TEST_F(FrameTest, LockedFrameRoutesClicksAndCloseToTheLockScreen) {
    auto frame = MakeFrame();
    frame->View().ToggleLock();
    ASSERT_EQ(flags.locked.load(), 1);
    unlockPasses = false;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 10), frame->mapToGlobal(QPointF(300, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the count can be checked without running the event
    // loop.
    QApplication::sendEvent(frame.get(), &press);
    EXPECT_EQ(lockScreens, 1);
    EXPECT_EQ(flags.locked.load(), 1);
    // While locked, close opens the lock screen in place of the exit question; a refused unlock
    // leaves the frame visible and locked.
    frame->close();
    EXPECT_EQ(lockScreens, 2);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(questions.empty());

    unlockPasses = true;
    frame->close();  // unlocked, but the close itself is not carried out
    EXPECT_EQ(flags.locked.load(), 0);
    EXPECT_TRUE(frame->View().isEnabled());
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(FrameTest, MinimiseAndRestoreWhileLockedOpenTheLockScreen) {
    unlockPasses = false;
    // A minimise while locked is not carried out: the frame keeps the state it had.
    for (const bool maximised : {false, true}) {
        auto frame = MakeFrame();
        if (maximised) frame->showMaximized();
        frame->View().ToggleLock();
        // Cleared after locking, so that the wait below counts lock screens opened by the minimise
        // alone.
        lockScreens = 0;
        frame->showMinimized();
        // The frame gets its state back through later events, so the loop must run until both the
        // lock screen and the old state have appeared.
        ASSERT_TRUE(DispatchUntil([&] { return lockScreens >= 1 && !frame->isMinimized(); }, 5));
        EXPECT_FALSE(frame->isMinimized());
        EXPECT_EQ(frame->isMaximized(), maximised);
        frame->View().ToggleLock();
        // The flags outlive this pass's frame. Without the reset the next frame could start
        // locked, and its ToggleLock would not begin from the unlocked state.
        flags.locked = 0;
    }
    // The idle lock comes while the frame is minimised: the restore from the
    // taskbar opens the lock screen.
    auto frame = MakeFrame();
    frame->showMinimized();
    frame->View().ToggleLock();
    ASSERT_EQ(flags.locked.load(), 1);
    lockScreens = 0;
    frame->showNormal();
    ASSERT_TRUE(DispatchUntil([&] { return lockScreens >= 1 && !frame->isMinimized(); }, 5));
    // The restore itself is carried out, but the refused unlock keeps the lock on.
    EXPECT_EQ(flags.locked.load(), 1);
}

TEST_F(FrameTest, MinimumSizeAndHostPlacement) {
    auto frame = MakeFrame();
    EXPECT_GE(frame->minimumWidth(), 1);
    EXPECT_LE(frame->minimumWidth(), 850);
    const FrameMetrics& m = frame->Metrics();
    // The view takes what the borders leave: 1000 less the left and right widths, 700 less the
    // title and bottom heights, starting below the title and right of the left border.
    EXPECT_EQ(frame->View().geometry(),
              QRect(m.leftBorderWidth, m.titleMidHeight, 1000 - m.leftBorderWidth - m.rightBorderWidth,
                    700 - m.titleMidHeight - m.bottomBorderHeight));
}

TEST_F(FrameTest, LogoFiguresFitTheLogoAndTheTabRow) {
    auto frame = MakeFrame();
    CImgButton& logo = frame->View().LogoButton();
    QImage tab;
    // LoadSkinImage reports success with 1, while the language's Load below does so with 0.
    ASSERT_EQ(LoadSkinImage("realtime\\cu_btn_RT.jpg", tab), 1);
    EXPECT_LE(logo.height(), tab.height()) << "the tab content would cover the logo's lower part";

    // A separate language object that hides the fixture's member of the same name. It is released
    // at the end of this test, and the member in TearDown.
    IZLanguage* language = ZevoCreateLanguage();
    for (const char* file : {"culanguage_en.xml", "culanguage_cn.xml"}) {
        ASSERT_EQ(language->Load((BinFolder() + "tav/language/" + file).c_str(), TRUE), 0);
        // The widest figures a machine shows.
        const std::wstring text = FormatSysInfo(language->GetText(L"public", L"sys_info"), 100, 999999, 999999);
        logo.setText(QString::fromStdWString(text));
        int flags = 0;
        // TextRect also fills in the alignment flags. Measuring with the same area and flags gives
        // the place where the text would really be drawn, so an overflow on any side is noticed.
        const QRect area = logo.TextRect(&flags);
        const QRect needed = QFontMetrics(logo.font()).boundingRect(area, flags, logo.text());
        EXPECT_TRUE(logo.rect().contains(area)) << file;
        EXPECT_TRUE(area.contains(needed))
            << file << ": the text needs " << needed.width() << "x" << needed.height() << " at " << needed.x() << ","
            << needed.y() << ", the logo gives " << area.width() << "x" << area.height();
    }
    language->Release();
}

TEST_F(FrameTest, EveryControlOfTheFrameHasAnAccessibleName) {
    auto frame = MakeFrame();
    // The helper returns the offenders as a list, so a failure prints which controls lack a name.
    const std::vector<std::string> unnamed = UnnamedControls(frame.get());
    EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
}

}  // namespace
