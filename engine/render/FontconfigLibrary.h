#pragma once

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

#include "engine/base/Result.h"
#include "engine/base/SharedLibrary.h"

namespace engine {

/// fontconfig, loaded with dlopen for one query instead of linked into the program. Fonts are
/// asked for once per install (the answers are remembered in a file), so a usual start never
/// maps the library, its configuration or its caches; a start that does ask lets them all go
/// again when the query is done, before the game's own pictures are made. Holds the few
/// functions the font locator calls, resolved once.
class FontconfigLibrary {
public:
    /// The library the program loads.
    static constexpr const char* kFileName = "libfontconfig.so.1";

    /// Loads `file` (a name the dynamic loader searches for, or a path) and resolves every
    /// function; an error names the library or the first function missing. Does not
    /// initialise the library.
    static Result<std::unique_ptr<FontconfigLibrary>> open(const std::string& file);

    FontconfigLibrary(const FontconfigLibrary&) = delete;
    FontconfigLibrary& operator=(const FontconfigLibrary&) = delete;
    /// Frees everything the library holds when it was initialised, then unloads it.
    ~FontconfigLibrary();

    /// Loads the configuration and the font caches; false when they cannot be read.
    bool init();

    decltype(&FcCharSetCreate) charSetCreate = nullptr;
    decltype(&FcCharSetAddChar) charSetAddChar = nullptr;
    decltype(&FcCharSetIsSubset) charSetIsSubset = nullptr;
    decltype(&FcCharSetDestroy) charSetDestroy = nullptr;
    decltype(&FcPatternCreate) patternCreate = nullptr;
    decltype(&FcPatternAddString) patternAddString = nullptr;
    decltype(&FcPatternAddCharSet) patternAddCharSet = nullptr;
    decltype(&FcPatternAddBool) patternAddBool = nullptr;
    decltype(&FcPatternGetCharSet) patternGetCharSet = nullptr;
    decltype(&FcPatternGetString) patternGetString = nullptr;
    decltype(&FcPatternGetBool) patternGetBool = nullptr;
    decltype(&FcPatternDestroy) patternDestroy = nullptr;
    decltype(&FcConfigSubstitute) configSubstitute = nullptr;
    decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
    decltype(&FcFontSort) fontSort = nullptr;
    decltype(&FcFontSetDestroy) fontSetDestroy = nullptr;

private:
    FontconfigLibrary(SharedLibrary library, bool sharedWithOthers)
        : m_library(std::move(library)), m_sharedWithOthers(sharedWithOthers) {}

    SharedLibrary m_library;
    // Already loaded by another part of the process, whose fontconfig state is left alone.
    bool m_sharedWithOthers = false;
    decltype(&FcInit) m_init = nullptr;
    decltype(&FcFini) m_fini = nullptr;
    bool m_initialised = false;
};

}  // namespace engine
