#pragma once

#include <string>

#include "engine/base/Result.h"

namespace engine {

/// A shared library opened at run time with dlopen and closed with this object, whose
/// functions are looked up by name: for libraries the engine uses only on some runs, so that
/// the others never map them.
class SharedLibrary {
public:
    /// Opens `file` (a name the dynamic loader searches for, or a path); an error names it.
    static Result<SharedLibrary> open(const std::string& file);
    /// Whether the process has `file` loaded already, by some other user.
    static bool loadedElsewhere(const std::string& file);

    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    /// Looks `name` up into `function`; the first name the library lacks is kept for
    /// resolved() to report, and nothing is looked up after it.
    template <class Function>
    void need(const char* name, Function& function) {
        if (m_missing == nullptr) {
            function = reinterpret_cast<Function>(symbol(name));
            if (function == nullptr) {
                m_missing = name;
            }
        }
    }
    /// Whether every function asked for was found; an error names the first missing one.
    Status resolved() const;

private:
    SharedLibrary(void* handle, std::string file) : m_handle(handle), m_file(std::move(file)) {}
    void* symbol(const char* name) const;

    void* m_handle = nullptr;
    std::string m_file;
    const char* m_missing = nullptr;
};

}  // namespace engine
