#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

/// Finds font files through fontconfig by the characters they must cover. A language query
/// alone can answer with a Latin-only font, so the query names the characters themselves
/// and the answer is checked against the font's own character set. Asking fontconfig costs
/// milliseconds at start, so answers can be remembered in a small file between runs; a
/// remembered font that no longer exists, or that its user refuses, is asked for again. The
/// file is a cache: whatever stands at its name (a pipe, a device, a huge file) is never
/// waited for or read past a small limit, and is replaced by the next answer worth keeping.
class FontLocator {
public:
    /// The most bytes of remembered answers read; a few lines are all it ever holds.
    static constexpr uint64_t kMaxRememberedBytes = 64 * 1024;

    /// A scalable font that has every one of `characters`, sans-serif preferred; nothing
    /// when no installed font covers them all.
    static std::optional<std::filesystem::path> covering(std::u32string_view characters);
    /// Keeps answers in `file` (one "code points<TAB>font file" line each) from now on,
    /// taking the ones it already holds; an empty path stops remembering.
    static void rememberIn(const std::filesystem::path& file);
    /// Never answers `file` again in this run (it cannot be opened as a font) and drops every
    /// remembered answer naming it, in the file too; the characters it was the answer for
    /// are asked for again, and fontconfig's next best font answers them.
    static void refuse(const std::filesystem::path& file);
    /// fontconfig is loaded for the first query that needs it and stays while more follow
    /// (a new page asks for its texts' characters one text after another); this lets it go,
    /// with its configuration and caches, once no query came for this many seconds.
    static constexpr double kIdleSecondsBeforeUnload = 10;
    /// Lets fontconfig go when it is loaded and the last query was more than
    /// kIdleSecondsBeforeUnload before `now` (seconds on any clock that only moves forward,
    /// the same at every call); the next query loads it again.
    static void unloadWhenIdle(double now);
    /// Whether fontconfig is loaded now.
    static bool fontconfigLoaded();
    /// Counts the fonts that arrived while the program runs: a page ships its fonts cut down
    /// to the common characters and fetches a whole font when a text needs a character they
    /// lack. A new count means that characters drawn without a glyph may have one now. Always
    /// 0 where the fonts are installed.
    static uint64_t arrivals();
    /// Forgets every answer and the file, and lets fontconfig go.
    static void resetStatics();
};

}  // namespace engine
