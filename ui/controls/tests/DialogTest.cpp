/*
 * Runs the message box and the skinned dialogs and checks their layout, their results and which
 * input ends them. In the modal cases RunModal starts the dialog and calls the test's actions from
 * inside the dialog's loop; the actions inspect the controls and finish with the input that should
 * close it, and the result is compared once the loop has returned. An ASSERT that fails in the
 * actions leaves only that function. The dialog then stays open until the time limit in RunModal
 * ends it with -1.
 */
#include "controls/CMessageBoxDlg.h"
#include "controls/CZCustomDlg.h"
#include "controls/CZCustomMessageBox.h"
#include "controls/CZDialog.h"
#include "controls/CZPublicDlg.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

#include <QLabel>

#include <map>

namespace {


// Returns void because ASSERT_NE can only be used in such a function. With a null control the
// failure is recorded and nothing is clicked, so a dialog waiting for that click runs into the
// time limit.
void Click(QWidget* control) {
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

// The box is captured by reference, which holds because RunModal does not return before the modal
// loop has ended.
int RunBox(CMessageBoxDlg& box, const std::function<void()>& actions) {
    return RunModal(
        box, [&box] { return box.DoModal(); }, actions);
}

TEST(MessageBox, OneButtonBoxAndReturn) {
    CMessageBoxDlg box;
    box.SetButtonTexts("OK", "CANCEL");
    box.SetMessage(QString::fromUtf8("连接服务器失败"), "Error", MB_OK);
    const int result = RunBox(box, [&box] {
        // With MB_OK the second button is not created at all, so code that looks it up has to
        // expect null.
        EXPECT_EQ(GetDlgItem(&box, IDC_MSGBOX_SECOND), nullptr);
        QWidget* first = GetDlgItem(&box, IDC_MSGBOX_FIRST);
        ASSERT_NE(first, nullptr);
        // In a box 380 wide the single button starts at 190 + 15 = 205, to the right of the
        // centre. Its lower edge is 30 pixels above the bottom.
        EXPECT_EQ(first->x(), box.width() / 2 + 15);
        EXPECT_EQ(first->y(), box.height() - 30 - first->height());
        EXPECT_EQ(box.DefaultButton(), first);
        SaveScreenshot(box, "messagebox_ok");
        QTest::keyClick(&box, Qt::Key_Escape);  // does nothing
        EXPECT_TRUE(box.isVisible());
        // Return acts as the default button, here the only one, and gives IDOK.
        QTest::keyClick(&box, Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(box.size(), QSize(380, 180));
}

TEST(MessageBox, ReturnOnATwoButtonBoxCancels) {
    CMessageBoxDlg box;
    box.SetButtonTexts("Yes", "No");
    box.SetMessage("Delete the tour?", "Question", MB_OKCANCEL);
    const int result = RunBox(box, [&box] {
        QWidget* first = GetDlgItem(&box, IDC_MSGBOX_FIRST);
        QWidget* second = GetDlgItem(&box, IDC_MSGBOX_SECOND);
        ASSERT_NE(second, nullptr);
        // In the 380-pixel box the second button starts at 200 and the first ends at 170, which
        // leaves a gap of 30 between them.
        EXPECT_EQ(second->x(), box.width() / 2 + 10);
        EXPECT_EQ(first->x() + first->width(), second->x() - 30);
        EXPECT_EQ(first->y(), second->y());
        // No button is clicked: the key alone gives IDCANCEL, although with a single button it
        // gave IDOK. A caller cannot take Return as consent in a box with two buttons.
        QTest::keyClick(&box, Qt::Key_Return);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST(MessageBox, CheckBoxTurnsTheFirstButtonIntoTwoHundredFiftyFive) {
    struct Case {
        bool tick;
        int button;
        int expected;
    };
    // The tick changes the result of the first button alone. Leaving by the second button with the
    // tick set still gives IDCANCEL, so the tick is lost on that way out.
    const Case cases[] = {{true, IDC_MSGBOX_FIRST, IDCHECKED},
                          {false, IDC_MSGBOX_FIRST, IDOK},
                          {true, IDC_MSGBOX_SECOND, IDCANCEL},
                          {false, IDC_MSGBOX_CLOSE, IDCANCEL}};
    for (const Case& c : cases) {
        // A new box for every case, so a tick from the turn before cannot carry over into the
        // check for 0 below.
        CMessageBoxDlg box;
        box.SetButtonTexts("OK", "Cancel");
        box.SetMessage("Download the selected records?", "Download", 0x41);
        box.SetCheckBox("Open the folder afterwards", 2);
        const int result = RunBox(box, [&box, &c] {
            auto* check = dynamic_cast<CZCheckBox*>(GetDlgItem(&box, IDC_MSGBOX_CHECK));
            ASSERT_NE(check, nullptr);
            EXPECT_EQ(check->GetCheck(), 0);
            QWidget* first = GetDlgItem(&box, IDC_MSGBOX_FIRST);
            // The check box is 16 pixels high and ends 15 above the first button. With that button
            // at y 120, for example, it would start at 89.
            EXPECT_EQ(check->geometry().topLeft(), QPoint(30, first->y() - 15 - 16));
            EXPECT_EQ(check->height(), 16);
            if (c.tick) {
                // Goes through a real click and not SetCheck, so the way from the mouse to the
                // dialog's result is covered too.
                Click(check);
                EXPECT_EQ(check->GetCheck(), 1);
            }
            SaveScreenshot(box, "messagebox_checkbox");
            Click(GetDlgItem(&box, c.button));
        });
        EXPECT_EQ(result, c.expected) << "button " << c.button << " tick " << c.tick;
    }
}

TEST(MessageBox, CheckBoxFitsItsLabel) {
    struct Case {
        const char* label;
        bool longerThanTheDefault;
    };
    const Case cases[] = {
        {"Again", false}, {"Open the folder of the downloaded records afterwards", true}, {"x", false}};
    for (const Case& c : cases) {
        CMessageBoxDlg box;
        // A box with a second button, as in the test above; only the label differs from case to
        // case.
        box.SetMessage("Download the selected records?", "Download", 0x41);
        box.SetCheckBox(c.label, 2);
        RunBox(box, [&box, &c] {
            QWidget* check = GetDlgItem(&box, IDC_MSGBOX_CHECK);
            ASSERT_NE(check, nullptr);
            // Measured in the control's own font, so the expected width follows the fonts of the
            // machine the test runs on.
            const int labelWidth = check->fontMetrics().horizontalAdvance(QString::fromUtf8(c.label));
            // The label starts 14 pixels in, after the box.
            EXPECT_GE(check->width(), 14 + labelWidth) << c.label;
            // The control is 150 pixels wide by default and grows only for a label that needs
            // more. Short labels must not shrink it below what the case expects.
            EXPECT_EQ(check->width() > 150, c.longerThanTheDefault) << c.label;
            // However long the label, the check box keeps the margin of 30 pixels on the right
            // that it has on the left.
            EXPECT_LE(check->geometry().right(), box.width() - 30);
            if (c.longerThanTheDefault) {
                SaveScreenshot(box, "messagebox_long_checkbox");
            }
            // The result is not looked at here; the click just ends the loop.
            Click(GetDlgItem(&box, IDC_MSGBOX_CLOSE));
        });
    }
}

TEST(MessageBox, ButtonsWithoutATextSayTheBuiltInTexts) {
    CMessageBoxDlg box;
    box.SetMessage("Delete the tour?", "Question", MB_OKCANCEL);
    // The texts are read while the dialog is open, since the buttons are looked up as its controls
    // during the run.
    RunBox(box, [&box] {
        auto* first = dynamic_cast<QAbstractButton*>(GetDlgItem(&box, IDC_MSGBOX_FIRST));
        auto* second = dynamic_cast<QAbstractButton*>(GetDlgItem(&box, IDC_MSGBOX_SECOND));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // No language file is loaded in this test.
        EXPECT_EQ(first->text(), "OK");
        EXPECT_EQ(second->text(), "CANCEL");
        Click(second);
    });
    CMessageBoxDlg given;
    // The first text is given in UTF-8 and must come back unchanged from the button, while the
    // second button shows the built-in one.
    given.SetButtonTexts(QString::fromUtf8("是"), "");
    given.SetMessage("Delete the tour?", "Question", MB_OKCANCEL);
    RunBox(given, [&given] {
        EXPECT_EQ(dynamic_cast<QAbstractButton*>(GetDlgItem(&given, IDC_MSGBOX_FIRST))->text(),
                  QString::fromUtf8("是"));
        EXPECT_EQ(dynamic_cast<QAbstractButton*>(GetDlgItem(&given, IDC_MSGBOX_SECOND))->text(), "CANCEL");
        Click(GetDlgItem(&given, IDC_MSGBOX_CLOSE));
    });
}

TEST(MessageBox, IconFollowsTheType) {
    struct Case {
        int type;
        CZCustomMessageBox::Icon icon;
        bool twoButtons;
    };
    // Keyed by icon and not by type. The last two cases both show the Asterisk, so the four runs
    // leave three pictures.
    std::map<int, QImage> pictures;
    // The low digit chooses the buttons and the next one the icon: 0x11 has two buttons and the
    // Hand, 0x30 one button and the Exclamation. The type 0x01 names no icon and gets the
    // Asterisk.
    const Case cases[] = {{0x11, CZCustomMessageBox::Icon::Hand, true},
                          {0x30, CZCustomMessageBox::Icon::Exclamation, false},
                          {0x41, CZCustomMessageBox::Icon::Asterisk, true},
                          {0x01, CZCustomMessageBox::Icon::Asterisk, true}};
    for (const Case& c : cases) {
        CMessageBoxDlg box;
        box.SetMessage("", "", c.type);
        const int result = RunBox(box, [&box, &c, &pictures] {
            EXPECT_EQ(box.ShownIcon(), c.icon);
            EXPECT_EQ(GetDlgItem(&box, IDC_MSGBOX_SECOND) != nullptr, c.twoButtons);
            EXPECT_EQ(GetDlgItem(&box, IDC_MSGBOX_TEXT), nullptr);  // empty message: no control
            auto* icon = dynamic_cast<QLabel*>(GetDlgItem(&box, IDC_MSGBOX_ICON));
            ASSERT_NE(icon, nullptr);
            // Taken as an image that outlives the label, because the pictures are compared after
            // all the boxes are gone.
            const QImage shown = icon->pixmap().toImage();
            EXPECT_FALSE(shown.isNull()) << "type " << c.type;
            pictures[static_cast<int>(c.icon)] = shown;
            if (c.type == 0x11) {
                SaveScreenshot(box, "messagebox_hand");
            }
            Click(GetDlgItem(&box, IDC_MSGBOX_CLOSE));
        });
        // The close button cancels in the one-button case as well, where no cancel button is on
        // show.
        EXPECT_EQ(result, IDCANCEL);
    }
    // Each icon looks like itself only.
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_NE(pictures[static_cast<int>(CZCustomMessageBox::Icon::Hand)],
              pictures[static_cast<int>(CZCustomMessageBox::Icon::Exclamation)]);
    EXPECT_NE(pictures[static_cast<int>(CZCustomMessageBox::Icon::Hand)],
              pictures[static_cast<int>(CZCustomMessageBox::Icon::Asterisk)]);
    EXPECT_NE(pictures[static_cast<int>(CZCustomMessageBox::Icon::Exclamation)],
              pictures[static_cast<int>(CZCustomMessageBox::Icon::Asterisk)]);
}

// A dialog as the system's dialogs are written: its buttons reach it only as
// WM_COMMAND with their ids.
class CSettingsDlg : public CZPublicDlg {
public:
    // The size is that of the client area; the frame and title come on top of it.
    // OnlyItsButtonsAndCloseEndIt checks for the same 320 by 160.
    CSettingsDlg() : CZPublicDlg(200, nullptr) { SetClientSize(320, 160); }
    bool OnInitDialog() override {
        CZPublicDlg::OnInitDialog();
        SetCaptionText(QString::fromUtf8("本地设置"));
        return true;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The high word of wParam carries the notification and the low word the control's id.
        // Commands with another notification go to the base class uncounted.
        if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
            ++commands;
            if (LOWORD(wParam) == IDC_PUBLIC_OK) {
                OnOK();
                // Ends the handling here, so that the base class does not see the same command
                // after the dialog has been told to close.
                return 0;
            }
            if (LOWORD(wParam) == IDC_PUBLIC_CANCEL) {
                OnCancel();
                return 0;
            }
        }
        return CZPublicDlg::WindowProc(msg, wParam, lParam);
    }
    // Counts every click command, whatever its id, so a button that reported twice would show up
    // as 2.
    int commands = 0;
};

TEST(PublicDlg, ItsButtonsReachTheDialogAsCommands) {
    struct Case {
        int button;
        int expected;
    };
    const Case cases[] = {{IDC_PUBLIC_OK, IDOK}, {IDC_PUBLIC_CANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        // Made anew for each button, because both the command count and the modal result belong to
        // one run.
        CSettingsDlg dialog;
        const int result = RunModal(
            dialog, [&dialog] { return dialog.DoModal(); }, [&dialog, &c] { Click(GetDlgItem(&dialog, c.button)); });
        EXPECT_EQ(result, c.expected) << "button " << c.button;
        EXPECT_EQ(dialog.commands, 1) << "one command per click";
    }
}

// Uses three dialogs one after another, each for a single modal run: one ended by OK, one by the
// close picture and one by WM_CLOSE.
TEST(PublicDlg, OnlyItsButtonsAndCloseEndIt) {
    CSettingsDlg dialog;
    int result = RunModal(
        dialog, [&dialog] { return dialog.DoModal(); },
        [&dialog] {
            const QRect client = dialog.GetClientArea();
            EXPECT_EQ(client.size(), QSize(320, 160));
            QWidget* ok = GetDlgItem(&dialog, IDC_PUBLIC_OK);
            QWidget* cancel = GetDlgItem(&dialog, IDC_PUBLIC_CANCEL);
            ASSERT_NE(ok, nullptr);
            ASSERT_NE(cancel, nullptr);
            // QRect::right() is the last column inside the rectangle, so the + 1 turns it into the
            // edge. Cancel ends 11 pixels before the client edge, at 309 of 320 across, and OK
            // ends 20 pixels before Cancel.
            EXPECT_EQ(cancel->geometry().right() + 1, client.right() + 1 - 11);
            EXPECT_EQ(cancel->geometry().bottom() + 1, client.bottom() + 1 - 11);
            EXPECT_EQ(ok->geometry().right() + 1, cancel->x() - 20);
            EXPECT_EQ(static_cast<QAbstractButton*>(ok)->text(), QString::fromUtf8("确定"));
            SaveScreenshot(dialog, "publicdlg");

            // A plain QDialog is closed by Escape and may be accepted by Return. Here neither key
            // may end the dialog.
            QTest::keyClick(&dialog, Qt::Key_Return);
            QTest::keyClick(&dialog, Qt::Key_Escape);
            EXPECT_TRUE(dialog.isVisible());
            // Close picture pressed, released outside: stays open.
            const QPoint close = dialog.CloseRect().center();
            QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, close);
            QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
            EXPECT_TRUE(dialog.isVisible());
            Click(ok);
        });
    EXPECT_EQ(result, IDOK);

    CSettingsDlg closing;
    result = RunModal(
        closing, [&closing] { return closing.DoModal(); },
        [&closing] {
            // Moving onto the picture without pressing sets the close state to 1, which the
            // screenshot records.
            QTest::mouseMove(&closing, closing.CloseRect().center());
            EXPECT_EQ(closing.GetCloseState(), 1);
            SaveScreenshot(closing, "publicdlg_close_hot");
            QTest::mouseClick(&closing, Qt::LeftButton, Qt::NoModifier, closing.CloseRect().center());
        });
    EXPECT_EQ(result, IDCANCEL);

    CSettingsDlg messaged;
    result = RunModal(
        messaged, [&messaged] { return messaged.DoModal(); },
        [&messaged] { SendMessage(WindowHandle(&messaged), WM_CLOSE, 0, 0); });
    EXPECT_EQ(result, IDCANCEL);
}

TEST(PublicDlg, MovesByItsTitleBarOnly) {
    CSettingsDlg dialog;
    dialog.move(50, 50);
    // Shown without a modal loop, because the drags below need no result and run straight from the
    // test.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();
    const QPoint face = dialog.GetClientArea().center();
    // The client area is tried first, and the position has to stay the same. The start can then be
    // used again for the title bar.
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, face);
    QTest::mouseMove(&dialog, face + QPoint(20, 20));
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, face + QPoint(20, 20));
    EXPECT_EQ(dialog.pos(), start);
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(60, 8));
    // The move is given in the dialog's own coordinates: from (60,8) to (75,18) is a shift of
    // (15,10), and the window has to follow by just that much.
    QTest::mouseMove(&dialog, QPoint(75, 18));
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(75, 18));
    EXPECT_EQ(dialog.pos(), start + QPoint(15, 10));
}

// Controls a dialog makes while it initialises show with it, except those it
// hides on purpose.
class CInitMadeControlsDlg : public CZDialog {
public:
    CInitMadeControlsDlg() : CZDialog(300, nullptr) { resize(200, 100); }
    bool OnInitDialog() override {
        made = new QLabel(QStringLiteral("made at init"), this);
        hidden = new QLabel(QStringLiteral("hidden at init"), this);
        // An explicit hide() is remembered by Qt, so showing the parent leaves this label hidden.
        // The other label was neither shown nor hidden and appears with its parent.
        hidden->hide();
        return true;
    }
    QLabel* made = nullptr;
    QLabel* hidden = nullptr;
};

TEST(Dialog, ControlsMadeWhileItInitialisesShowWithIt) {
    CInitMadeControlsDlg dialog;
    // A plain show() is enough to run OnInitDialog: the pointers are null until then, and the next
    // check relies on them being set without DoModal.
    dialog.show();
    ASSERT_NE(dialog.made, nullptr);
    EXPECT_TRUE(dialog.made->isVisible());
    EXPECT_FALSE(dialog.hidden->isVisible());
}

TEST(CustomDlg, DraggedByItsFaceAndClosedByItsPicture) {
    CZCustomDlg dialog(300, nullptr);
    dialog.SetCaptionText("Tour");
    dialog.SetClientSize(240, 120);
    int result = RunModal(
        dialog, [&dialog] { return dialog.DoModal(); },
        [&dialog] {
            const QMargins frame = dialog.Skin().FrameMargins();
            // The client area starts where the frame's left and top margins end, and its size is
            // what SetClientSize asked for.
            EXPECT_EQ(dialog.GetClientArea(), QRect(frame.left(), frame.top(), 240, 120));
            // The close picture keeps 3 pixels to the top and right edges, whatever width the skin
            // gives it.
            EXPECT_EQ(dialog.CloseRect().topLeft(), QPoint(dialog.width() - dialog.Skin().close.width() - 3, 3));
            SaveScreenshot(dialog, "customdlg");
            const QPoint start = dialog.pos();
            const QPoint face = dialog.GetClientArea().center();
            // The same drag that left CZPublicDlg in place moves this dialog, since its whole face
            // serves as a handle.
            QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, face);
            QTest::mouseMove(&dialog, face + QPoint(-10, 5));
            QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, face + QPoint(-10, 5));
            EXPECT_EQ(dialog.pos(), start + QPoint(-10, 5));
            // Escape must leave the dialog open, so that the click on the close picture below is
            // what produces IDCANCEL.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            EXPECT_TRUE(dialog.isVisible());
            QTest::mouseClick(&dialog, Qt::LeftButton, Qt::NoModifier, dialog.CloseRect().center());
        });
    EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
