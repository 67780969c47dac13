/*
 * Loads libcurl at run time and hands out its functions as typed pointers. The shared accessor
 * runs the loader once for the process, initialises libcurl globally and remembers the outcome, be
 * it a library or an error. The loader can also be called by itself; it then gives a library owned
 * by the caller on which global initialisation has not been run.
 */
#include "engine/assets/CurlLibrary.h"

namespace engine {

// The function-local static runs the lambda once, and threads arriving meanwhile wait for it.
// Failure is remembered as well, so a missing library costs one load attempt.
Result<const CurlLibrary*> CurlLibrary::shared() {
    // Never unloaded: handles and callbacks may live until the process ends. The answer itself
    // is never destroyed either, so that a static client that cleans up its handles at exit
    // still finds the library.
    static const auto* library = new Result<const CurlLibrary*>([]() -> Result<const CurlLibrary*> {
        Result<std::unique_ptr<CurlLibrary>> opened = open(kFileName);
        if (!opened) {
            return Error{opened.error()};
        }
        // Ownership is given up before the initialisation, so the library stays loaded even when
        // that fails.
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
    Result<SharedLibrary> opened = SharedLibrary::open(file);
    if (!opened) {
        return Error{opened.error()};
    }
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<CurlLibrary> library(new CurlLibrary(std::move(opened.value())));
    SharedLibrary& symbols = library->m_library;
    symbols.need("curl_global_init", library->globalInit);
    symbols.need("curl_easy_init", library->easyInit);
    symbols.need("curl_easy_cleanup", library->easyCleanup);
    symbols.need("curl_easy_setopt", library->easySetopt);
    symbols.need("curl_easy_getinfo", library->easyGetinfo);
    symbols.need("curl_easy_perform", library->easyPerform);
    symbols.need("curl_easy_strerror", library->easyStrerror);
    symbols.need("curl_multi_init", library->multiInit);
    symbols.need("curl_multi_cleanup", library->multiCleanup);
    symbols.need("curl_multi_add_handle", library->multiAddHandle);
    symbols.need("curl_multi_remove_handle", library->multiRemoveHandle);
    symbols.need("curl_multi_perform", library->multiPerform);
    symbols.need("curl_multi_info_read", library->multiInfoRead);
    symbols.need("curl_multi_wait", library->multiWait);
    symbols.need("curl_slist_append", library->slistAppend);
    symbols.need("curl_slist_free_all", library->slistFreeAll);
    // The lookups above are not checked one by one; this single check covers them all, so a
    // library with a missing function is never returned.
    if (const Status found = symbols.resolved(); !found) {
        return Error{found.error()};
    }
    return library;
}

}  // namespace engine
