#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

/// Finds font files through fontconfig by the characters they must cover. A language query
/// alone can answer with a Latin-only font, so the query names the characters themselves
/// and the answer is checked against the font's own character set. Asking fontconfig costs
/// milliseconds at start, so answers can be remembered in a small file between runs; a
/// remembered font that no longer exists is asked for again.
class FontLocator {
public:
    /// A scalable font that has every one of `characters`, sans-serif preferred; nothing
    /// when no installed font covers them all.
    static std::optional<std::filesystem::path> covering(std::u32string_view characters);
    /// Keeps answers in `file` (one "code points<TAB>font file" line each) from now on,
    /// taking the ones it already holds; an empty path stops remembering.
    static void rememberIn(const std::filesystem::path& file);
    /// Forgets every answer and the file.
    static void resetStatics();
};

}  // namespace engine
