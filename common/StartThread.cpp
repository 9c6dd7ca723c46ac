/*
 * Wraps std::thread so that a missing routine or a failed start yields an empty thread instead of
 * an exception.
 */
#include "common/StartThread.h"

#include <system_error>

std::thread StartThread(ThreadRoutine routine, void* parameter) {
    if (routine == nullptr) return {};
    try {
        return std::thread([routine, parameter] { routine(parameter); });
    } catch (const std::system_error&) {
        return {};
    }
}

void CloseThreadHandle(std::thread& thread) {
    // An empty thread is skipped because detach would throw on it.
    if (thread.joinable()) thread.detach();
}

void WaitAndCloseHandle(std::thread& thread) {
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();  // a thread cannot wait for itself
    else
        thread.join();
}
