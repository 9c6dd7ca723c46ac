// The two tabbed sheets with real mouse and key events: page switching from
// the page list with WM_PAGE_LEAVE, pages created once, buttons that close or
// reach the derived sheet, Return and Escape that close nothing.
#include "controls/CImgButton.h"
#include "controls/CListCtrlSheet.h"
#include "controls/CZCustomPage.h"
#include "controls/CZCustomSheet.h"
#include "controls/CZPropertyPage.h"
#include "controls/CZPropertySheet.h"
#include "controls/tests/ControlTestSupport.h"
#include "language/IZLanguage.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowMessages.h"

#include <QLabel>
#include <QPainter>

#include <string>
#include <vector>

namespace {

// One log is shared by all pages of a test, so the order of its entries is the order in which
// different pages were told. The number is the message's wParam: 0 for the page being left, 1 for
// the page being shown.
struct LeaveLog {
    std::vector<std::pair<std::string, WPARAM>> entries;
};

// Wraps either page class and records what the sheet asks of it, so both sheets are tested with
// the same recorder. The log is held by reference and must outlive the page.
template <typename Base>
class RecordingPage : public Base {
public:
    RecordingPage(const std::string& name, LeaveLog& log) : Base(100), m_name(name), m_log(log) {
        // The base is a template parameter, so its members are found only through this->. The
        // tests' size sums count on these 300 x 200 pixels.
        this->resize(300, 200);
    }
    BOOL OnInitDialog() override {
        Base::OnInitDialog();
        ++initCount;
        auto* label = new QLabel(QString::fromStdString(m_name), this);
        label->move(20, 20);
        return TRUE;
    }
    BOOL ApplyPage() override {
        ++applied;
        return TRUE;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The message is logged and answered here and does not reach the base class; all others
        // do.
        if (msg == WM_PAGE_LEAVE) {
            m_log.entries.emplace_back(m_name, wParam);
            return answer;
        }
        return Base::WindowProc(msg, wParam, lParam);
    }
    int initCount = 0;
    int applied = 0;
    // What the page returns to WM_PAGE_LEAVE. Tests set it to 1 to show that the sheet moves on
    // regardless.
    LRESULT answer = 0;

private:
    std::string m_name;
    LeaveLog& m_log;
};
using CustomPage = RecordingPage<CZCustomPage>;
using PropertyPage = RecordingPage<CZPropertyPage>;

QImage Icon(QColor colour) {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(colour);
    return icon;
}

// Clicks the vertical middle of a row: with rows 20 pixels high, row 2 is hit at 2 * 20 + 10 = 50.
// The sum assumes a list that is not scrolled.
void ClickRow(CListCtrlSheet* list, int row) {
    const int h = list->RowHeight();
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(40, row * h + h / 2));
}

// A derived sheet: its first button applies every page.
class SettingsSheet : public CZCustomSheet {
public:
    SettingsSheet() : CZCustomSheet(L"视频参数", 200, nullptr, 0) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The button's id is in the low word of wParam. The first button is dealt with here and
        // returns 0; the other buttons go on to the base sheet, which closes on the second one.
        if (msg == WM_COMMAND && LOWORD(wParam) == ID_CUSTOMSHEET_BUTTON1) {
            for (CZCustomPage* page : pages) page->ApplyPage();
            return 0;
        }
        return CZCustomSheet::WindowProc(msg, wParam, lParam);
    }
    // Not owned. The fixture fills it beside AddPage, and a page missing here would be shown but
    // not applied.
    std::vector<CZCustomPage*> pages;
};

class CustomSheetTest : public ::testing::Test {
protected:
    // Registers pages 0 to 2 without opening the sheet, so that a test can still add pages, call
    // Open, or run the sheet with DoModal.
    void SetUp() override {
        sheet.SetButtonTexts(L"确定", L"取消", L"应用");
        const char* names[] = {"Picture", "Network", "Motion"};
        const QColor colours[] = {QColor(200, 60, 60), QColor(60, 160, 60), QColor(60, 60, 200)};
        for (int i = 0; i < 3; ++i) {
            pages.push_back(std::make_unique<CustomPage>(names[i], log));
            ASSERT_TRUE(sheet.AddPage(i, pages.back().get(), std::wstring(names[i], names[i] + strlen(names[i])),
                                      Icon(colours[i])));
            sheet.pages.push_back(pages.back().get());
        }
    }
    void Open() {
        // Opens the sheet without a modal loop, so the test body itself can go on clicking. Tests
        // that call DoModal do not call Open.
        sheet.OnInitDialog();
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    }

