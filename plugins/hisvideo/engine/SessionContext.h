#pragma once
// What the parts of one record session share: who it is for (owner window,
// mode, record, stream family, download id), its texts and folder, its
// clock, its status, the time data last came, and the notices to its owner.
//
// Identity, texts, folder and notice callback are set by the owner's thread
// before the session's threads start. The worker and the stream still notify
// while Stop forgets the callback: EndNotices waits for a notice under way,
// and none comes after it. The status and the data time are atomics any
// thread reads and sets. The clock is the session's for its whole life: the stream
// loss, the speed text and the pacing read it, so tests can step it.
#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <string>

#include "common/WinTypes.h"
#include "platform/Clock.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/hisvideo/engine/RecordNotice.h"
#include "plugins/hisvideo/engine/SessionState.h"
#include "plugins/hisvideo/models/RecordChannel.h"

struct SessionContext {
    explicit SessionContext(IClock& sessionClock) : clock(sessionClock) {}
    SessionContext(const SessionContext&) = delete;
    SessionContext& operator=(const SessionContext&) = delete;

    IClock& clock;

    // Identity.
    HWND owner = nullptr;
    int mode = kModePlayback;
    uint16_t downloadId = 0;
    ZPlayChannelInfo record{};
    StreamFamily family = StreamFamily::kNone;

    // Text 1 (speed format / rename prefix), text 2 (normal speed), the plug-in's folder.
    std::string text1 = "Speed：%s";
    std::string text2 = "Normal Speed";
    std::string pluginFolder;

    // Notices (written under noticeMutex once the session's threads run).
    RecordNoticeProc notice = nullptr;
    void* noticeUser = nullptr;
    std::shared_mutex noticeMutex;

    // Status.
    std::atomic<SessionState> state{SessionState::kIdle};
    std::atomic<int> error{0};
    std::atomic<float> speed{1.0f};
    std::atomic<bool> sound{false};
    std::atomic<int> readState{0};  // 0 reading, 1 waiting for data, 2 stopped at a gap
    std::atomic<int> lastProgress{-1};

    // When data came last (the stream-loss check is armed while set).
    std::atomic<uint32_t> lastDataTick{0};
    std::atomic<bool> dataTickSet{false};

    // The callback runs under a shared hold of noticeMutex: it only posts, and
    // must not stop its own session.
    void Notify(int kind, int value, void* data);
    void EndNotices();
    void Fail(int code);
    void TouchData();
    // The folder of the cache and of the Matroska writer's module.
    std::string ModuleFolder() const;
};
