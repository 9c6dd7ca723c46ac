// The resizable skinned dialog headless: its caption buttons stay at the top
// right, it never gets smaller than 182 x 170, it sizes from its edges,
// maximises and restores from its button and its title bar and tells its
// derived class, its caption menu, and Return and Escape leave it open.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QScreen>
#include <vector>

#include "controls/ZMenuEx.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/emap/dialogs/CZPublicDlgEx.h"
#include "tests/support/PluginTestSupport.h"

namespace {

// Records what the dialog reports in place of acting on it. OnShowStateChanged packs both
// arguments into one number, so state 3 with reserved 0 is kept as 30, and one vector comparison
// checks values, order and count together. OnCancel only counts and leaves the base class out, so
// a test can send several close commands to the same dialog.
class CStateDlg : public CZPublicDlgEx {
public:
    CStateDlg() : CZPublicDlgEx(2001, nullptr) {}
    void OnShowStateChanged(int state, int reserved) override { states.push_back(state * 10 + reserved); }
    void OnCancel() override { ++cancels; }
    std::vector<int> states;
    int cancels = 0;
};

// button is the one that changed and held the ones down at that moment, so a drag's move passes
// NoButton with LeftButton held. sendEvent delivers before it returns, so the next line can check
// the effect.
void Mouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// The closing release leaves no button held, so the next simulated gesture starts clean.
void DoubleClick(QWidget* widget, const QPoint& at) {
    Mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    Mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Flattens the caption menu into (id, text) pairs, so that one comparison covers content and
// order. A separator comes out as id 0 with an empty text.
std::vector<std::pair<unsigned, std::wstring>> MenuOf(const CZPublicDlgEx& dialog) {
    ZMenuEx menu;
    dialog.FillCaptionMenu(menu);
    menu.ConvertToOwnerDraw();
    std::vector<std::pair<unsigned, std::wstring>> items;
    for (const auto& item : menu.Items()) items.emplace_back(item->id, item->text);
    return items;
}

class PublicDlgExTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        dialog.resize(400, 300);
        dialog.show();
        DispatchPending();
    }
    // Each test gets a fresh fixture, so states and cancels start empty. The dialog is constructed
    // before SetUp loads the texts, and shown after.
    CStateDlg dialog;
};

TEST_F(PublicDlgExTest, CaptionButtonsStayAtTheTopRightAndTheDialogKeepsItsSmallestSize) {
    // The last size is too small both ways and checks the lower limit. That is why w is read back
    // from the dialog and not taken from size.
    for (const QSize size : {QSize(400, 300), QSize(640, 480), QSize(100, 50)}) {
        dialog.resize(size);
        DispatchPending();
        const int w = dialog.width();
        EXPECT_GE(w, 182);
        EXPECT_GE(dialog.height(), 170);
        CImgButton& close = dialog.CaptionButton(CZPublicDlgEx::kCloseButton);
        CImgButton& max = dialog.CaptionButton(CZPublicDlgEx::kMaxButton);
        CImgButton& min = dialog.CaptionButton(CZPublicDlgEx::kMinButton);
        EXPECT_TRUE(close.isVisible());
        EXPECT_GT(close.width(), 0);
        // The buttons are packed leftwards from the right edge, one pixel down: close ends at w,
        // max ends where close begins, min ends where max begins.
        EXPECT_EQ(close.geometry().topLeft(), QPoint(w - close.width(), 1)) << w;
        EXPECT_EQ(max.geometry().topLeft(), QPoint(w - close.width() - max.width(), 1)) << w;
        EXPECT_EQ(min.geometry().topLeft(), QPoint(max.x() - min.width(), 1)) << w;
    }
    const QMargins frame = dialog.Skin().FrameMargins();
    EXPECT_EQ(dialog.ContentRect(), dialog.rect().marginsRemoved(frame));
}

