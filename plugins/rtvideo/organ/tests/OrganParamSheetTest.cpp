// The panel's device-parameter command: the device menu's first item opens
// the device's parameter sheet (with the parameter right "3"), titled with
// the device's PU id, its first page reading from the simulated CMS; without
// the right it says so and opens nothing. The alarm input's menu opens its
// alarm sheet, and the busy cursor shown while it loads is gone once it is up.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include "controls/CZPropertyPage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/organ/tests/OrganTestSupport.h"
#include "plugins/rtvideo/pages/CAlarmIOParamSheet.h"
#include "plugins/rtvideo/pages/CDevParamSheet.h"
#include "tests/support/cms/SimDeviceDefaults.h"

namespace {

class OrganParamSheetTest : public PanelFixture {
protected:
    // Picks the device menu's first item ("Device parameters") once the menu shows.
    void ChooseParameters() {
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            menu->setActiveAction(menu->actions().at(0));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &press);
        });
    }
};

TEST_F(OrganParamSheetTest, TheDeviceMenuOpensTheSheetOfThatDevice) {
    cmssim::StoreDeviceDefaults(*state, kGate, 1);
    Login("1;3;5");
    std::vector<std::wstring> titles;
    bool sawSheet = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* sheet = dynamic_cast<CDevParamSheet*>(QApplication::activeModalWidget());
        if (!sheet || !sheet->isVisible()) return;
        sawSheet = true;
        for (int i = 0; i < sheet->GetPageCount(); ++i) titles.push_back(sheet->GetPage(i)->GetTitle());
        sheet->CloseSheet();
    });
    watcher.start(20);
    ChooseParameters();
    TreeNotice(kNodeTreeRightClick, Node(kGate));
    DispatchUntil([&] { return sawSheet; });
    watcher.stop();
    ASSERT_TRUE(sawSheet);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"Device information", L"Platform access", L"Serial ports",
                                                 L"Device time", L"Network", L"FTP", L"E-mail", L"DDNS", L"UPnP",
                                                 L"Disks", L"Device control"}));
    ASSERT_EQ(sim.RequestsOfType("GetDeviceInfo").size(), 1u) << "the first page reads when shown";
    EXPECT_EQ(sim.RequestsOfType("GetDeviceInfo").at(0).message.Field("puId"), kGate);
    EXPECT_EQ(sim.RequestsOfType("GetDeviceInfo").at(0).message.Field("domainId"), kDomain);
}

TEST_F(OrganParamSheetTest, WithoutTheParameterRightNothingOpens) {
    Login("1;5");
    ChooseParameters();
    TreeNotice(kNodeTreeRightClick, Node(kGate));
    DispatchUntil([&] { return !owner.messages.empty(); });
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].second, "You do not have the right to do this.");
    EXPECT_TRUE(sim.RequestsOfType("GetDeviceInfo").empty());
}

TEST_F(OrganParamSheetTest, TheAlarmInputMenuOpensItsSheetAndTheBusyCursorEndsOnceItHasLoaded) {
    constexpr const char* kDoor = "PU00000000000009";
    const std::string input = std::string(kDoor) + "-AI-0-01";
    cmssim::SimDevice door = Device(kDoor, "Door", "10", 1);
    door.channels.push_back({input, "Door contact", 1, 0, 1});
    organisation->AddDevice(door);
    Login("1;3;5");
    bool sawSheet = false, cursorGone = false, checking = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* sheet = dynamic_cast<CAlarmIOParamSheet*>(QApplication::activeModalWidget());
        if (!sheet || !sheet->isVisible() || checking) return;
        checking = true;
        sawSheet = true;
        // Shown modally: once its page has read the input, the cursor stack is
        // empty (the page's own request shows it again for a moment).
        cursorGone = DispatchUntil([] { return QApplication::overrideCursor() == nullptr; }, 3000);
        sheet->CloseSheet();
    });
    watcher.start(20);
    ChooseParameters();
    TreeNotice(kNodeTreeRightClick, Node(input));
    DispatchUntil([&] { return sawSheet && !QApplication::activeModalWidget(); });
    watcher.stop();
    ASSERT_TRUE(sawSheet);
    EXPECT_TRUE(cursorGone) << "the wait cursor stayed while the sheet was shown";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "nothing left after the sheet";
}

}  // namespace
