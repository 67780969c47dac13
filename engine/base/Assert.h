#pragma once

#include <cstdio>
#include <cstdlib>

/// Programmer errors: a broken invariant stops the program with the place it broke.
/// Bad data and recoverable misuse are never asserted; they log and return a Result.
#define ENGINE_ASSERT(condition, message)                                                  \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, \
                         #condition, message);                                             \
            std::abort();                                                                  \
        }                                                                                  \
    } while (false)

#ifdef NDEBUG
#define ENGINE_DEBUG_ASSERT(condition, message) ((void)0)
#else
#define ENGINE_DEBUG_ASSERT(condition, message) ENGINE_ASSERT(condition, message)
#endif