TEST_F(PublicDlgExTest, DraggingAnEdgeSizesTheWindowButNotBelowTheSmallestSize) {
    dialog.setGeometry(100, 100, 400, 300);
    DispatchPending();
    // The last pixel inside the window, (399, 299) here, falls in the bottom-right sizing corner.
    const QPoint corner(dialog.width() - 1, dialog.height() - 1);
    Mouse(&dialog, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    // 400 + 50 by 300 + 40 gives 450 x 340. Sizing from this corner keeps the top-left fixed, so
    // local coordinates stay comparable from one move to the next.
    Mouse(&dialog, QEvent::MouseMove, corner + QPoint(50, 40), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dialog.size(), QSize(450, 340));
    // The pointer goes to (-601, -701), far past the top-left corner. The size must stop at its
    // minimum and the window must not be pushed along.
    Mouse(&dialog, QEvent::MouseMove, corner - QPoint(1000, 1000), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dialog.size(), QSize(182, 170));
    EXPECT_EQ(dialog.pos(), QPoint(100, 100));
    Mouse(&dialog, QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton);
    // After the release moving the mouse sizes nothing.
    Mouse(&dialog, QEvent::MouseMove, corner + QPoint(80, 80), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog.size(), QSize(182, 170));
}

TEST_F(PublicDlgExTest, MaximiseButtonAndTitleDoubleClickToggleAndTellTheDerivedClass) {
    SendMessage(WindowHandle(&dialog), WM_COMMAND, CZPublicDlgEx::kMaxButton, 0);
    // Maximising may take effect some turns of the loop later, hence the polling. The geometry is
    // polled separately below, as it need not settle together with the state.
    ASSERT_TRUE(DispatchUntil([&] { return dialog.isMaximized(); }, 10));
    const QRect work = dialog.screen()->availableGeometry();
    EXPECT_TRUE(DispatchUntil([&] { return dialog.geometry() == work; }, 10)) << dialog.geometry().width();
    // While maximised the frame neither sizes nor drags.
    EXPECT_EQ(dialog.HitAt(QPoint(0, 0)), HTNOWHERE);
    // A double click on the title as the window system delivers it: press, release, press, double click.
    DoubleClick(&dialog, QPoint(60, 10));
    ASSERT_TRUE(DispatchUntil([&] { return !dialog.isMaximized(); }, 10));
    // A double click below the title does nothing.
    DoubleClick(&dialog, QPoint(60, 100));
    DispatchPending();
    EXPECT_FALSE(dialog.isMaximized());
    // One entry for maximising (state 3) and one for restoring (state 9). The double click below
    // the title must have added none.
    EXPECT_EQ(dialog.states, (std::vector<int>{30, 90}));
}

TEST_F(PublicDlgExTest, CaptionMenuOffersDetailOnlyWithItsTextAndCloseCancels) {
    dialog.SetCaptionTexts("Restore", "Close", "Detail", false);
    EXPECT_EQ(MenuOf(dialog),
              (std::vector<std::pair<unsigned, std::wstring>>{
                  {CZPublicDlgEx::kMenuDetail, L"Detail"}, {0, L""}, {CZPublicDlgEx::kMenuClose, L"Close"}}));
    // An empty detail text removes the separator along with the item, so Close stands alone.
    dialog.SetCaptionTexts("Restore", "Close", "", false);
    EXPECT_EQ(MenuOf(dialog), (std::vector<std::pair<unsigned, std::wstring>>{{CZPublicDlgEx::kMenuClose, L"Close"}}));
    EXPECT_EQ(dialog.CaptionButton(CZPublicDlgEx::kCloseButton).accessibleName(), "Close");
    SendMessage(WindowHandle(&dialog), WM_COMMAND, CZPublicDlgEx::kMenuClose, 0);
    SendMessage(WindowHandle(&dialog), WM_COMMAND, CZPublicDlgEx::kCloseButton, 0);
    // The menu's Close and the caption's close button both end in OnCancel, once each.
    EXPECT_EQ(dialog.cancels, 2);
}

// A stock QDialog rejects on Escape and may press its default button on Return. The cancel count
// is checked besides visibility because the overridden OnCancel would leave the dialog showing
// anyway.
TEST_F(PublicDlgExTest, ReturnAndEscapeLeaveItOpen) {
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &press);
    }
    DispatchPending();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.cancels, 0);
}

}  // namespace
