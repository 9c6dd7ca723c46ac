// The player's own frame and slider, headless: the installed module paints the
// skin pictures, swaps the close picture once on entering and once on leaving
// it, closes from it and shows no menu; without pictures the frame is left
// out; the window never shrinks below its largest size; the slider keeps the
// background it first saw and tips the player's text or its position.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "controls/CProgramLanguage.h"
#include "platform/SharedLibrary.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "player/CZDialogEx.h"
#include "player/CZTranSliderCtrl.h"
#include "player/IZPlayerWnd.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QToolTip>

namespace {

QImage Picture(const char* name) {
    QImage picture(QString(ZEVO_BIN_DIR) + "/tav/picture/realtime/" + name);
    EXPECT_FALSE(picture.isNull()) << "installed skin picture " << name;
    return picture.convertToFormat(QImage::Format_RGB32);
}

QImage Shown(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

void Save(QWidget* widget, const char* name) {
    widget->grab().save(QString(ZEVO_ARTIFACT_DIR) + "/player_" + name + ".png");
}

void Mouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button = Qt::NoButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// The player as its launcher loads it: the module, its pictures and its
// language (the client's setting, Chinese as shipped) from the installation.
class InstalledPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_library.Open(std::string(ZEVO_BIN_DIR) + "/ZevoPlayer.so"));
        auto create = reinterpret_cast<ZCreatePlayerWndFn>(m_library.Symbol(kCreatePlayerWndSymbol));
        ASSERT_NE(create, nullptr);
        m_player = create();
        ASSERT_NE(m_player, nullptr);
        m_player->Create(nullptr);
        m_window = WidgetFromHandle(m_player->GetWnd());
        ASSERT_NE(m_window, nullptr);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        if (m_player != nullptr) m_player->Destroy();
    }

    QRect CloseArea() const {
        return QRect(m_window->width() - m_close.width() - 3, 2, m_close.width(), m_close.height());
    }
    bool CloseShows(const QImage& picture) const { return Shown(m_window).copy(CloseArea()) == picture; }

    const CProgramLanguage m_language{ZEVO_BIN_DIR "/"};
    SharedLibrary m_library;
    IZPlayerWnd* m_player = nullptr;
    QWidget* m_window = nullptr;
    QImage m_close = Picture("cu_title_close.jpg");
    QImage m_closeHot = Picture("cu_sel_title_close.jpg");
};

TEST_F(InstalledPlayer, FramePicturesCaptionAndButtons) {
    const QImage title = Picture("cu_property_title.jpg");
    const QImage left = Picture("cu_property_border_left.jpg");
    const QImage right = Picture("cu_property_border_right.jpg");
    const QImage bottom = Picture("cu_property_border_bottom.jpg");
    const QImage button = Picture("cu_property_btn.jpg");
    Save(m_window, "frame");
    const QImage shown = Shown(m_window);
    const int w = m_window->width(), h = m_window->height();
    // The caption bar tiled across, the borders down both sides, the bottom between them.
    EXPECT_EQ(shown.pixel(0, 0), title.pixel(0, 0));
    EXPECT_EQ(shown.pixel(title.width() + 1, title.height() - 1), title.pixel(1, title.height() - 1));
    EXPECT_EQ(shown.pixel(0, h / 2), left.pixel(0, (h / 2 - title.height()) % left.height()));
    EXPECT_EQ(shown.pixel(w - 1, h / 2), right.pixel(right.width() - 1, (h / 2 - title.height()) % right.height()));
    EXPECT_EQ(shown.pixel(w / 2, h - 1), bottom.pixel((w / 2 - left.width()) % bottom.width(), bottom.height() - 1));
    EXPECT_TRUE(CloseShows(m_close));
    // The caption is drawn in the caption bar in its light colour.
    int light = 0;
    for (int x = 10; x < 200; ++x)
        for (int y = 3; y < title.height() - 2; ++y) light += qGray(shown.pixel(x, y)) > 200;
    EXPECT_GT(light, 20) << "caption text";
    // The controls stand inside the borders.
    const QRect client(left.width(), title.height(), w - left.width() - right.width(),
                       h - title.height() - bottom.height());
    for (QWidget* control : m_window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->isVisible()) {
            EXPECT_TRUE(client.contains(control->geometry())) << control->accessibleName().toStdString();
        }
    }
    // OK and Cancel: at the picture's size, 11 pixels in from the client's
    // bottom right, 20 apart; the player keeps them hidden.
    QWidget* ok = nullptr;
    QWidget* cancel = nullptr;
    for (QWidget* control : m_window->findChildren<QWidget*>()) {
        if (control->accessibleName() == QString::fromUtf8("确定")) ok = control;
        if (control->accessibleName() == QString::fromUtf8("取消")) cancel = control;
    }
    ASSERT_TRUE(ok != nullptr && cancel != nullptr);
    EXPECT_FALSE(ok->isVisible());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(cancel->size(), button.size());
    EXPECT_EQ(cancel->geometry().right(), client.right() - 11);
    EXPECT_EQ(cancel->geometry().bottom(), client.bottom() - 11);
    EXPECT_EQ(ok->geometry().right() + 1 + 20, cancel->x());
    EXPECT_EQ(ok->y(), cancel->y());
}

