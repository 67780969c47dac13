#pragma once

#include <cstddef>

/// The resets of the game's static state. Every class that keeps state in statics registers its
/// reset beside that state, in its own header, so the set of resets is always the set of such
/// classes that the program links, each once; resetAll() puts all of it back as the program
/// starts (the tests call it around every case, so cases pass in any order).
class StaticResets {
public:
    using Reset = void (*)();

    StaticResets() = delete;

    /// Registers a reset; the same reset registered twice is kept once. Returns true, so a
    /// class can register while statics are initialised:
    ///     static inline const bool s_resetRegistered = StaticResets::add(&resetStatics);
    static bool add(Reset reset);

    /// Calls every registered reset, in the order they were registered.
    static void resetAll();

    /// Number of registered resets.
    static size_t count();
};
