/*
 * Drives the check box and the radio button with mouse, key and enter events, then checks their
 * state, the messages that reach a recording parent and single pixels of their faces. Messages are
 * counted after the event, but some facts exist only while a message is being delivered: the
 * header that a check box message points to, and a radio button's state before it changes. For
 * those the test installs an answer function in the parent and looks from inside the call.
 */
#include "controls/CZCheckBox.h"
#include "controls/CZRadioButton.h"
#include "controls/ControlMessages.h"
#include "controls/ControlPlacement.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"

#include <QRadioButton>

namespace {

class CheckBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(200, 120);
        box = new CZCheckBox(&parent);
        box->setText("Remember me");
        // The id 1201 is the one Clicks and the toggle test expect in the messages.
        CreateControl(box, &parent, QRect(10, 10, 120, 20), 1201);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    // WM_COMMAND BN_CLICKED from the box, checked for its id and handle.
    int Clicks() const {
        int count = 0;
        for (const auto& m : parent.Received(WM_COMMAND)) {
            EXPECT_EQ(m.wParam, MAKEWPARAM(1201, BN_CLICKED));
            EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(WindowHandle(box)));
            ++count;
        }
        return count;
    }
    // Leaves lParam alone: the header it points to is gone by the time the recorded messages are
    // counted.
    int ClickedMessages() const {
        int count = 0;
        for (const auto& m : parent.messages) {
            if (m.msg == WM_CHECKBOX_CLICKED) {
                EXPECT_EQ(m.wParam, 0u);
                ++count;
            }
        }
        return count;
    }

    CRecordingParent parent;
    // A child of parent, which deletes it.
    CZCheckBox* box = nullptr;
};

TEST_F(CheckBoxTest, ReleaseOverTheBoxTogglesAndTellsTheParent) {
    NMHDR seen{};
    parent.answer = [&seen](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
        if (msg == WM_CHECKBOX_CLICKED) {
            seen = *reinterpret_cast<const NMHDR*>(lParam);  // valid during the call only
        }
        return 0;
    };
    SaveScreenshot(parent, "checkbox_unchecked");
    // The point is in the box control's own coordinates, well within its 120 by 20 pixels.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_EQ(box->GetCheck(), 1);
    EXPECT_EQ(ClickedMessages(), 1);
    EXPECT_EQ(seen.hwndFrom, WindowHandle(box));
    EXPECT_EQ(seen.idFrom, 1201u);
    EXPECT_EQ(seen.code, WM_CHECKBOX_CLICKED);
    EXPECT_EQ(Clicks(), 1);
    // The check box's own message comes first.
    EXPECT_EQ(parent.messages.back().msg, WM_COMMAND);
    SaveScreenshot(parent, "checkbox_checked");

    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_EQ(box->GetCheck(), 0);
    EXPECT_EQ(ClickedMessages(), 2);
    EXPECT_EQ(Clicks(), 2);
}

TEST_F(CheckBoxTest, ReleaseOutsideReportsWithoutChanging) {
    QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    // The point (150,60) is beyond the control. The release still sends the control's own message,
    // but neither toggles it nor sends BN_CLICKED, so a receiver of WM_CHECKBOX_CLICKED cannot
    // take it as proof of a change.
    QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(150, 60));
    EXPECT_EQ(box->GetCheck(), 0);
    EXPECT_EQ(ClickedMessages(), 1);
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(CheckBoxTest, SpaceBarChangesNothing) {
    box->setFocus();
    // Qt's own buttons click on the space bar. This one must stay silent even with the focus.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->GetCheck(), 0);
    EXPECT_EQ(ClickedMessages(), 0);
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(CheckBoxTest, StateTwoShowsUncheckedAndTheNextClickSetsOne) {
    box->SetCheck(1);
    const QImage checked = box->grab().toImage();
    // State 2 is compared as a picture with both other states: it has to look like 0 and unlike 1.
    box->SetCheck(2);
    const QImage two = box->grab().toImage();
    box->SetCheck(0);
    const QImage unchecked = box->grab().toImage();
    EXPECT_EQ(two, unchecked);
    EXPECT_NE(two, checked);
    box->SetCheck(2);
    // A click from 2 leads to 1, as from 0, and not back to 0.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_EQ(box->GetCheck(), 1);
}

TEST_F(CheckBoxTest, BoxIsCentredInTallItemsAndAtTheTopOfSmallOnes) {
    const QColor outline = parent.palette().color(QPalette::Active, QPalette::Highlight);
    box->resize(120, 31);  // box top at (31 - 13) / 2 = 9
    EXPECT_EQ(PixelAt(*box, 6, 9), outline);
    // The box is 13 pixels high, so from row 9 its last outline row is 9 + 12 = 21.
    EXPECT_EQ(PixelAt(*box, 6, 21), outline);
    // At 13 pixels nothing is left to divide, (13 - 13) / 2 = 0, and the outline starts in row 0.
    box->resize(120, 13);
    EXPECT_EQ(PixelAt(*box, 6, 0), outline);
    box->SetButtonStyle(BS_LEFTTEXT);
    box->resize(120, 13);
    EXPECT_EQ(PixelAt(*box, 119, 6), outline);  // box at the right edge
}

TEST_F(CheckBoxTest, HoverAndDisabledLooks) {
    QTest::mouseMove(box, QPoint(5, 10));
    // Sent by hand, so the hot state does not depend on whether the window system reports the
    // pointer entering.
    QEnterEvent enter(QPointF(5, 10), QPointF(5, 10), QPointF(box->mapToGlobal(QPoint(5, 10))));
    QApplication::sendEvent(box, &enter);
    EXPECT_TRUE(box->IsHot());
    SaveScreenshot(parent, "checkbox_hot");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box, &leave);
    EXPECT_FALSE(box->IsHot());
    box->SetCheck(1);
    box->setEnabled(false);
    SaveScreenshot(parent, "checkbox_disabled_checked");
}

