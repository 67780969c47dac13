#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

/// Finds font files through fontconfig by the characters they must cover. A language query
/// alone can answer with a Latin-only font, so the query names the characters themselves
/// and the answer is checked against the font's own character set.
class FontLocator {
public:
    /// A scalable font that has every one of `characters`, sans-serif preferred; nothing
    /// when no installed font covers them all.
    static std::optional<std::filesystem::path> covering(std::u32string_view characters);
};

}  // namespace engine
