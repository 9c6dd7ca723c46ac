/*
 * Drives a picture button in a shown parent window that records the messages it receives, and
 * checks the button's size, its painted pixels and what it reports. A mouse press first goes out
 * as a WM_NOTIFY to the owner, or to the parent if no owner is set. The answer picks the path:
 * IBN_TRACK_RELEASE leads to a release report and no click, anything else to an ordinary click,
 * sent to the parent as WM_COMMAND. Tests steer this by setting the parent's answer function
 * before they send events. Tip texts are requested through the same notification channel.
 */
#include "controls/CImgButton.h"
#include "controls/CToolTipCtrl.h"
#include "controls/ControlMessages.h"
#include "controls/ControlPlacement.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"

#include <QHelpEvent>
#include <QToolTip>

#include <cwchar>

namespace {

// A picture whose first four rows are blue and the rest red.
QImage TwoBandPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The height test keeps setPixel inside pictures of fewer than four rows.
    for (int y = 0; y < 4 && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    return picture;
}

// Gives each test a fresh 50 by 30 button with id 3100. The button is a Qt child of the parent,
// which deletes it, so no teardown is needed.
class ImageButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(300, 200);
        button = new CImgButton(12, &parent);
        CreateControl(button, &parent, QRect(20, 20, 50, 30), 3100);
        parent.show();
        // A fatal failure here makes GoogleTest skip the test body, so no test sends mouse events
        // to a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    // WM_COMMAND BN_CLICKED from the button, checked for its id and handle.
    int Clicks(const CRecordingParent& receiver) const {
        // A message with a wrong id or handle is counted as well, but fails the test. These checks
        // are EXPECT because ASSERT can't be used in a function that returns a value.
        int count = 0;
        for (const auto& m : receiver.Received(WM_COMMAND)) {
            EXPECT_EQ(m.wParam, MAKEWPARAM(3100, BN_CLICKED));
            EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(WindowHandle(button)));
            ++count;
        }
        return count;
    }
    int Clicks() const { return Clicks(parent); }
    CRecordingParent parent;
    CImgButton* button = nullptr;
};

// The crop shortens the button from 24 to 20 rows and moves the drawing up by the same four rows,
// which hides the blue band. GetImageHeight goes on reporting the whole picture's 24.
TEST_F(ImageButtonTest, SizesItselfToThePictureLessTheCrop) {
    const QImage normal = TwoBandPicture(80, 24);
    const QImage selected = TwoBandPicture(80, 24);
    button->SetSharedImages(&normal, &selected, 0, 0, true);
    EXPECT_EQ(button->size(), QSize(80, 24));
    EXPECT_EQ(button->pos(), QPoint(20, 20));
    EXPECT_EQ(PixelAt(*button, 10, 0), QColor(0, 0, 255));

    button->SetSharedImages(&normal, &selected, 0, 4, true);
    EXPECT_EQ(button->size(), QSize(80, 20));
    EXPECT_EQ(PixelAt(*button, 10, 0), QColor(255, 0, 0));  // drawn from the fifth row
    EXPECT_EQ(button->GetImageWidth(), 80);
    EXPECT_EQ(button->GetImageHeight(), 24);

    button->SetSharedImages(nullptr, nullptr, 0, 0, true);
    EXPECT_EQ(button->size(), QSize(80, 20));  // no picture: the size stays
    EXPECT_EQ(button->GetImageWidth(), 0);
}

TEST_F(ImageButtonTest, SkinPicturesAndTheirLooks) {
    button->setText(QString::fromUtf8("确定"));
    button->SetImages("realtime\\cu_property_btn.jpg", "realtime\\cu_property_sel_btn.jpg");
    EXPECT_EQ(button->size(), QSize(72, 23));
    SaveScreenshot(*button, "imagebutton_normal");
    // Enter and leave are sent by hand, so the hot state does not depend on where the real pointer
    // is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(button->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->IsHot());
    SaveScreenshot(*button, "imagebutton_hot");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->IsHot());
    // setDown gives the pressed look without a mouse press and makes no click when it is taken
    // back.
    button->setDown(true);
    SaveScreenshot(*button, "imagebutton_pressed");
    button->setDown(false);

    // A picture that can't be loaded is treated like none: the size of the last picture stays and
    // the text is drawn alone.
    button->SetImages("realtime\\missing.jpg", nullptr);
    EXPECT_EQ(button->size(), QSize(72, 23));
    SaveScreenshot(*button, "imagebutton_text_only");
}