TEST(RadioButton, ClickUnchecksTheOwnRadiosOfItsGroupOnly) {
    CRecordingParent parent;
    parent.resize(220, 200);
    std::vector<CZRadioButton*> group;
    for (int i = 0; i < 3; ++i) {
        auto* radio = new CZRadioButton(&parent);
        radio->setText(QString("Choice %1").arg(i + 1));
        CreateControl(radio, &parent, QRect(10, 10 + 25 * i, 150, 20), 1300 + i);
        group.push_back(radio);
    }
    auto* plain = new QRadioButton("Plain", &parent);
    // Switches off Qt's own exclusion among sibling radios, so that any change of this one would
    // have to come from the group handling under test.
    plain->setAutoExclusive(false);
    CreateControl(plain, &parent, QRect(10, 85, 150, 20), 1303);
    auto* other = new CZRadioButton(&parent);
    other->setText("Other group");
    CreateControl(other, &parent, QRect(10, 120, 150, 20), 1310);
    // A group runs from one start to the next: the three choices and the plain radio form the
    // first, and the second begins at the radio with id 1310.
    SetGroupStart(group[0], true);
    SetGroupStart(other, true);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    group[0]->SetCheck(1);
    plain->setChecked(true);
    other->SetCheck(1);
    // No valid state, so it would show that the handler had not run.
    int stateAtClick = -1;
    parent.answer = [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == WM_COMMAND) {
            // Reads the state while WM_COMMAND is being delivered. The 0 expected below means a
            // handler of this message still sees the old state.
            stateAtClick = group[1]->GetCheck();
        }
        return 0;
    };

    QTest::mouseClick(group[1], Qt::LeftButton, Qt::NoModifier, QPoint(6, 10));
    // Only the ordinary click, and before the button takes its state.
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].msg, WM_COMMAND);
    EXPECT_EQ(parent.messages[0].wParam, MAKEWPARAM(1301, BN_CLICKED));
    EXPECT_EQ(parent.messages[0].lParam, reinterpret_cast<LPARAM>(WindowHandle(group[1])));
    EXPECT_EQ(stateAtClick, 0);
    EXPECT_EQ(group[1]->GetCheck(), 1);
    EXPECT_EQ(group[0]->GetCheck(), 0);
    EXPECT_EQ(group[2]->GetCheck(), 0);
    EXPECT_TRUE(plain->isChecked());  // a plain radio of the group keeps its state
    EXPECT_EQ(other->GetCheck(), 1);  // another group is not touched

    // The check does not depend on the mouse.
    QTest::mouseMove(&parent, QPoint(200, 190));
    EXPECT_EQ(group[1]->GetCheck(), 1);
    // The button is already at 1; what this shows is that 5 is not stored as it stands.
    group[1]->SetCheck(5);
    EXPECT_EQ(group[1]->GetCheck(), 1);

    group[1]->setFocus();
    // Moving the focus onto a radio must not check it, and neither may the space bar. The message
    // count of 1 is still that of the first click.
    group[2]->setFocus();
    QTest::keyClick(group[2], Qt::Key_Space);
    EXPECT_EQ(group[2]->GetCheck(), 0);
    EXPECT_EQ(parent.messages.size(), 1u);
    group[2]->setEnabled(false);
    SaveScreenshot(parent, "radio_group");
    QEnterEvent enter(QPointF(6, 10), QPointF(6, 10), QPointF(group[0]->mapToGlobal(QPoint(6, 10))));
    QApplication::sendEvent(group[0], &enter);
    EXPECT_TRUE(group[0]->IsHot());
    SaveScreenshot(*group[0], "radio_hot");
}

TEST(RadioButton, DrawsTheCircleFromItsPixelTable) {
    QWidget parent;
    auto* radio = new CZRadioButton(&parent);
    CreateControl(radio, &parent, QRect(0, 0, 100, 13), 1);
    // A colour unlike those of the outline and the dot, so finding it at the centre proves that
    // the background shows through.
    radio->SetBkColor(RGB(1, 2, 3));
    EXPECT_EQ(PixelAt(*radio, 5, 0), QColor(90, 128, 160));  // row 0, column 5: B
    // The control is 13 pixels high, the circle starts in row 0, and column 6 of row 6 is its
    // middle.
    EXPECT_EQ(PixelAt(*radio, 6, 6), QColor(1, 2, 3));       // the centre shows the background
    radio->SetCheck(1);
    EXPECT_EQ(PixelAt(*radio, 6, 6), QColor(56, 185, 53));  // the dot's centre
}

}  // namespace
