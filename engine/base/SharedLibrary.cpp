/*
 * Owns dlopen handles, each closed by the object that holds it last. Callers open a library, look
 * functions up with need(), and check resolved() before calling them; those pointers are good only
 * while the library stays loaded.
 */
#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace engine {

Result<SharedLibrary> SharedLibrary::open(const std::string& file) {
    // RTLD_NOW makes undefined symbols fail here, not at a later call.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        return Error{"cannot load " + file + ": " + (reason != nullptr ? reason : "not found")};
    }
    return SharedLibrary(handle, file);
}

bool SharedLibrary::loadedElsewhere(const std::string& file) {
    // RTLD_NOLOAD loads nothing, but success still takes a reference, which dlclose gives back.
    void* loaded = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (loaded == nullptr) {
        return false;
    }
    ::dlclose(loaded);
    return true;
}

// The source keeps a null handle, so its destructor closes nothing.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)),
      m_file(std::move(other.m_file)),
      m_missing(other.m_missing) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        if (m_handle != nullptr) {
            ::dlclose(m_handle);
        }
        m_handle = std::exchange(other.m_handle, nullptr);
        m_file = std::move(other.m_file);
        m_missing = other.m_missing;
    }
    return *this;
}

SharedLibrary::~SharedLibrary() {
    if (m_handle != nullptr) {
        ::dlclose(m_handle);
    }
}

// The null check matters after a move: glibc's dlsym would search the whole process.
void* SharedLibrary::symbol(const char* name) const {
    return m_handle != nullptr ? ::dlsym(m_handle, name) : nullptr;
}

Status SharedLibrary::resolved() const {
    if (m_missing != nullptr) {
        return Error{"cannot use " + m_file + ": it has no function " + m_missing};
    }
    return {};
}

}  // namespace engine
