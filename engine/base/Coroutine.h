#pragma once

// The coroutine support library under the names of C++20. libc++ before version 14 (the one
// Debian's emscripten ships) has it only as <experimental/coroutine>, in std::experimental,
// where the compiler also looks for it; this header makes the standard names refer to it.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>

namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
