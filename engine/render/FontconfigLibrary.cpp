/*
 * Loads fontconfig at run time and fills an object's function pointers from it. open() yields
 * either an object whose symbols were all resolved or an error; init() must then succeed before
 * queries are made, and destruction ends what init() began.
 */
#include "engine/render/FontconfigLibrary.h"

namespace engine {

Result<std::unique_ptr<FontconfigLibrary>> FontconfigLibrary::open(const std::string& file) {
    // A library that something else in the process loaded stays as that user left it.
    const bool sharedWithOthers = SharedLibrary::loadedElsewhere(file);
    // Comes after the loadedElsewhere() question, which must be answered before this load is made.
    Result<SharedLibrary> opened = SharedLibrary::open(file);
    if (!opened) {
        return Error{opened.error()};
    }
    std::unique_ptr<FontconfigLibrary> library(
        new FontconfigLibrary(std::move(opened.value()), sharedWithOthers));
    SharedLibrary& symbols = library->m_library;
    symbols.need("FcInit", library->m_init);
    symbols.need("FcFini", library->m_fini);
    symbols.need("FcCharSetCreate", library->charSetCreate);
    symbols.need("FcCharSetAddChar", library->charSetAddChar);
    symbols.need("FcCharSetIsSubset", library->charSetIsSubset);
    symbols.need("FcCharSetDestroy", library->charSetDestroy);
    symbols.need("FcPatternCreate", library->patternCreate);
    symbols.need("FcPatternAddString", library->patternAddString);
    symbols.need("FcPatternAddCharSet", library->patternAddCharSet);
    symbols.need("FcPatternAddBool", library->patternAddBool);
    symbols.need("FcPatternGetCharSet", library->patternGetCharSet);
    symbols.need("FcPatternGetString", library->patternGetString);
    symbols.need("FcPatternGetBool", library->patternGetBool);
    symbols.need("FcPatternDestroy", library->patternDestroy);
    symbols.need("FcConfigSubstitute", library->configSubstitute);
    symbols.need("FcDefaultSubstitute", library->defaultSubstitute);
    symbols.need("FcFontSort", library->fontSort);
    symbols.need("FcFontSetDestroy", library->fontSetDestroy);
    // One check covers all the lookups above; on failure the unique_ptr destroys the half-filled
    // object.
    if (const Status found = symbols.resolved(); !found) {
        return Error{found.error()};
    }
    return library;
}

bool FontconfigLibrary::init() {
    // Once FcInit has succeeded it is not called again; after a failure the next call retries it.
    m_initialised = m_initialised || m_init() == FcTrue;
    return m_initialised;
}

FontconfigLibrary::~FontconfigLibrary() {
    // Loaded for this query alone, its configuration and caches go with it.
    if (m_initialised && !m_sharedWithOthers) {
        // Runs before the members are destroyed, so m_library still holds the code that m_fini
        // points into.
        m_fini();
    }
}

}  // namespace engine
