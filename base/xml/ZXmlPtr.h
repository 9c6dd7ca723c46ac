#pragma once
// Holds an object of the XML or language services and gives it back with its
// own Release, so the library that made it also frees it.
#include "common/ReleasePtr.h"

template <class T>
using ZXmlPtr = ReleasePtr<T>;
