/*
 * Shares one talk context between all users by counting them under a mutex; a failed start is not
 * counted, so a null result must not be paired with a release.
 */
#include "netapi/TalkLoopUsers.h"

#include <mutex>

namespace {

std::mutex g_mutex;
kol_talk_context g_context = nullptr;
int g_users = 0;

}  // namespace

kol_talk_context TalkLoopAcquire() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_context) {
        g_context = kol_talk_cli_init_ex();
        if (!g_context) return nullptr;
    }
    ++g_users;
    return g_context;
}

void TalkLoopRelease() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (--g_users > 0 || !g_context) return;
    kol_talk_cli_uninit(g_context);
    g_context = nullptr;
}
