#pragma once
// The reference count shared by the component objects' implementations.
#include <atomic>
#include <cstdint>

#include "common/TavUnknown.h"

// The reference count of an implementation of `Interface` (an interface derived
// from ITavUnknown, or one with the same AddRef and Release). The destructor
// follows the interface's operations in the table; the count starts at 1 for
// the creator, and Release returns the count before it.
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
