/*
 * Lets two kinds of user share one running stream library: the non-blocking streams count as a
 * single flag, blocking sessions are counted one by one. Both start functions initialise the
 * library only when nobody uses it yet, and both stop functions shut it down when the last use
 * ends. The mutex stays held during those library calls, so a start cannot overlap a shutdown.
 */
#include "device/KolStreamUsers.h"

#include <mutex>

#include "stream/KolStream.h"

namespace {

// The stream library runs a thread per session.
constexpr int32_t kThreadPerSession = 1;
constexpr int32_t kInitSecondArgument = 8;

struct Users {
    std::mutex mutex;
    bool nonBlocking = false;
    int sessions = 0;
};

Users& TheUsers() {
    static Users users;
    return users;
}

bool InUse(const Users& users) { return users.nonBlocking || users.sessions > 0; }

}  // namespace

int32_t KolStreamStartForNonBlocking() {
    Users& users = TheUsers();
    std::lock_guard<std::mutex> lock(users.mutex);
    // Repeated starts count once, so a single stop undoes them all.
    if (users.nonBlocking) return 0;
    if (!InUse(users)) {
        int32_t result = KolStreamInit(kThreadPerSession, kInitSecondArgument);
        if (result != 0) return result;
    }
    users.nonBlocking = true;
    return 0;
}

void KolStreamStopForNonBlocking() {
    Users& users = TheUsers();
    std::lock_guard<std::mutex> lock(users.mutex);
    if (!users.nonBlocking) return;
    users.nonBlocking = false;
    if (!InUse(users)) KolStreamUninit();
}

int32_t KolStreamAcquireSession() {
    Users& users = TheUsers();
    std::lock_guard<std::mutex> lock(users.mutex);
    if (!InUse(users)) {
        int32_t result = KolStreamInit(kThreadPerSession, kInitSecondArgument);
        if (result != 0) return result;
    }
    // Reached only with the library running; a failed start leaves nothing to release.
    ++users.sessions;
    return 0;
}

void KolStreamReleaseSession() {
    Users& users = TheUsers();
    std::lock_guard<std::mutex> lock(users.mutex);
    if (users.sessions <= 0) return;
    --users.sessions;
    if (!InUse(users)) KolStreamUninit();
}
