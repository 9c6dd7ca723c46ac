// The map layer's picture worker with its work held: the close returns while
// a decode runs and nothing of it comes back; loads asked for in quick
// succession run only the newest.
#include <gtest/gtest.h>

#include <QApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/emap/view/CMapPictureLoader.h"
#include "tests/support/PluginTestSupport.h"

namespace {

// Work that stands until the test lets it go, as a long decode does.
class HeldWork {
public:
    void Release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Holds the calling worker; false when nobody let go within 30 s.
    bool Hold() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_released; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

// What the work of each load saw, by load number (shared with the worker,
// which may outlive the test's loader).
struct Runs {
    std::mutex mutex;
    std::vector<int> started;
    std::vector<int> cancelled;  // loads whose work saw they were no longer wanted
    std::atomic<bool> heldEnded{false};
};

CMapPictureLoader::Loaded Picture(int width) {
    CMapPictureLoader::Loaded loaded;
    loaded.fetched.ok = true;
    loaded.picture = QImage(width, 1, QImage::Format_RGB32);
    return loaded;
}

CMapPictureLoader::Work WorkOf(int number, const std::shared_ptr<Runs>& runs, const std::shared_ptr<HeldWork>& held) {
    return [number, runs, held](const std::atomic<bool>& cancel) {
        {
            std::lock_guard<std::mutex> lock(runs->mutex);
            runs->started.push_back(number);
        }
        if (held) {
            EXPECT_TRUE(held->Hold()) << "the held work was never let go";
            std::lock_guard<std::mutex> lock(runs->mutex);
            if (cancel) runs->cancelled.push_back(number);
            runs->heldEnded = true;
        }
        return Picture(number);
    };
}

TEST(MapPictureLoader, TheCloseLeavesARunningDecodeAndNothingOfItComesBack) {
    auto runs = std::make_shared<Runs>();
    auto held = std::make_shared<HeldWork>();
    auto done = std::make_shared<int>(0);
    {
        auto loader = std::make_unique<CMapPictureLoader>();
        ASSERT_TRUE(loader->Load(WorkOf(1, runs, held), [done](CMapPictureLoader::Loaded) { ++*done; }));
        ASSERT_TRUE(DispatchUntil([&] { return loader->WorkStarted() == 1; }, 10));
        loader.reset();  // with the decode held: a close that waited for it would never return
        EXPECT_FALSE(runs->heldEnded) << "the close waited for the decode";
    }
    held->Release();
    ASSERT_TRUE(DispatchUntil([&] { return runs->heldEnded.load(); }, 10));
    // The worker is let go with its result; nobody takes it.
    DispatchUntil([] { return false; }, 0.3);
    EXPECT_EQ(*done, 0);
    std::lock_guard<std::mutex> lock(runs->mutex);
    EXPECT_EQ(runs->cancelled, std::vector<int>{1}) << "the decode under way was told to end";
}

TEST(MapPictureLoader, LoadsInQuickSuccessionRunOnlyTheNewest) {
    auto runs = std::make_shared<Runs>();
    auto held = std::make_shared<HeldWork>();
    std::vector<int> shown;
    CMapPictureLoader loader;
    auto show = [&shown](CMapPictureLoader::Loaded loaded) { shown.push_back(loaded.picture.width()); };
    ASSERT_TRUE(loader.Load(WorkOf(1, runs, held), show));
    ASSERT_TRUE(DispatchUntil([&] { return loader.WorkStarted() == 1; }, 10));
    for (int number = 2; number <= 16; ++number) ASSERT_TRUE(loader.Load(WorkOf(number, runs, nullptr), show));
    held->Release();
    ASSERT_TRUE(DispatchUntil([&] { return !shown.empty(); }, 10));
    DispatchUntil([] { return false; }, 0.3);
    EXPECT_EQ(shown, std::vector<int>{16});
    {
        std::lock_guard<std::mutex> lock(runs->mutex);
        EXPECT_EQ(runs->started, (std::vector<int>{1, 16})) << "a superseded load is dropped before it starts";
        EXPECT_EQ(runs->cancelled, std::vector<int>{1});
    }
    // A cancel (a map without a picture) drops what came before it.
    ASSERT_TRUE(loader.Load(WorkOf(17, runs, nullptr), show));
    loader.Cancel();
    DispatchUntil([] { return false; }, 0.3);
    EXPECT_EQ(shown, std::vector<int>{16});
}

}  // namespace
