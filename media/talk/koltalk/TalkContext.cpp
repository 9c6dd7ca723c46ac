/*
 * Counts the users of one shared context under g_contextMutex: the first acquire makes it, the
 * last release ends it. A failed start counts no user, and a surplus release is ignored.
 */
#include "talk/koltalk/TalkContext.h"

#include <mutex>

namespace {
std::mutex g_contextMutex;
kol_talk_context g_context = nullptr;
int g_users = 0;
}  // namespace

kol_talk_context AcquireTalkContext() {
    std::lock_guard<std::mutex> lock(g_contextMutex);
    if (g_context == nullptr) g_context = kol_talk_cli_init_ex();
    if (g_context != nullptr) ++g_users;
    return g_context;
}

void ReleaseTalkContext() {
    std::lock_guard<std::mutex> lock(g_contextMutex);
    if (g_users == 0) return;
    if (--g_users == 0) {
        kol_talk_cli_uninit(g_context);
        g_context = nullptr;
    }
}
