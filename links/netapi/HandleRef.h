/*
 * Takes over a reference that was already acquired: the constructor adds none, the destructor
 * gives it back unless the pointer is null, and copying is deleted because two copies would
 * release it twice.
 */
#pragma once
// Releases an acquired handle when the call ends.
template <class Handle>
class HandleRef {
public:
    explicit HandleRef(Handle* handle) : m_handle(handle) {}
    ~HandleRef() {
        if (m_handle) m_handle->Release();
    }
    HandleRef(const HandleRef&) = delete;
    HandleRef& operator=(const HandleRef&) = delete;
    Handle* operator->() const { return m_handle; }
    Handle* Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    Handle* m_handle;
};
