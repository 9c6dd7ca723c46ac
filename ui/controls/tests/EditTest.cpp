#include "controls/CZComboBox.h"
#include "controls/CZDateTimeCtrl.h"
#include "controls/CZEdit.h"
#include "controls/CZNoteEdit.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlPlacement.h"
#include "controls/tests/ControlTestSupport.h"

#include <QClipboard>
#include <QPainter>

namespace {

// Types each character as a key carrying that text (also characters that
// have no key of their own).
void TypeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n')) {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        // A character outside the basic plane is one key of two UTF-16 units.
        const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, units), Qt::NoModifier);
        i += units - 1;
    }
}

class EditTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(300, 100);
        edit = new CZEdit(&window);
        CreateControl(edit, &window, QRect(10, 10, 200, 22), 1400);
        other = new CZEdit(&window);
        CreateControl(other, &window, QRect(10, 40, 200, 22), 1401);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
    }
    QWidget window;
    CZEdit* edit = nullptr;
    CZEdit* other = nullptr;
};

TEST_F(EditTest, TextLimitCountsBytes) {
    struct Case {
        UINT limit;
        QString typed;
        QString kept;
    };
    const QString han = QString::fromUtf8("监控中心录像");  // three bytes each in UTF-8
    const Case cases[] = {
        {10, "abcdefghijk", "abcdefghij"},                              // the eleventh letter is refused
        {10, han.left(4), han.left(3)},                                 // 12 bytes: the fourth character goes
        {9, han.left(4), han.left(3)},                                  // exactly full at the third
        {8, QString::fromUtf8("ab监控"), QString::fromUtf8("ab监控")},  // exactly 8 bytes fit
        {7, QString::fromUtf8("ab监控"), QString::fromUtf8("ab监")},
        {4, QString::fromUtf8("a监b"), QString::fromUtf8("a监")},
    };
    for (const Case& c : cases) {
        edit->clear();
        edit->SetLimitText(c.limit);
        TypeText(edit, c.typed);
        EXPECT_EQ(edit->text(), c.kept) << "limit " << c.limit << " typed " << c.typed.toStdString();
        EXPECT_EQ(edit->cursorPosition(), c.kept.size());  // the caret goes back to the end
    }
}

TEST_F(EditTest, CutInTheMiddleKeepsTheCaret) {
    edit->SetLimitText(6);
    edit->setText("abcd");
    edit->setCursorPosition(1);
    TypeText(edit, QString::fromUtf8("监"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("a监bc"));  // the tail that no longer fits goes
    EXPECT_EQ(edit->cursorPosition(), 2);
    // The limit is also a limit in characters, as in any edit.
    edit->SetLimitText(4);
    edit->setText("abcd");
    TypeText(edit, "x");
    EXPECT_EQ(edit->text(), "abcd");
}

TEST_F(EditTest, DefaultLimitIsNeverCutInBytes) {
    const QString long_text(2000, QChar(0x76D1));
    edit->setText(long_text);
    EXPECT_EQ(edit->text().size(), 2000);
    edit->SetLimitText(1024);
    edit->setText(long_text.left(1000));
    EXPECT_EQ(edit->text().size(), 1000);
}

TEST_F(EditTest, RefusedCharactersAreDroppedWhenTypedButNotWhenPasted) {
    edit->m_refuseChars = 1;
    TypeText(edit, "a;b\\c/1~<>+\"'");
    EXPECT_EQ(edit->text(), "abc1");
    QApplication::clipboard()->setText(";\\");
    edit->paste();
    EXPECT_EQ(edit->text(), "abc1;\\");
    edit->clear();
    edit->m_refuseChars = 0;
    TypeText(edit, "a;b");
    EXPECT_EQ(edit->text(), "a;b");
}

TEST_F(EditTest, FocusPutsTheCaretAtTheStart) {
    other->setText("hello world");
    other->setCursorPosition(11);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(other->cursorPosition(), 0);
    EXPECT_FALSE(other->hasSelectedText());
    edit->setFocus();
    // A click first focuses (caret at 0), then places the caret as usual.
    QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, QPoint(190, 11));
    EXPECT_EQ(other->cursorPosition(), 11);
    SaveScreenshot(window, "edit");
}