TEST_F(InstalledPlayer, ClosePictureSwapsOnceEnteringAndOnceLeavingAndClosesTheWindow) {
    const QRect close = CloseArea();
    const QPoint path[] = {{close.left() - 30, 10}, {close.left() - 1, close.center().y()},
                           close.center(),          close.topLeft(),
                           close.bottomRight(),     close.center(),
                           {close.right() + 2, 30}, {close.left() - 40, 12}};
    int swaps = 0;
    bool hot = false;
    for (const QPoint& at : path) {
        Mouse(m_window, QEvent::MouseMove, at);
        const bool inside = close.contains(at);
        EXPECT_TRUE(CloseShows(inside ? m_closeHot : m_close)) << at.x() << "," << at.y();
        swaps += inside != hot;
        hot = inside;
    }
    EXPECT_EQ(swaps, 2);
    // A right click on the frame opens no menu; a left press beside the close button closes nothing.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(40, 8), m_window->mapToGlobal(QPoint(40, 8)));
    QCoreApplication::sendEvent(m_window, &menu);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    Mouse(m_window, QEvent::MouseButtonPress, {close.left() - 5, 5}, Qt::LeftButton);
    Mouse(m_window, QEvent::MouseButtonRelease, {close.left() - 5, 5}, Qt::LeftButton);
    EXPECT_TRUE(m_window->isVisible());
    Mouse(m_window, QEvent::MouseButtonPress, close.center(), Qt::LeftButton);
    Mouse(m_window, QEvent::MouseButtonRelease, close.center(), Qt::LeftButton);
    EXPECT_FALSE(m_window->isVisible()) << "the close picture closes the player";
}

// The module copied into a folder without skin pictures, in a process of its
// own (a second copy of the module in this one would share its first load).
void RunPlayerWithoutPictures() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zevo-player-frame-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(ZEVO_BIN_DIR) + "/ZevoPlayer.so", folder / "ZevoPlayer.so",
                               std::filesystem::copy_options::overwrite_existing);
    int failures = 0;
    auto check = [&failures](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            ++failures;
        }
    };
    {
        SharedLibrary library;
        check(library.Open((folder / "ZevoPlayer.so").string()), "module loads");
        auto create = reinterpret_cast<ZCreatePlayerWndFn>(library.Symbol(kCreatePlayerWndSymbol));
        IZPlayerWnd* player = create != nullptr ? create() : nullptr;
        if (player != nullptr) {
            player->Create(nullptr);
            QWidget* window = WidgetFromHandle(player->GetWnd());
            QCoreApplication::processEvents();
            const QImage shown = Shown(window);
            const QColor face(72, 76, 82);
            const int w = window->width();
            // No caption bar, borders or close picture: the face reaches every edge.
            check(QColor(shown.pixel(0, 0)) == face, "face at the top left");
            check(QColor(shown.pixel(w - 1, 1)) == face, "face at the top right");
            check(QColor(shown.pixel(0, window->height() / 2)) == face, "face at the left edge");
            // Where the installed close picture would be.
            Mouse(window, QEvent::MouseButtonPress, {w - 14, 12}, Qt::LeftButton);
            Mouse(window, QEvent::MouseButtonRelease, {w - 14, 12}, Qt::LeftButton);
            check(window->isVisible(), "no close button without its picture");
            player->Destroy();
        } else {
            check(false, "player made");
        }
    }
    std::filesystem::remove_all(folder);
    std::fflush(stderr);
    std::_Exit(failures == 0 ? 0 : 1);
}

