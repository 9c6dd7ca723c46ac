// The owner-drawn menu: conversion of every item (submenus too), the drawing
// of items, separators, checks and the selection, and the choice by keys and
// by mouse, returned or posted to the owner.
#include "controls/ZMenuEx.h"
#include "controls/tests/ControlTestSupport.h"
#include "palette/Palette.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"

#include <QApplication>
#include <QPainter>

namespace {

// Runs the actions once the menu is up (menus run their own loop).
void WhenMenuShows(const std::function<void(QMenu*)>& actions) {
    // Call this before TrackPopupMenu, which blocks: the zero timer waits in the queue and fires
    // inside the menu's own loop. The actions are captured by copy because the argument may be
    // gone by then.
    QTimer::singleShot(0, [actions] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        actions(menu);
    });
}

// The match is exact and includes the mnemonic mark, so the Play item is found as "&Play". Gives
// nullptr if no item matches.
QAction* ActionWithText(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        sub.AppendMenu(MF_STRING, 2001, L"1 x 1");
        sub.AppendMenu(MF_STRING, 2004, L"2 x 2");
        menu.AppendMenu(MF_STRING, 1001, L"&Play");
        // MF_STRING is 0, so leaving it out still makes a text item.
        menu.AppendMenu(MF_CHECKED, 1002, L"Record");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_GRAYED | MF_CHECKED, 1003, L"Talk");
        menu.AppendMenu(0, 0, L"");  // a separator the way some callers write it
        menu.AppendMenu(MF_POPUP, sub, L"Layout");
    }
    ZMenuEx menu;
    ZMenuEx sub;
};

TEST_F(MenuTest, ConversionMakesARecordForEveryItem) {
    menu.ConvertToOwnerDraw();
    EXPECT_TRUE(menu.IsConverted());
    EXPECT_TRUE(sub.IsConverted()) << "submenus are converted with the menu";
    std::vector<std::pair<std::wstring, UINT>> records;
    // Text and id are copied out into pairs, so that order and content can be compared in one
    // step.
    for (const auto& r : menu.Items()) records.emplace_back(r->text, r->id);
    const std::vector<std::pair<std::wstring, UINT>> expected = {
        {L"&Play", 1001},        {L"Record", 1002}, {L"", 0}, {L"Talk", 1003}, {L"", 0},
        {L"1 x 1", 2001},        {L"2 x 2", 2004},  // the submenu's records join before its item's
        {L"Layout", 0xFFFFFFFFu}};
    EXPECT_EQ(records, expected);

    // Empty text together with id 0 marks a separator, which gets a fixed height of 5 whatever the
    // font.
    const QSize separator = menu.MeasureItem(ZMENUITEM{L"", 0});
    EXPECT_EQ(separator.height(), 5);
    const QFontMetrics metrics(menu.font());
    const QSize item = menu.MeasureItem(ZMENUITEM{L"Record", 1002});
    // Sizes follow the menu's font: its height plus 2, and the width of the text plus 25.
    // Computing them here keeps the test independent of the font installed.
    EXPECT_EQ(item.height(), metrics.height() + 2);
    EXPECT_EQ(item.width(), metrics.size(Qt::TextSingleLine, "Record").width() + 25);
}

// The first Down lands on Play and the second on Record, so Return chooses 1002. The menu is not
// converted by the test beforehand.
TEST_F(MenuTest, KeysChooseAndTheIdIsReturned) {
    WhenMenuShows([](QMenu* shown) {
        SaveScreenshot(*shown, "menu_open");
        QTest::keyClick(shown, Qt::Key_Down);
        QTest::keyClick(shown, Qt::Key_Down);
        QTest::keyClick(shown, Qt::Key_Return);
    });
    // With TPM_RETURNCMD the id comes back as the result, so no owner is needed.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 100, 100, nullptr), 1002);
}

TEST_F(MenuTest, AMouseChoiceIsPostedToTheOwner) {
    CRecordingParent owner;
    WhenMenuShows([](QMenu* shown) {
        QAction* play = ActionWithText(shown, "&Play");
        ASSERT_NE(play, nullptr);
        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, shown->actionGeometry(play).center());
    });
    // Without TPM_RETURNCMD the result says only that the call succeeded; the id goes to the owner
    // in the low word of a WM_COMMAND.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_LEFTALIGN, 50, 50, WindowHandle(&owner)), TRUE);
    // The command is posted, not sent, so it reaches owner.messages only once the pending events
    // are dispatched.
    DispatchPending();
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].msg, WM_COMMAND);
    EXPECT_EQ(LOWORD(owner.messages[0].wParam), 1001);
}

