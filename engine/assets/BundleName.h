#pragma once

#include <string_view>

#include "engine/base/Result.h"

namespace engine {

/// Bundle names come from manifests and from requests, and become part of file paths and URLs.
/// Only plain relative names are used: one or more parts joined by "/", each made of ASCII
/// letters, digits and "._-@", none of them "." or "..". Anything else (an absolute path, "..",
/// a percent escape that a URL reader would decode, a backslash, a control character, a
/// scheme) is refused before any path or URL is built from it.
class BundleName {
public:
    /// The longest name accepted.
    static constexpr size_t kMaxLength = 200;

    /// Success for a plain name, else an error saying what is wrong with it.
    static Status check(std::string_view name);
};

}  // namespace engine