TEST(PlayerFrameDeathTest, WithoutPicturesTheFrameIsLeftOut) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunPlayerWithoutPictures(), ::testing::ExitedWithCode(0), "");
}

TEST(PlayerFrame, TheWindowNeverBecomesSmallerThanItsLargestClientSize) {
    CZDialogEx dialog;
    dialog.SetClientSize(300, 200);
    dialog.show();
    QCoreApplication::processEvents();
    const QMargins frame = dialog.Skin().FrameMargins();
    const QSize borders(frame.left() + frame.right(), frame.top() + frame.bottom());
    struct Step {
        QSize asked;  // client sizes
        QSize kept;
    };
    const Step steps[] = {
        {{200, 100}, {300, 200}}, {{350, 150}, {350, 200}}, {{320, 260}, {350, 260}}, {{100, 100}, {350, 260}}};
    for (const Step& step : steps) {
        dialog.resize(step.asked + borders);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.GetClientArea().size(), step.kept) << step.asked.width() << "x" << step.asked.height();
    }
    EXPECT_EQ(dialog.LargestClientSize(), QSize(350, 260));
}

TEST(PlayerSlider, TipIsTheOwnersTextOrElseThePosition) {
    CZTranSliderCtrl slider;
    slider.setRange(0, 100);
    slider.setValue(37);
    std::wstring owners;
    slider.SetTipSource([&owners] { return owners; });
    struct Case {
        std::wstring owners;
        QString tip;
    };
    const Case cases[] = {{L"", "37"}, {L"1:02/3:04", "1:02/3:04"}};
    slider.resize(200, 20);
    slider.show();
    for (const Case& c : cases) {
        owners = c.owners;
        QHelpEvent help(QEvent::ToolTip, QPoint(50, 10), slider.mapToGlobal(QPoint(50, 10)));
        QCoreApplication::sendEvent(&slider, &help);
        EXPECT_EQ(QToolTip::text(), c.tip);
        QToolTip::hideText();
    }
}

TEST(PlayerSlider, ChannelKeepsTheBackgroundItFirstSawAndTheKnobDarkensWhilePressed) {
    CZDialogEx dialog;
    dialog.SetClientSize(300, 120);
    dialog.SetBackgroundColor(RGB(200, 30, 30));
    auto* slider = new CZTranSliderCtrl(&dialog);
    slider->setRange(0, 100);
    slider->setGeometry(20, 40, 200, 24);
    dialog.show();
    QCoreApplication::processEvents();
    const QPoint corner(1, 1);
    EXPECT_EQ(QColor(Shown(slider).pixel(corner)), QColor(200, 30, 30));
    Save(&dialog, "slider");
    dialog.SetBackgroundColor(RGB(30, 30, 200));
    QCoreApplication::processEvents();
    const QPoint inClient = dialog.GetClientArea().topLeft() + QPoint(5, 5);
    EXPECT_EQ(QColor(Shown(&dialog).pixel(inClient)), QColor(30, 30, 200));
    EXPECT_EQ(QColor(Shown(slider).pixel(corner)), QColor(200, 30, 30)) << "the first copy stays";
    // A slider laid out anew takes a new copy rather than showing a stale one of the wrong size.
    slider->resize(260, 24);
    QCoreApplication::processEvents();
    EXPECT_EQ(QColor(Shown(slider).pixel(255, 1)), QColor(30, 30, 200));

    const QPoint knob = slider->KnobRect().center();
    Mouse(slider, QEvent::MouseButtonPress, knob, Qt::LeftButton);
    EXPECT_EQ(QColor(Shown(slider).pixel(slider->KnobRect().center())), QColor(186, 186, 186));
    Mouse(slider, QEvent::MouseButtonRelease, knob, Qt::LeftButton);
    EXPECT_NE(QColor(Shown(slider).pixel(slider->KnobRect().center())), QColor(186, 186, 186));
}

}  // namespace
