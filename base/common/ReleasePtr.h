#pragma once
// Holds an object made by a library, or one reference on a counted one, and
// gives it back with the object's own Release when the holder goes, so the
// library that made it also frees it.
#include <memory>

struct ReleaseDeleter {
    template <class T>
    void operator()(T* object) const {
        if (object) object->Release();
    }
};

template <class T>
using ReleasePtr = std::unique_ptr<T, ReleaseDeleter>;
