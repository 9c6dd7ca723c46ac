#pragma once
// Base interface of the reference-counted component objects that libraries
// hand out. Objects live on the process-wide heap, so the last Release may come
// from any library.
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
