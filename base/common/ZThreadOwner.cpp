/*
 * Keeps std::threads in a list beside one manual-reset stop event, which stays set until
 * ResetStopRequest clears it. Joining empties the list, and that turns Started false again. Two
 * free functions run a single body on a thread of its own, one waiting for it and one not.
 */
#include "common/ZThreadOwner.h"

#include "platform/ThreadUtil.h"

#include <system_error>
#include <utility>

CZThreadOwner::CZThreadOwner() { m_stopEvent.Create(nullptr, 1); }

CZThreadOwner::~CZThreadOwner() { JoinThreads(); }

void CZThreadOwner::RequestStop() { m_stopEvent.Set(); }

int CZThreadOwner::WaitForStop(uint32_t ms) { return m_stopEvent.Wait(ms); }

void CZThreadOwner::ResetStopRequest() { m_stopEvent.Reset(); }

bool CZThreadOwner::StartNamedThread(const std::string& name, std::function<void()> body) {
    try {
        m_threads.emplace_back([name, body = std::move(body)] {
            if (!name.empty()) SetCurrentThreadName(name.c_str());
            body();
        });
    } catch (const std::system_error&) {
        // The failed emplace_back leaves the list as it was, so threads started earlier are still
        // joined later.
        return false;
    }
    return true;
}

void CZThreadOwner::JoinThreads() {
    for (std::thread& thread : m_threads) {
        if (!thread.joinable()) continue;
        // A thread that stops its own object cannot wait for itself.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    // By now each entry is joined or detached; destroying a joinable std::thread would end the
    // program.
    m_threads.clear();
}

namespace {

class CSingleRun : public CZThreadOwner {
public:
    bool Run(const std::string& name, std::function<void()> body) {
        const bool started = StartNamedThread(name, std::move(body));
        // After a failed start the list is empty and this returns at once.
        JoinThreads();
        return started;
    }
};

}  // namespace

bool RunOnOwnThread(const std::string& name, std::function<void()> body) {
    return CSingleRun().Run(name, std::move(body));
}

bool StartDetachedThread(const std::string& name, std::function<void()> body) {
    try {
        std::thread([name, body = std::move(body)] {
            if (!name.empty()) SetCurrentThreadName(name.c_str());
            body();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}