// Of a change that passes the note's limit only the new text is cut, where
// it went in; typed key by key or pasted from the clipboard with the paste
// key, the note's own text stays.
TEST(NoteEdit, CutsOnlyWhatWasAddedAtItsPlace) {
    const QString men = QString::fromUtf8("门");  // three bytes each in UTF-8
    const QString yi = QString::fromUtf8("一");
    const QString note = men.repeated(80) + "ABCDE";  // 245 bytes
    struct Case {
        const char* what;
        size_t limit;
        QString before;
        int caret;
        QString added;
        QString kept;
        int caretAfter;
    };
    const Case cases[] = {
        {"at the start", 255, note, 0, yi.repeated(5), yi.repeated(3) + note, 3},
        {"in the middle", 255, note, 40, "0123456789xyz", men.repeated(40) + "0123456789" + men.repeated(40) + "ABCDE",
         50},
        {"at the end", 255, note, 85, yi.repeated(5), note + yi.repeated(3), 88},
        {"into a full note", 245, note, 10, "xyz", note, 10},
        {"a character half fits", 247, note, 85, yi, note, 85},
        {"a new line", 246, note, 80, "\n\n", men.repeated(80) + "\nABCDE", 81},
        {"outside the basic plane", 7, "ab", 1, QString::fromUtf8("😀😀😀"), QString::fromUtf8("a😀b"), 3},
        {"within the limit", 255, "abc", 1, yi.repeated(5), "a" + yi.repeated(5) + "bc", 6},
        {"an exact fit", 254, note, 0, yi.repeated(3), yi.repeated(3) + note, 3},
    };
    for (const bool typed : {true, false}) {
        for (const Case& c : cases) {
            CZNoteEdit edit;
            edit.SetLimitBytes(c.limit);
            edit.setPlainText(c.before);
            QTextCursor cursor = edit.textCursor();
            cursor.setPosition(c.caret);
            edit.setTextCursor(cursor);
            if (typed) {
                TypeText(&edit, c.added);
            } else {
                QApplication::clipboard()->setText(c.added);
                QTest::keySequence(&edit, QKeySequence::Paste);
            }
            const std::string label = std::string(c.what) + (typed ? ", typed" : ", pasted");
            EXPECT_EQ(edit.toPlainText(), c.kept) << label;
            EXPECT_EQ(edit.textCursor().position(), c.caretAfter) << label;
            if (!typed) {
                // The paste and its cut are one step to undo.
                QTest::keySequence(&edit, QKeySequence::Undo);
                EXPECT_EQ(edit.toPlainText(), c.before) << label << ", undone";
            }
        }
    }
    // A limit set below what the note holds keeps the note's start.
    CZNoteEdit edit;
    edit.setPlainText(note);
    edit.SetLimitBytes(7);
    EXPECT_EQ(edit.toPlainText(), men.repeated(2));
}

// A parent that paints a red picture under a transparent static.
class CPictureParent : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::red);
    }
};

TEST(TransStatic, ShorterTextLeavesNoTraceOnThePicture) {
    CPictureParent parent;
    parent.resize(200, 40);
    auto* label = new CZTransStatic(&parent);
    CreateControl(label, &parent, QRect(5, 5, 190, 30), 1500);
    label->SetTextColor(RGB(0, 0, 0));
    label->SetWindowText("WWWWWWWWWWWWWWWW");
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    SaveScreenshot(parent, "transstatic_long");
    label->SetWindowText("W");
    const QImage image = parent.grab().toImage();
    SaveScreenshot(parent, "transstatic_short");
    for (int x = 60; x < 190; x += 7) {
        EXPECT_EQ(image.pixelColor(x, 20), QColor(Qt::red)) << "column " << x;
    }
    EXPECT_EQ(label->GetTextColor(), RGB(0, 0, 0));
}

TEST(DateTimeCtrl, FollowsTheClockUntilTheUserChangesIt) {
    QWidget window;
    auto* picker = new CZDateTimeCtrl(&window);
    CreateControl(picker, &window, QRect(5, 5, 200, 24), 1600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(picker->IsClockRunning());
    picker->setDateTime(QDateTime(QDate(2001, 1, 1), QTime(1, 0)));  // code does not stop it
    EXPECT_TRUE(picker->IsClockRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker->dateTime().date().year() > 2001; }, 2000));
    SaveScreenshot(window, "datetime");

    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Up);
    EXPECT_FALSE(picker->IsClockRunning());
    const QDateTime kept = picker->dateTime();
    QTest::qWait(600);
    EXPECT_EQ(picker->dateTime(), kept);
}

TEST(ComboBox, ArrowPictureFollowsTheMouse) {
    QWidget window;
    auto* combo = new CZComboBox(&window);
    combo->addItems({"H.264", "MJPEG"});
    CreateControl(combo, &window, QRect(5, 5, 150, 24), 1700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SaveScreenshot(*combo, "combo_plain");
    QImage arrow(16, 20, QImage::Format_RGB32);
    arrow.fill(Qt::blue);
    QImage hover(16, 20, QImage::Format_RGB32);
    hover.fill(Qt::green);
    combo->ShareArrowImages(&arrow, &hover);
    const int arrowX = combo->width() - 16 - 2 + 4;
    EXPECT_EQ(PixelAt(*combo, arrowX, 10), QColor(Qt::blue));
    QTest::mouseMove(combo, QPoint(arrowX, 10));
    EXPECT_TRUE(combo->IsHot());
    EXPECT_EQ(PixelAt(*combo, arrowX, 10), QColor(Qt::green));
    QTest::mouseMove(combo, QPoint(10, 10));
    EXPECT_FALSE(combo->IsHot());
    SaveScreenshot(*combo, "combo_arrow");
}

}  // namespace
