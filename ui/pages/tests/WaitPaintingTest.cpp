// A page's request waits on the user-interface thread for a slow CMS: the
// video cell beside it keeps painting meanwhile, driven by its timer.
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include "device/config/IZDevCfg.h"
#include "pages/ParamPageModel.h"
#include "pages/tests/PageTestSupport.h"
#include "platform/ui/WaitHold.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"

namespace {

// Stands in for a video cell: asks for a repaint every few milliseconds, as
// the display does for every picture, and counts the paints it gets.
class PaintCountingCell : public QWidget {
public:
    PaintCountingCell() {
        resize(160, 120);
        connect(&m_frames, &QTimer::timeout, this, [this] { update(); });
        RunDuringWaits(&m_frames);  // it only repaints, as the play cells' timers
        m_frames.start(5);
    }
    int paints = 0;
    std::function<void(int)> onPaint;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        if (onPaint) onPaint(paints);
    }

private:
    QTimer m_frames;
};

class WaitPaintingTest : public SimPageTest {};

TEST_F(WaitPaintingTest, ACellKeepsPaintingWhileAPageWaitsForTheCms) {
    ASSERT_EQ(context.m_device->Attach(context.m_channel, kPu, "1000", "session-42"), 0);
    // The slow CMS: the request is recorded and answered only later.
    sim.SetHandler("GetPlatformInfo", [](cmssim::CmsSimulator&, const cmssim::SimRequest&) {
        return std::optional<cmssim::SimMessage>();
    });

    PaintCountingCell cell;
    cell.show();
    int paintsWhenAsked = -1;
    bool answered = false;
    cell.onPaint = [&](int paints) {
        auto requests = sim.RequestsOfType("GetPlatformInfo");
        if (requests.empty() || answered) return;
        if (paintsWhenAsked < 0) paintsWhenAsked = paints;
        // Ten more paints while the page waits, then the CMS answers.
        if (paints < paintsWhenAsked + 10) return;
        cmssim::SimMessage answer = cmssim::CmsSimulator::MakeAnswer(requests.back());
        answer.Add("cmsIp", "10.9.8.7");
        for (const char* field : {"cmsPort", "mdsPort", "protocol", "isConCms"}) answer.Add(field, "1");
        answer.Add("mdsIp", "10.9.8.6");
        answered = sim.Reply(requests.back(), answer);
    };

    ParamPageModel<IZDevCfg, PlatformInfo> model(context.m_device, {kPu, "1000", "1000"},
                                                 {&IDeviceConfig::GetDevCfg, &IZDevCfg::GetPlatformInfo});
    ASSERT_TRUE(IsUiThread());
    // Should the cell stop painting, the CMS never answers: the request then
    // runs out of its (simulated) time instead of hanging the test.
    std::atomic<bool> loaded{false};
    auto watchdog = std::async(std::launch::async, [&] {
        for (int i = 0; i < 3000 && !loaded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!loaded) clock.Advance(60000);
    });
    const PageLoad result = model.Load();
    loaded = true;
    watchdog.get();
    EXPECT_EQ(result, PageLoad::Loaded) << "the request ran out of time: the cell stopped painting";
    EXPECT_TRUE(answered);
    EXPECT_GE(cell.paints, paintsWhenAsked + 10);
    EXPECT_STREQ(model.Stored().cmsIp, "10.9.8.7");
}

}  // namespace
