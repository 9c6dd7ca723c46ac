#pragma once
// Base interface of the reference-counted component objects that libraries
// hand out. Objects live on the process-wide heap, so the last Release may come
// from any library.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

class ITavUnknown {
public:
    // Returns the count after the increment.
    virtual int32_t AddRef() = 0;
    // Returns the count before the decrement; the object is destroyed when it reaches 0.
    virtual int32_t Release() = 0;

    // Null on exhaustion, no exception: factories pass the null on.
    static void* operator new(std::size_t size) noexcept { return std::malloc(size); }
    static void operator delete(void* p) noexcept { std::free(p); }

protected:
    // Objects are destroyed through Release only.
    ~ITavUnknown() = default;
};

// The reference count of an implementation of `Interface` (an interface derived
// from ITavUnknown). The destructor follows the interface's operations in the
// table; the count starts at 1 for the creator.
template <class Interface>
class TavUnknownImpl : public Interface {
public:
    int32_t AddRef() override { return m_refCount.fetch_add(1) + 1; }

    int32_t Release() override {
        int32_t before = m_refCount.fetch_sub(1);
        // The decision rests on this operation's own result, never on a second read.
        if (before - 1 <= 0) delete this;
        return before;
    }

    virtual ~TavUnknownImpl() = default;

private:
    std::atomic<int32_t> m_refCount{1};
};