TEST_F(ImageButtonTest, OwnerAnsweringThreeHundredGetsTheReleaseAndNoClick) {
    std::vector<NMHDR> seen;
    parent.answer = [&seen](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
        if (msg != WM_NOTIFY) {
            return 0;
        }
        // The header is copied out because lParam is just a pointer to the sender's structure,
        // which need not outlive the call.
        seen.push_back(*reinterpret_cast<const NMHDR*>(lParam));
        return seen.back().code == IBN_PRESSED ? IBN_TRACK_RELEASE : 0;
    };
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The button tracks the release itself and never goes down in Qt's sense, so Qt has no press
    // to turn into a click.
    EXPECT_TRUE(button->IsTrackingRelease());
    EXPECT_FALSE(button->isDown());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));  // far outside
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, IBN_PRESSED);
    EXPECT_EQ(seen[1].code, IBN_RELEASED);
    EXPECT_EQ(seen[1].hwndFrom, WindowHandle(button));
    EXPECT_EQ(seen[1].idFrom, 3100u);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_FALSE(button->IsTrackingRelease());

    // The same press released over the button gives no click either.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(ImageButtonTest, AnyOtherAnswerMakesAnOrdinaryClick) {
    // Here the parent gives 1 to every message, which shows that a non-zero answer alone does not
    // hold back the click.
    parent.answer = [](UINT, WPARAM, LPARAM) -> LRESULT { return 1; };
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(parent.messages.size(), 2u);
    EXPECT_EQ(parent.messages[0].msg, WM_NOTIFY);
    EXPECT_EQ(parent.messages[0].wParam, 3100u);
    EXPECT_EQ(Clicks(), 1);  // the click follows the press report, once
    // Released outside: no click and no release report.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_EQ(Clicks(), 1);
    // The earlier click left two messages, the press report and the command. This press adds its
    // report as the third, and letting go outside adds nothing.
    EXPECT_EQ(parent.messages.size(), 3u);
    // A click from the keyboard or from code is reported the same way.
    button->click();
    EXPECT_EQ(Clicks(), 2);
}

// One click is split between two receivers: the owner gets the notification, the parent the
// forwarded press and then the command. The owner has no answer function and the click still goes
// through, so a default answer does not start release tracking.
TEST_F(ImageButtonTest, NotificationsGoToTheOwnerWhenOneIsSet) {
    CRecordingParent owner;
    SetWindowOwner(button, &owner);
    button->SetForwardPresses(true);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(7, 9));
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].msg, WM_NOTIFY);
    // The parent gets the forwarded press, in the button's coordinates, and
    // the click: the owner changes where notifications go, not commands.
    ASSERT_EQ(parent.messages.size(), 2u);
    EXPECT_EQ(parent.messages[0].msg, WM_LBUTTONDOWN);
    EXPECT_EQ(parent.messages[0].lParam, MAKELPARAM(7, 9));
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(Clicks(owner), 0);
}

TEST_F(ImageButtonTest, TipTextComesFromTheParentFirst) {
    CToolTipCtrl tooltip;
    const std::wstring longTip(100, L'x');
    button->SetToolTip(&tooltip, longTip.c_str());
    // NMTTDISPINFOW holds the text in a buffer of 80 characters with the closing zero, so 79 of
    // the 100 remain.
    EXPECT_EQ(tooltip.TextFor(button, QPoint(2, 2)), std::wstring(79, L'x'));

    parent.answer = [](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
        if (msg == WM_NOTIFY) {
            // The parent answers by writing into the structure it is handed, not through its
            // return value. Code and id are both checked so that other notifications pass
            // untouched.
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            if (info->hdr.code == TTN_NEEDTEXTW && info->hdr.idFrom == 3100) {
                std::wcscpy(info->szText, L"From the parent");
            }
        }
        return 0;
    };
    EXPECT_EQ(tooltip.TextFor(button, QPoint(2, 2)), L"From the parent");
    // This takes the route of a real hover: the button handles Qt's help event and the parent's
    // text ends up in Qt's own tip.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &help);
    EXPECT_EQ(QToolTip::text(), "From the parent");

    // The parent's answer has to go first, since its text would win over the button's own, now
    // empty, one.
    parent.answer = nullptr;
    button->SetToolTip(&tooltip, nullptr);
    EXPECT_EQ(tooltip.TextFor(button, QPoint(2, 2)), L"");
}

TEST_F(ImageButtonTest, TextOffsetsPlaceTheText) {
    button->resize(100, 30);
    button->SetTextColors(RGB(0, 0, 0));
    button->setText("III");
    button->SetTextOffset(5, -1);
    const QImage image = button->grab().toImage();
    int firstColumn = -1;
    int top = -1;
    int bottom = -1;
    // Columns are the outer loop, so the first dark pixel found is the leftmost of the text. The
    // alpha test matters because an unpainted, transparent pixel can be black too and would count
    // as text.
    for (int x = 0; x < image.width() && firstColumn < 0; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 128) {
                firstColumn = x;
                break;
            }
        }
    }
    // Now rows are the outer loop: top keeps the first row with a dark pixel and bottom ends on
    // the last. If no text was drawn, all three values stay -1 and the checks below fail.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 128) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    }
    // The first stroke may stand up to three pixels past the offset of 5, since a glyph has some
    // space of its own at the left. The vertical offset of -1 asks for centring, and 15 is the
    // middle of the 30 pixel height.
    EXPECT_GE(firstColumn, 5);
    EXPECT_LE(firstColumn, 8);
    EXPECT_NEAR((top + bottom) / 2.0, 15, 3);  // vertically centred
}

}  // namespace
