#pragma once
// Runs a call on the user-interface thread and gives back its result: at once
// on that thread, from any other thread through CallOnUiThread (the caller
// waits). Without an application the call is not run and the result is the
// value-initialised one.
#include <type_traits>

#include "platform/ui/WindowMessage.h"

template <class Fn>
auto RunOnUiThread(Fn&& fn) -> decltype(fn()) {
    using Result = decltype(fn());
    if (IsUiThread()) return fn();
    if constexpr (std::is_void_v<Result>) {
        CallOnUiThread([&] { fn(); });
    } else {
        Result result{};
        CallOnUiThread([&] { result = fn(); });
        return result;
    }
}
