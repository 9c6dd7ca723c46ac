// The exports of koltalk.
#include <mutex>

#include "talk/koltalk/KolTalk.h"
#include "talk/koltalk/TalkClient.h"
#include "talk/koltalk/TalkLog.h"
#include "talk/koltalk/TalkScheduler.h"

namespace {

// The table kol_talk_cli_init keeps for kol_talk_cli_open.
std::mutex g_tableMutex;
// A later kol_talk_cli_init replaces this table for the opens that follow; clients already open
// keep the copy they were given. It starts zeroed, so an open before the first init gets null
// callbacks, which TalkClient skips.
TalkCallbacks g_table{};

kol_talk_handle OpenClient(kol_talk_context context, const char* ip, uint16_t port, const TalkCallbacks& callbacks,
                           void* user, const TalkMediaInfo* media) {
    // A null user is refused too, so a callback can count on getting a pointer. The text of ip is
    // checked later, in StartConnect.
    if (context == nullptr || ip == nullptr || port == 0 || user == nullptr || media == nullptr ||
        media->pu_id[0] == '\0')
        return nullptr;
    std::shared_ptr<TalkLoop> loop = context->LeastBusy();
    if (loop == nullptr) return nullptr;
    return TalkClient::Open(loop, ip, port, callbacks, user, *media);
}

}  // namespace

kol_talk_context kol_talk_cli_init(const TalkCallbacks* callbacks) {
    if (callbacks == nullptr) return nullptr;
    TalkLog("kol_talk_cli_init\n");
    {
        std::lock_guard<std::mutex> lock(g_tableMutex);
        g_table = *callbacks;
    }
    // Ownership passes to the caller, who ends the context with kol_talk_cli_uninit. The result is
    // null when the loop cannot start.
    return TalkScheduler::Create(1).release();
}

// Leaves g_table as it is, for callers that give their callbacks to kol_talk_cli_open_ex.
kol_talk_context kol_talk_cli_init_ex() { return TalkScheduler::Create(1).release(); }

int kol_talk_cli_uninit(kol_talk_context context) {
    delete context;
    return 0;
}

kol_talk_handle kol_talk_cli_open(kol_talk_context context, const char* ip, uint16_t port, void* user,
                                  const TalkMediaInfo* media) {
    TalkLog("kol_talk_cli_open ip:%s port:%d\n", ip != nullptr ? ip : "", port);
    // Works on a copy so that the connect runs without g_tableMutex held.
    TalkCallbacks table;
    {
        std::lock_guard<std::mutex> lock(g_tableMutex);
        table = g_table;
    }
    return OpenClient(context, ip, port, table, user, media);
}

kol_talk_handle kol_talk_cli_open_ex(kol_talk_context context, const char* ip, uint16_t port,
                                     const TalkCallbacks* callbacks, void* user, const TalkMediaInfo* media) {
    if (callbacks == nullptr) return nullptr;
    return OpenClient(context, ip, port, *callbacks, user, media);
}

int kol_talk_cli_close(kol_talk_handle handle) {
    if (handle == nullptr) return -1;
    // Logged first, since Close drops the reference taken by open and may free the handle.
    TalkLog("kol_talk_cli_close hdl:%lx\n", static_cast<unsigned long>(handle->Serial()));
    handle->Close();
    return 0;
}

// The frame must be writable, because Send turns its header to wire order in place. A result of 0
// also covers a frame dropped before the device has answered.
int kol_talk_cli_send(kol_talk_handle handle, uint8_t* frame) {
    if (handle == nullptr || frame == nullptr) return -1;
    return handle->Send(frame);
}

kol_talk_handle set_user_data(kol_talk_handle handle, void* value) {
    if (handle != nullptr) handle->m_userData = value;
    return handle;
}

void* get_user_data(kol_talk_handle handle) { return handle != nullptr ? handle->m_userData : nullptr; }

void talk_cli_ref(kol_talk_handle handle) {
    if (handle != nullptr) handle->Ref();
}

void talk_cli_unref(kol_talk_handle handle) {
    if (handle != nullptr) handle->Unref();
}
