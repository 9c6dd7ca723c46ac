// The nine exports of kolstream.
#include "stream/KolStream.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "common/ModulePath.h"
#include "common/UrlCredentials.h"
#include "rtsp/RtspUrl.h"
#include "stream/log/KsLog.h"
#include "stream/log/ZTrace.h"
#include "stream/session/SessionCommand.h"
#include "stream/session/SessionIndexTable.h"
#include "stream/session/ZRTSPSessionPool.h"

namespace {

// Used only by KolStreamGetVersion; the log line in KolStreamInit spells out its own four numbers,
// so a new version has to be entered in both places.
const char kVersion[] = "2.0.0.0";

// The library's state between KolStreamInit and KolStreamUninit.
struct Library {
    // Guards the fields below. In mode 0 it stays held while the pool carries out a command, so
    // calls run one at a time; in mode 1 it is released before the session work.
    std::mutex lock;
    bool started = false;
    int32_t mode = 1;
    // While the library is started exactly one of these two is set: the table in mode 1, the pool
    // in mode 0.
    std::unique_ptr<SessionIndexTable> table;
    std::unique_ptr<ZRTSPSessionPool> pool;
};

// The local static is built on the first call, and the language makes that first call thread-safe,
// so the exports need no set-up to reach the lock.
Library& TheLibrary() {
    static Library library;
    return library;
}

// The URL as it may be logged: without user name and password, whatever its shape.
std::string UrlForLog(const char* url) { return url ? UrlWithoutCredentials(url) : "(null)"; }

// Common body of the three open exports. A negative result is an error code; otherwise it is the
// number the caller passes back as handle to the control and close calls.
ZStreamHandle OpenStream(const char* url, int32_t transport, ZStreamFrameCallback frameCallback, void* frameUser,
                         ZStreamEventCallback eventCallback, void* eventUser, bool nonBlocking, bool extended) {
    Library& library = TheLibrary();
    std::unique_lock<std::mutex> lock(library.lock);
    if (!library.started) return ZSTREAM_ERR_GENERAL;
    OpenRecord record{0, url, transport, frameCallback, frameUser, eventCallback, eventUser};
    if (library.mode == 0) {
        KsTrace("Client Application invoke openSession function.\n");
        KsTrace("\turl - %s\n", UrlForLog(url).c_str());
        KsTrace("\ttransport_type - %d\n", transport);
        // In pool mode nonBlocking shows up only in the trace. The switch follows extended, which
        // both ZStreamOpenEx and ZStreamOpenNoBlock set.
        if (extended) library.pool->SetNonBlocking();
        int32_t result = library.pool->SendCommand(&record, SESSION_OPEN);
        KsTrace("Client Application invoke openSession function type = %d, return ret = %d.\n", nonBlocking ? 1 : 0,
                result);
        return result;
    }
    SessionIndexTable& table = *library.table;
    // Opening may take long, so in mode 1 the lock is dropped first and other streams can go on
    // meanwhile.
    lock.unlock();
    KsTrace("Client Application invoke openSession function type = %d.\n", nonBlocking ? 1 : 0);
    KsTrace("\turl - %s\n", UrlForLog(url).c_str());
    KsTrace("\ttransport_type - %d\n", transport);
    // Checked after the traces, so that a call with a null URL is still logged, as "(null)".
    if (!url) return ZSTREAM_ERR_NULL_URL;
    ZRTSPSessionInstance* instance = table.Open(nonBlocking);
    if (!instance) return ZSTREAM_ERR_GENERAL;
    int32_t result = instance->SendCommand(&record, SESSION_OPEN);
    // The caller gets no handle after a failure and could never close this entry, so it is removed
    // here. The instance must not be used after this.
    if (result < 0) table.Remove(instance->Index());
    KsTrace("Client Application invoke openSession function type = %d, return ret = %d.\n", nonBlocking ? 1 : 0,
            result);
    return result;
}

// Serves both modes: a null instance sends the command to the pool, and then the caller must hold
// the library lock.
int32_t Play(Library& library, ZRTSPSessionInstance* instance, ZStreamHandle handle, void* parameter) {
    const auto* range = static_cast<const ZStreamPlayRange*>(parameter);
    // Without a range both ends are 0; a range of 10 to 20 is passed on as these seconds.
    PlayRecord record{handle, range ? range->begin : 0, range ? range->end : 0};
    KsTrace("Client Application invoke playSession, play %d, begTime %u, endTime %u.\n", handle, record.begin,
            record.end);
    int32_t result =
        instance ? instance->SendCommand(&record, SESSION_PLAY) : library.pool->SendCommand(&record, SESSION_PLAY);
    KsTrace("Client Application invoke playSession, play %d, begTime %u, endTime %u, return %d.\n", handle,
            record.begin, record.end, result);
    return result;
}

// Common body of both control exports. recordForm is true for ZStreamControl2 and matters only for
// ZSTREAM_HEADER; the callback goes only to the commands sent through Query.
int32_t Control(ZStreamHandle handle, int32_t command, ZStreamControlCallback callback, void* parameter, void* user,
                bool recordForm) {
    Library& library = TheLibrary();
    std::unique_lock<std::mutex> lock(library.lock);
    if (!library.started) return ZSTREAM_ERR_GENERAL;
    if (library.mode == 0) {
        // The pool serves only play; it holds the lock while it works.
        return command == ZSTREAM_PLAY ? Play(library, nullptr, handle, parameter) : ZSTREAM_ERR_GENERAL;
    }
    SessionIndexTable& table = *library.table;
    lock.unlock();
    // A handle that is not in the table, such as one already closed, ends here with
    // ZSTREAM_ERR_GENERAL.
    ZRTSPSessionInstance* instance = table.Find(handle);
    if (!instance) return ZSTREAM_ERR_GENERAL;
    switch (command) {
    case ZSTREAM_PLAY:
        return Play(library, instance, handle, parameter);
    case ZSTREAM_PAUSE: {
        HandleRecord record{handle};
        return instance->SendCommand(&record, SESSION_PAUSE);
    }
    case ZSTREAM_KEY_FRAME: {
        HandleRecord record{handle};
        return instance->SendCommand(&record, SESSION_KEY_FRAME);
    }
    case ZSTREAM_HEADER: {
        // ZStreamControl2 hands the caller's parameter on as it is. The plain form below unpacks
        // the buffer instead and passes the address of its length, which carries the capacity in
        // and the size of the header out.
        if (recordForm) return instance->Query(command, SESSION_HEADER_RECORD, parameter, 0, callback, user);
        auto* buffer = static_cast<ZStreamHeaderBuffer*>(parameter);
        if (!buffer) return ZSTREAM_ERR_GENERAL;
        HeaderRecord record{handle, buffer->buffer, &buffer->length};
        return instance->SendCommand(&record, SESSION_HEADER);
    }
    case ZSTREAM_MEDIA_INFO:
        return instance->Query(command, SESSION_MEDIA_INFO, parameter, 0, callback, user);
    case ZSTREAM_OPTION: {
        // The option is read through the pointer just below, so null has to be refused here. Query
        // gets both the pointer and the value.
        if (!parameter) return ZSTREAM_ERR_GENERAL;
        return instance->Query(command, SESSION_OPTION, parameter, *static_cast<int32_t*>(parameter), callback, user);
    }
    default:
        return ZSTREAM_ERR_GENERAL;
    }
}

}  // namespace

