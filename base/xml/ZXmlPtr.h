#pragma once
// Holds an object of the XML or language services and gives it back with its
// own Release, so the library that made it also frees it.
#include <memory>

struct ZReleaseDeleter {
    template <class T>
    void operator()(T* object) const {
        if (object) object->Release();
    }
};

template <class T>
using ZXmlPtr = std::unique_ptr<T, ZReleaseDeleter>;
