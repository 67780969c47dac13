#include "engine/render/FontconfigLibrary.h"

#include <dlfcn.h>

namespace engine {

namespace {

/// Resolves `name` from `handle` into `function`; false when the library lacks it.
template <class Function>
bool resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

}  // namespace

Result<std::unique_ptr<FontconfigLibrary>> FontconfigLibrary::open(const std::string& file) {
    // A library that something else in the process loaded stays as that user left it.
    void* before = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (before != nullptr) {
        ::dlclose(before);
    }
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        return Error{"cannot load " + file + ": " + (reason != nullptr ? reason : "not found")};
    }
    std::unique_ptr<FontconfigLibrary> library(new FontconfigLibrary(handle, before != nullptr));
    const char* missing = nullptr;
    auto need = [&](const char* name, auto& function) {
        if (missing == nullptr && !resolve(handle, name, function)) {
            missing = name;
        }
    };
    need("FcInit", library->m_init);
    need("FcFini", library->m_fini);
    need("FcCharSetCreate", library->charSetCreate);
    need("FcCharSetAddChar", library->charSetAddChar);
    need("FcCharSetIsSubset", library->charSetIsSubset);
    need("FcCharSetDestroy", library->charSetDestroy);
    need("FcPatternCreate", library->patternCreate);
    need("FcPatternAddString", library->patternAddString);
    need("FcPatternAddCharSet", library->patternAddCharSet);
    need("FcPatternAddBool", library->patternAddBool);
    need("FcPatternGetCharSet", library->patternGetCharSet);
    need("FcPatternGetString", library->patternGetString);
    need("FcPatternGetBool", library->patternGetBool);
    need("FcPatternDestroy", library->patternDestroy);
    need("FcConfigSubstitute", library->configSubstitute);
    need("FcDefaultSubstitute", library->defaultSubstitute);
    need("FcFontSort", library->fontSort);
    need("FcFontSetDestroy", library->fontSetDestroy);
    if (missing != nullptr) {
        return Error{"cannot use " + file + ": it has no function " + missing};
    }
    return library;
}

bool FontconfigLibrary::init() {
    m_initialised = m_initialised || m_init() == FcTrue;
    return m_initialised;
}

FontconfigLibrary::~FontconfigLibrary() {
    // Loaded for this query alone, its configuration and caches go with it.
    if (m_initialised && !m_sharedWithOthers) {
        m_fini();
    }
    ::dlclose(m_handle);
}

}  // namespace engine
