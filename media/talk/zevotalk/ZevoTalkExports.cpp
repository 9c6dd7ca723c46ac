// The exports of ZevoTalk and its process-wide objects.
#include <mutex>
#include <new>

#include "talk/zevotalk/CZTalk.h"
#include "talk/zevotalk/CZTalkManage.h"
#include "talk/zevotalk/TalkAdapters.h"
#include "talk/zevotalk/ZevoTalk.h"
#include "talk/zevotalk/ZevoTalkGlobals.h"

namespace {
// Held across the null check and the creation, so two first calls cannot make two objects. It is
// not recursive: code run under it must not call back into these functions.
std::mutex g_globalsMutex;
CZTalk* g_talk = nullptr;
CZTalkManage* g_manage = nullptr;
}  // namespace

void ForgetGlobalTalk(CZTalk* talk) {
    std::lock_guard<std::mutex> lock(g_globalsMutex);
    // The comparison matters because an object from ZCreateTalk is not the global one, and its end
    // must leave g_talk alone.
    if (g_talk == talk) g_talk = nullptr;
}

void ForgetGlobalTalkManage(CZTalkManage* manage) {
    std::lock_guard<std::mutex> lock(g_globalsMutex);
    if (g_manage == manage) g_manage = nullptr;
}

IZTalkBase* ZCreateGlobalTalk() {
    std::lock_guard<std::mutex> lock(g_globalsMutex);
    if (g_talk != nullptr)
        g_talk->AddRef();
    else
        g_talk = new (std::nothrow) CZTalk();  // owned by its references
    // Null when the allocation failed; g_talk then stays null and the next call tries again.
    return g_talk;
}

IZTalkManage* ZCreateGlobalTalkManage() {
    std::lock_guard<std::mutex> lock(g_globalsMutex);
    if (g_manage != nullptr)
        g_manage->AddRef();
    else
        g_manage = new (std::nothrow) CZTalkManage();  // owned by its references
    return g_manage;
}

IZTalkBase* ZCreateTalk() { return new (std::nothrow) CZTalk(); }

void ZFreeTalk() { FreeTalkAdapters(); }
