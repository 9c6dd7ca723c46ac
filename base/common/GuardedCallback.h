#pragma once
// A C callback and its user pointer, set on one thread and called on another.
// The caller takes a copy under the lock and calls it after releasing it, so
// a callback may set a new one, and its owner replace it, without a deadlock.
#include <mutex>
#include <utility>

template <typename Callback>
class GuardedCallback {
public:
    struct Target {
        Callback callback = nullptr;
        void* user = nullptr;
    };

    void Set(Callback callback, void* user) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_target = {callback, user};
    }

    Target Get() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_target;
    }

    // Calls the callback as set now with `arguments` and the user pointer last;
    // false when none is set.
    template <typename... Arguments>
    bool Call(Arguments&&... arguments) const {
        const Target target = Get();
        if (target.callback == nullptr) return false;
        target.callback(std::forward<Arguments>(arguments)..., target.user);
        return true;
    }

private:
    mutable std::mutex m_mutex;
    Target m_target;
};