TEST_F(MenuTest, EscapeChoosesNothing) {
    WhenMenuShows([](QMenu* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    // 0 stands for no choice, so a caller cannot tell it from a chosen item whose id is 0.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr), 0);
}

TEST_F(MenuTest, TheSubmenuOpensAndItsItemsAreDrawnToo) {
    WhenMenuShows([this](QMenu* shown) {
        QAction* layout = ActionWithText(shown, "Layout");
        ASSERT_NE(layout, nullptr);
        shown->setActiveAction(layout);
        QTest::keyClick(shown, Qt::Key_Right);
        // A second zero timer lets the submenu come up before it is looked for as the active
        // popup.
        QTimer::singleShot(0, [this] {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The popup is the fixture's own sub object, not a copy made when it was appended.
            ASSERT_EQ(open, &sub);
            QTest::keyClick(open, Qt::Key_Down);  // opened by key, on its first item
            SaveScreenshot(*open, "menu_submenu");
            const QImage shot = open->grab().toImage();
            EXPECT_EQ(shot.pixelColor(5, 3), ToQColor(Palette::kMenuStrip));
            QTest::keyClick(open, Qt::Key_Return);
        });
    });
    // Opening by key puts the selection on 2001 and Down moves it to 2004. A choice in the submenu
    // comes back through the call that opened the top menu.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr), 2004);
}

TEST_F(MenuTest, ItemsAreDrawnInTheMenusColours) {
    menu.ConvertToOwnerDraw();
    QImage canvas(160, 60, QImage::Format_RGB32);
    // Black shows up any spot that DrawItem fails to paint.
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    ZMENUITEM record{L"Talk", 1003};
    ZMENUITEM separator{L"", 0};
    // Three bands are drawn one below the other: a checked item at y 0 to 19, a selected one at 20
    // to 39 and a separator at 40 to 44. The first flag selects and the second draws the check
    // box.
    menu.DrawItem(painter, ZMenuEx::DrawItemInfo{&record, QRect(0, 0, 160, 20), false, true, true});
    menu.DrawItem(painter, ZMenuEx::DrawItemInfo{&record, QRect(0, 20, 160, 20), true, false, false});
    menu.DrawItem(painter, ZMenuEx::DrawItemInfo{&separator, QRect(0, 40, 160, 5), false, false, false});
    // The painter must let go of the image before it is saved and read.
    painter.end();
    canvas.save(QString(ZEVO_ARTIFACT_DIR) + "/controls_menu_items.png");

    EXPECT_EQ(canvas.pixelColor(150, 10), ToQColor(Palette::kMenuFace));
    EXPECT_EQ(canvas.pixelColor(2, 10), ToQColor(Palette::kMenuStrip)) << "left of the check box";
    EXPECT_EQ(canvas.pixelColor(12, 3), QColor(186, 186, 186)) << "the check box";
    EXPECT_EQ(canvas.pixelColor(3, 0), QColor(0, 100, 190)) << "its top-left edge";
    EXPECT_EQ(canvas.pixelColor(150, 30), ToQColor(Palette::kMenuSelection)) << "the selection bar";
    EXPECT_EQ(canvas.pixelColor(2, 30), ToQColor(Palette::kMenuSelection)) << "covers the strip";
    // y = 42 is the middle line of the separator's band, 40 to 44.
    EXPECT_EQ(canvas.pixelColor(30, 42), ToQColor(Palette::kMenuSeparator)) << "the engraved line";
    EXPECT_EQ(canvas.pixelColor(26, 42), ToQColor(Palette::kMenuFace)) << "starts at x = 27";

    bool redText = false;
    for (int x = 30; x < 100; ++x) {
        for (int y = 20; y < 40; ++y) {
            const QColor c = canvas.pixelColor(x, y);
            // One strongly red pixel in the selected band is enough, since glyph shapes differ
            // between fonts.
            redText |= c.red() > 200 && c.green() < 100;
        }
    }
    EXPECT_TRUE(redText) << "the selected item's text is red";
}

// Flags are kept by id in one map shared by all menus, so the 0 given to second replaces the
// MF_CHECKED given to first. Conversion reads that map, and first comes out unchecked as well.
// Menus that need different check states must not share an id.
TEST(ZMenuExFlags, TheLastAppendedFlagsOfAnIdWin) {
    ZMenuEx first;
    first.AppendMenu(MF_CHECKED, 4242, L"Mute");
    ZMenuEx second;
    second.AppendMenu(0, 4242, L"Mute");
    second.ConvertToOwnerDraw();
    EXPECT_FALSE(second.actions().front()->isChecked());
    first.ConvertToOwnerDraw();
    EXPECT_FALSE(first.actions().front()->isChecked()) << "one map for every menu of the library";
}

}  // namespace