    // Declared first because the pages refer to it. Members are destroyed in reverse order: the
    // sheet, then the pages, then this log.
    LeaveLog log;
    std::vector<std::unique_ptr<CustomPage>> pages;  // outlive the sheet, as a derived sheet's members do
    SettingsSheet sheet;
};

TEST_F(CustomSheetTest, PageIdsAreRegisteredOnce) {
    CustomPage extra("Extra", log);
    // Id 1 already belongs to "Network", so the second registration is refused; id 7 was not
    // registered, so it cannot be made active. Id 3 is free and is accepted below.
    EXPECT_FALSE(sheet.AddPage(1, &extra, L"Extra"));
    EXPECT_FALSE(sheet.SetActivePage(7, FALSE));
    // Forty characters outside ASCII, so the cut to 30 is seen to count characters and not bytes.
    const std::wstring longTitle(40, L'字');
    EXPECT_TRUE(sheet.AddPage(3, &extra, longTitle));
    Open();
    EXPECT_EQ(sheet.GetPageList()->GetItemText(3).size(), 30) << "titles are cut to 30 characters";
}

TEST_F(CustomSheetTest, TheFirstPageFixesTheSheetsSize) {
    Open();
    // Opening tells the first page that it is shown. There is no entry with 0, as no page was
    // left.
    EXPECT_EQ(log.entries, (std::vector<std::pair<std::string, WPARAM>>{{"Picture", 1}}));
    const QMargins frame = SkinFramePictures().FrameMargins();
    const int barHeight = SkinFramePictures().pageTitle.height();
    // The page sits 160 pixels right of the left frame, so 20 of the 180 extra pixels remain
    // beside it, before the right frame. It also starts 5 pixels below the bar and top frame,
    // which leaves 40 of the 45 beneath it.
    EXPECT_EQ(sheet.size(), QSize(300 + frame.left() + frame.right() + 180, 200 + frame.top() + barHeight + 45));
    EXPECT_EQ(sheet.GetPageRect(), QRect(frame.left() + 160, barHeight + frame.top() + 5, 300, 200));
    EXPECT_EQ(pages[0]->geometry(), sheet.GetPageRect());
    EXPECT_EQ(GetDlgItem(&sheet, 0xFFFF), sheet.GetPageList());
    EXPECT_TRUE(GetDlgItem(&sheet, ID_CUSTOMSHEET_CLOSE) != nullptr);
    SaveScreenshot(sheet, "customsheet_first");
}

TEST_F(CustomSheetTest, ClickingARowSwitchesPagesWithTheLeaveMessage) {
    Open();
    // Drops the entry made by opening, so that the comparison below holds the switch alone.
    log.entries.clear();
    ClickRow(sheet.GetPageList(), 1);
    EXPECT_EQ(log.entries, (std::vector<std::pair<std::string, WPARAM>>{{"Picture", 0}, {"Network", 1}}));
    EXPECT_EQ(sheet.GetActivePage(), pages[1].get());
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_TRUE(pages[1]->isVisible());
    EXPECT_EQ(pages[1]->geometry(), sheet.GetPageRect()) << "later pages take the first page's place";
    EXPECT_EQ(sheet.GetCurrentPageTitle(), "Network");
    SaveScreenshot(sheet, "customsheet_second");

    log.entries.clear();
    ClickRow(sheet.GetPageList(), 1);
    EXPECT_TRUE(log.entries.empty()) << "the current page's row changes nothing";

    // The page's answer to the leave message is not read: a page that
    // answers "refuse" is left all the same, and is not stuck on the screen.
    pages[1]->answer = 1;
    ClickRow(sheet.GetPageList(), 2);
    EXPECT_EQ(log.entries, (std::vector<std::pair<std::string, WPARAM>>{{"Network", 0}, {"Motion", 1}}));
    EXPECT_EQ(sheet.GetActivePageId(), 2);
    EXPECT_FALSE(pages[1]->isVisible());

    // A page shown before is not created again.
    ClickRow(sheet.GetPageList(), 0);
    // Page 0 has now been shown twice, yet its OnInitDialog ran once.
    EXPECT_EQ(pages[0]->initCount, 1);
    EXPECT_EQ(log.entries.back(), std::make_pair(std::string("Picture"), WPARAM(1)));

    // Switching in code keeps the list and the title bar in step.
    sheet.SetActivePage(1, FALSE);
    EXPECT_EQ(sheet.GetPageList()->GetHighlightRow(), 1);
    EXPECT_EQ(sheet.GetCurrentPageTitle(), "Network");
}