extern "C" {

ZEVO_EXPORT int32_t KolStreamInit(int32_t mode, int32_t) {
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> lock(library.lock);
    // Comes before the mode check: on a started library any call returns 0 and the mode in use
    // stays, even if another one is asked for.
    if (library.started) return 0;
    if (mode != 0 && mode != 1) return ZSTREAM_ERR_MODE;
    // The log is opened before the pool starts, so that the start itself can be traced; a failed
    // start closes it again.
    ZTrace::Open(GetExeDirectory() + "kolstream.log");
    ZTrace::SetThreshold(ZTRACE_TRACE);
    KsPrivate("Kolstream version:%d.%d.%d.%d, Last compiled at %s, %s\r\n\r\n", 2, 0, 0, 0, __TIME__, __DATE__);
    // A failed start leaves the library not started, so the next call tries again.
    if (mode == 1) {
        library.table = std::make_unique<SessionIndexTable>();
    } else {
        // Held in a local until Start succeeds, so a pool that failed is destroyed on return and
        // never reaches the library.
        auto pool = std::make_unique<ZRTSPSessionPool>();
        if (!pool->Start()) {
            ZTrace::Close();
            return ZSTREAM_ERR_THREAD;
        }
        library.pool = std::move(pool);
    }
    library.mode = mode;
    library.started = true;
    return 0;
}

ZEVO_EXPORT void KolStreamUninit() {
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> lock(library.lock);
    if (!library.started) return;
    // Streams go before the log, because their threads may still trace while they stop. The lock
    // is held throughout, so other exports wait and then find the library not started.
    library.table.reset();  // stops and awaits every stream thread
    library.pool.reset();   // the pool closes its sessions on its way out
    library.started = false;
    ZTrace::Close();
}

ZEVO_EXPORT void KolStreamGetVersion(char* buffer, int32_t length) {
    if (!buffer || length <= 0) return;
    snprintf(buffer, static_cast<size_t>(length), "%s, Last compiled at %s, %s\r\n", kVersion, __TIME__, __DATE__);
}

ZEVO_EXPORT ZStreamHandle ZStreamOpen(const char* url, int32_t transport, ZStreamFrameCallback frameCallback,
                                      void* frameUser) {
    return OpenStream(url, transport, frameCallback, frameUser, nullptr, nullptr, false, false);
}

ZEVO_EXPORT ZStreamHandle ZStreamOpenEx(const char* url, int32_t transport, ZStreamFrameCallback frameCallback,
                                        void* frameUser, ZStreamEventCallback eventCallback, void* eventUser) {
    return OpenStream(url, transport, frameCallback, frameUser, eventCallback, eventUser, false, true);
}

ZEVO_EXPORT ZStreamHandle ZStreamOpenNoBlock(const char* url, int32_t transport, ZStreamFrameCallback frameCallback,
                                             void* frameUser, ZStreamEventCallback eventCallback, void* eventUser) {
    return OpenStream(url, transport, frameCallback, frameUser, eventCallback, eventUser, true, true);
}

ZEVO_EXPORT int32_t ZStreamControl(ZStreamHandle handle, int32_t command, void* parameter) {
    return Control(handle, command, nullptr, parameter, nullptr, false);
}

ZEVO_EXPORT int32_t ZStreamControl2(ZStreamHandle handle, int32_t command, ZStreamControlCallback callback,
                                    void* parameter, void* user) {
    return Control(handle, command, callback, parameter, user, true);
}

ZEVO_EXPORT void ZStreamClose(ZStreamHandle handle) {
    // Error codes are negative, so the result of a failed open can be passed here without effect.
    if (handle <= 0) return;
    Library& library = TheLibrary();
    std::unique_lock<std::mutex> lock(library.lock);
    if (!library.started) return;
    HandleRecord record{handle};
    if (library.mode == 0) {
        KsTrace("Client application invoke closeSession function, close %d\n", handle);
        int32_t result = library.pool->SendCommand(&record, SESSION_CLOSE);
        KsTrace("Client application invoke closeSession function, close %d, sendCommand SESSION_CLOSE, return %d\n",
                handle, result);
        return;
    }
    SessionIndexTable& table = *library.table;
    lock.unlock();
    ZRTSPSessionInstance* instance = table.Find(handle);
    if (!instance) return;
    KsTrace("Client application invoke closeSession function, close %d, sendCommand SESSION_CLOSE\n", handle);
    int32_t result = instance->SendCommand(&record, SESSION_CLOSE);
    KsTrace("Client application invoke closeSession function, close %d, sendCommand SESSION_CLOSE, return %d\n", handle,
            result);
    // The entry goes after the close command, whose result is only traced: even a failed close
    // frees the handle.
    table.Remove(handle);
}

}  // extern "C"
