#pragma once
// A process-wide list of the handles a library handed out: a call checks that
// its handle is listed and takes a reference under the list's lock, so a
// handle closed on another thread meanwhile stays alive for the call.
#include <algorithm>
#include <mutex>
#include <vector>

template <class Handle>
class HandleList {
public:
    void Add(Handle* handle) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handles.push_back(handle);
    }
    // True when it was listed (the list's reference passes to the caller).
    bool Remove(Handle* handle) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = std::find(m_handles.begin(), m_handles.end(), handle);
        if (found == m_handles.end()) return false;
        m_handles.erase(found);
        return true;
    }
    // The handle with one more reference for the caller, or null when unknown.
    Handle* Acquire(const void* handle) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Handle* listed : m_handles) {
            if (listed == handle) {
                listed->AddRef();
                return listed;
            }
        }
        return nullptr;
    }

private:
    std::mutex m_mutex;
    std::vector<Handle*> m_handles;
};