TEST_F(CustomSheetTest, ButtonsApplyOrCloseAndKeysCloseNothing) {
    // The first function runs the modal loop and returns its result; the second plays the user
    // while the sheet is open. It has to end by closing the sheet, or DoModal would not return.
    const int result = RunModal(
        sheet, [this] { return sheet.DoModal(); },
        [this] {
            QTest::keyClick(&sheet, Qt::Key_Return);
            QTest::keyClick(&sheet, Qt::Key_Escape);
            // Escape also goes straight to a page, since a key can arrive there without passing
            // through the sheet first.
            QTest::keyClick(pages[0].get(), Qt::Key_Escape);
            EXPECT_TRUE(sheet.isVisible()) << "Return and Escape close nothing";

            CImgButton* apply = sheet.GetButton(ID_CUSTOMSHEET_BUTTON1);
            QTest::mouseClick(apply, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            EXPECT_EQ(pages[0]->applied, 1);
            EXPECT_TRUE(sheet.isVisible());

            CImgButton* cancel = sheet.GetButton(ID_CUSTOMSHEET_BUTTON2);
            QTest::mouseClick(cancel, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(pages[0]->isVisible());
}

TEST_F(CustomSheetTest, TheCloseButtonCloses) {
    const int result = RunModal(
        sheet, [this] { return sheet.DoModal(); },
        [this] {
            CImgButton* close = sheet.GetButton(ID_CUSTOMSHEET_CLOSE);
            EXPECT_EQ(close->x(), sheet.width() - close->width() - 3);
            QTest::mouseClick(close, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        });
    EXPECT_EQ(result, IDCANCEL);
}

// ---- property sheet --------------------------------------------------------

class PropertySheetTest : public ::testing::Test {
protected:
    // The sheet is passed in because the tests construct it with different arguments. The title is
    // set on the page before it is added, as this AddPage takes no title.
    void Build(CZPropertySheet& sheet) {
        const char* names[] = {"Device", "Alarm", "Record"};
        for (int i = 0; i < 3; ++i) {
            pages.push_back(std::make_unique<PropertyPage>(names[i], log));
            pages.back()->SetTitle(std::wstring(names[i], names[i] + strlen(names[i])));
            sheet.AddPage(pages.back().get(), Icon(QColor(60 * i, 120, 200)));
        }
        sheet.OnInitDialog();
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    }
    LeaveLog log;
    // Build adds to this vector. The sheets are locals of the test bodies, so pages kept here
    // outlive them.
    std::vector<std::unique_ptr<PropertyPage>> pages;
};

TEST_F(PropertySheetTest, TheWidePageListAddsThirtyPixels) {
    CZPropertySheet narrow(L"参数设置", L"Settings", nullptr);
    Build(narrow);
    std::vector<std::unique_ptr<PropertyPage>> first;
    // Sets the narrow sheet's pages aside, still alive while that sheet is on the screen, and
    // leaves the fixture's vector empty for the second Build.
    first.swap(pages);
    CZPropertySheet wide(L"参数设置", L"Settings", nullptr);
    // Chosen before Build, which initialises the sheet and so settles its width.
    wide.SetWideTabList(TRUE);
    Build(wide);
    EXPECT_EQ(wide.width(), narrow.width() + 30);
    EXPECT_EQ(wide.height(), narrow.height());
    SaveScreenshot(narrow, "propertysheet");
    narrow.close();
    wide.close();
}

// The constructor's notify argument is left out here. Even the first page, shown on opening, then
// gets no message, unlike the pages of the custom sheet.
TEST_F(PropertySheetTest, WithoutNotifyPagesNoPageHearsOfTheChange) {
    CZPropertySheet sheet(L"参数设置", L"Settings", nullptr);
    Build(sheet);
    ClickRow(sheet.GetPageList(), 2);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_TRUE(pages[2]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_EQ(pages[2]->geometry(), sheet.GetPageRect());
    EXPECT_EQ(sheet.GetCurrentPageTitle(), "Record");
    SaveScreenshot(sheet, "propertysheet_third");
    sheet.close();
}

TEST_F(PropertySheetTest, WithNotifyPagesTheCurrentPageIsToldItIsLeft) {
    // TRUE turns the leave messages on, and 1 is the index of the page shown first.
    CZPropertySheet sheet(L"参数设置", L"Settings", nullptr, TRUE, 1);
    Build(sheet);
    EXPECT_TRUE(pages[1]->isVisible()) << "the first-page argument is shown first";
    EXPECT_EQ(sheet.GetPageList()->GetHighlightRow(), 1);
    pages[1]->answer = 1;  // not read: the page is left all the same
    ClickRow(sheet.GetPageList(), 0);
    // Only the page being left is told. "Device" gets no entry with 1, where the custom sheet
    // would have told the new page as well.
    EXPECT_EQ(log.entries, (std::vector<std::pair<std::string, WPARAM>>{{"Alarm", 0}}));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    ClickRow(sheet.GetPageList(), 0);
    EXPECT_EQ(log.entries.size(), 1u);
    sheet.close();
}

TEST_F(PropertySheetTest, OkAndTheCloseButtonClose) {
    CZPropertySheet sheet(L"参数设置", L"Settings", nullptr);
    const int viaOk = RunModal(
        sheet, [&sheet] { return sheet.DoModal(); },
        [&sheet] {
            EXPECT_EQ(GetDlgCtrlID(sheet.GetButton(ID_PROPSHEET_APPLY)), ID_PROPSHEET_APPLY);
            QTest::mouseClick(sheet.GetButton(ID_PROPSHEET_APPLY), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            EXPECT_TRUE(sheet.isVisible()) << "Apply belongs to the derived sheet";
            QTest::keyClick(&sheet, Qt::Key_Escape);
            EXPECT_TRUE(sheet.isVisible());
            QTest::mouseClick(sheet.GetButton(ID_PROPSHEET_OK), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        });
    // OK ends the modal loop with IDCANCEL, just as the close button does below, so the result
    // does not tell a caller which of the two was used.
    EXPECT_EQ(viaOk, IDCANCEL);

    CZPropertySheet second(L"参数设置", L"Settings", nullptr);
    const int viaClose = RunModal(
        second, [&second] { return second.DoModal(); },
        [&second] {
            // The close mark is an area of the sheet itself and not a child button. The mouse
            // events therefore go to the sheet, and IsCloseHot follows the pointer in and out of
            // the rectangle.
            const QPoint onClose = second.GetCloseRect().center();
            QTest::mouseMove(&second, onClose);
            EXPECT_TRUE(second.IsCloseHot());
            QTest::mouseMove(&second, QPoint(60, 60));
            EXPECT_FALSE(second.IsCloseHot());
            QTest::mouseClick(&second, Qt::LeftButton, Qt::NoModifier, onClose);
        });
    EXPECT_EQ(viaClose, IDCANCEL);
}

TEST(SheetSkin, TheTitleBarWithoutItsPicture) {
    CSheetSkin skin;
    // An empty picture makes PaintTitleBar fall back on the style given in its last argument.
    skin.pageTitle = QImage();  // missing
    QImage canvas(200, 22, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    skin.PaintTitleBar(painter, QRect(0, 0, 200, 22), QImage(), "Page", CSheetSkin::MissingTitleBar::Flat);
    // Read at the far right, away from the start of the bar: a flat band has the same colour there
    // as at the left.
    EXPECT_EQ(canvas.pixelColor(199, 20), QColor(92, 132, 255)) << "the property sheet's flat band";
    skin.PaintTitleBar(painter, QRect(0, 0, 200, 22), QImage(), "Page", CSheetSkin::MissingTitleBar::Gradient);
    painter.end();
    EXPECT_EQ(canvas.pixelColor(0, 20), QColor(92, 132, 255)) << "the custom sheet's gradient starts blue";
    // Half way across 200 pixels, integer division gives 92 + 81 = 173 for red and 132 + 61 = 193
    // for green. At column 199 red reaches 92 + 162 = 254, which is why the last check asks for
    // more than 250 and not for 255.
    EXPECT_EQ(canvas.pixelColor(100, 20), QColor(92 + 163 * 100 / 200, 132 + 123 * 100 / 200, 255));
    EXPECT_GT(canvas.pixelColor(199, 20).red(), 250) << "and ends nearly white";
}

TEST_F(PropertySheetTest, ButtonTextsComeFromTheLanguageFile) {
    IZLanguage* language = ZevoCreateLanguage();
    ASSERT_NE(language, nullptr);
    // Load returns 0 on success. The texts have to be in place before the sheet is built, as its
    // buttons are read straight afterwards.
    ASSERT_EQ(language->Load(ZEVO_BIN_DIR "/tav/language/culanguage_en.xml", TRUE), 0);
    {
        // The inner block ends the sheet before its texts are taken away again.
        CZPropertySheet sheet(L"Settings", L"Settings", nullptr);
        Build(sheet);
        EXPECT_EQ(sheet.GetButton(ID_PROPSHEET_OK)->text(), "OK");
        EXPECT_EQ(sheet.GetButton(ID_PROPSHEET_CANCEL)->text(), "Cancel");
        sheet.close();
    }
    language->Load(ZEVO_BIN_DIR "/tav/language/none.xml", TRUE);  // back to no texts
    language->Release();
}

}  // namespace
