#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

#include "engine/base/Result.h"
#include "engine/base/SharedLibrary.h"

namespace engine {

/// libcurl, loaded with dlopen when a transfer first needs it instead of linked into the
/// program: the libraries it pulls in (TLS, Kerberos, LDAP, ssh ...) then cost the start of the
/// game nothing, and a run that fetches nothing over the network never maps them. Holds the
/// few functions the engine and the game call, resolved once.
class CurlLibrary {
public:
    /// The library the program loads.
    static constexpr const char* kFileName = "libcurl.so.4";

    /// The process's libcurl, loaded and globally initialised on the first call (from any
    /// thread); later calls return the same library, or the same error when it could not be
    /// loaded, without trying again.
    static Result<const CurlLibrary*> shared();
    /// Loads `file` (a name the dynamic loader searches for, or a path) and resolves every
    /// function; an error names the library or the first function missing. Does not
    /// initialise the library.
    static Result<std::unique_ptr<CurlLibrary>> open(const std::string& file);

    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;

    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_wait) multiWait = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;

private:
    explicit CurlLibrary(SharedLibrary library) : m_library(std::move(library)) {}

    SharedLibrary m_library;
};

}  // namespace engine
