/*
 * Gives the calling thread's kernel id and sets its name; a null name changes nothing.
 */
#include "platform/ThreadUtil.h"

#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

int32_t CurrentThreadId() { return static_cast<int32_t>(syscall(SYS_gettid)); }

void SetCurrentThreadName(const char* name) {
    if (name == nullptr) return;
    // Linux refuses a longer name outright instead of cutting it.
    std::string shortName = std::string(name).substr(0, 15);
    pthread_setname_np(pthread_self(), shortName.c_str());
}
