/*
 * Loads libcurl at run time and fills a table of function pointers from it. open() maps the
 * library and looks up each function, handing out the object only when none is missing; shared()
 * calls open() once, runs the global initialisation and keeps the outcome, success or error, for
 * the whole process.
 */
#include "engine/assets/CurlLibrary.h"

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

Result<const CurlLibrary*> CurlLibrary::shared() {
    // Never unloaded: handles and callbacks may live until the process ends. The answer itself
    // is never destroyed either, so that a static client that cleans up its handles at exit
    // still finds the library.
    static const auto* library = new Result<const CurlLibrary*>([]() -> Result<const CurlLibrary*> {
        Result<std::unique_ptr<CurlLibrary>> opened = open(kFileName);
        if (!opened) {
            return Error{opened.error()};
        }
        // Ownership is given up before initialisation, so the destructor does not run even when
        // globalInit fails, and easyStrerror can still be called for the message.
        const CurlLibrary* loaded = opened.value().release();
        if (const CURLcode code = loaded->globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            return Error{std::string("cannot initialise ") + kFileName + ": " +
                         loaded->easyStrerror(code)};
        }
        return loaded;
    }());
    return *library;
}

Result<std::unique_ptr<CurlLibrary>> CurlLibrary::open(const std::string& file) {
    // RTLD_NOW binds symbols during the load, so an unresolved one fails here rather than at a
    // later call. RTLD_LOCAL keeps the library's names from resolving symbols of libraries loaded
    // afterwards.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        return Error{"cannot load " + file + ": " + (reason != nullptr ? reason : "not found")};
    }
    // From here the object owns the handle, so the error return below also closes the library.
    std::unique_ptr<CurlLibrary> library(new CurlLibrary(handle));
    const char* missing = nullptr;
    auto need = [&](const char* name, auto& function) {
        // Once one lookup fails the rest are skipped, so the error names the first missing
        // function in the order below.
        if (missing == nullptr && !resolve(handle, name, function)) {
            missing = name;
        }
    };
    need("curl_global_init", library->globalInit);
    need("curl_easy_init", library->easyInit);
    need("curl_easy_cleanup", library->easyCleanup);
    need("curl_easy_setopt", library->easySetopt);
    need("curl_easy_getinfo", library->easyGetinfo);
    need("curl_easy_perform", library->easyPerform);
    need("curl_easy_strerror", library->easyStrerror);
    need("curl_multi_init", library->multiInit);
    need("curl_multi_cleanup", library->multiCleanup);
    need("curl_multi_add_handle", library->multiAddHandle);
    need("curl_multi_remove_handle", library->multiRemoveHandle);
    need("curl_multi_perform", library->multiPerform);
    need("curl_multi_info_read", library->multiInfoRead);
    need("curl_multi_wait", library->multiWait);
    need("curl_slist_append", library->slistAppend);
    need("curl_slist_free_all", library->slistFreeAll);
    if (missing != nullptr) {
        return Error{"cannot use " + file + ": it has no function " + missing};
    }
    return library;
}

// Unmaps the code the pointers lead to, so no copy of them may be called after an object from
// open() is gone.
CurlLibrary::~CurlLibrary() {
    if (m_handle != nullptr) {
        ::dlclose(m_handle);
    }
}

}  // namespace engine
