/*
 * Sends session notices under a shared lock, so several threads may notify at once, while ending
 * them takes the lock exclusively.
 */
#include "plugins/hisvideo/engine/SessionContext.h"

#include "playctrl/loader/DecoderModules.h"

void SessionContext::Notify(int kind, int value, void* data) {
    std::shared_lock<std::shared_mutex> lock(noticeMutex);
    if (notice) notice(owner, mode, kind, value, data, noticeUser);
}

void SessionContext::EndNotices() {
    std::unique_lock<std::shared_mutex> lock(noticeMutex);
    notice = nullptr;
    noticeUser = nullptr;
}

void SessionContext::Fail(int code) {
    // The code is stored before the state, so a thread that sees kFailed also finds the reason.
    error = code;
    state = SessionState::kFailed;
}

void SessionContext::TouchData() {
    lastDataTick = clock.TickMs();
    dataTickSet = true;
}

std::string SessionContext::ModuleFolder() const { return pluginFolder.empty() ? DecoderFolder() : pluginFolder; }
