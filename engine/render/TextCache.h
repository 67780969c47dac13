#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

/// Fonts and rendered text runs. A run is rasterised once in its own colour, at its pixel size
/// and wrap width, and kept while it is in use: a text costs one plain copy per frame; its alpha
/// is applied when it is drawn. The main font is the one set, or else the one fontconfig
/// names for the game's Chinese texts; characters it lacks (the Chinese fallback font has
/// no Latin letters or digits) come from the font fontconfig names for them. Lines break at
/// spaces and between Chinese characters, and at line breaks. Each font file is opened once, as
/// one face that reads the file in place and is set to each size as it is used; a run made at
/// a size sets its fonts to that size before it reads them.
class TextCache {
public:
    /// A rendered run.
    struct Run {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        TTF_Font* font = nullptr;
        uint64_t lastUsed = 0;
    };

    explicit TextCache(SDL_Renderer* renderer);
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache();

    /// Uses this font file for every text (an empty path: ask fontconfig).
    void setFontFile(const std::filesystem::path& file);
    /// The file texts are drawn with, once one has been chosen.
    const std::filesystem::path& fontFile() const { return m_primary; }
    /// The font file that was set and could not be opened, or the installed font named when
    /// none opens at all (\"\" when texts have a font that was not set by name: a font that
    /// fontconfig or its cache names and that does not open is passed over for the next).
    const std::string& fontProblem();
    /// Whether any font could be opened for texts.
    bool hasFont();
    /// Whether a font arrived since the last call (FontLocator::arrivals): the runs and the
    /// choices of font made before it are dropped then, so that the next frame draws the
    /// characters it has.
    bool takeArrivedFonts();

    /// The run for a text in a colour (0xRRGGBB), made now if needed; nullptr for an empty
    /// text or a failure.
    const Run* run(const std::string& text, int pixels, int wrapPixels, TextAlign align,
                   uint32_t rgb = 0xFFFFFF);
    /// The width in pixels of a text laid out on one line.
    int measure(const std::string& text, int pixels);
    /// The height of a line at a size.
    int lineHeight(int pixels);
    /// Called once per frame: forgets runs unused for a while and, longest unused first, runs
    /// past `mostIdleBytes` of runs this frame did not use.
    void endFrame(int64_t mostIdleBytes);
    /// Runs held.
    size_t size() const { return m_runs.size(); }
    /// The pixels of the runs held, in bytes.
    int64_t bytes() const;

private:
    struct Segment {
        TTF_Font* font = nullptr;
        std::string text;
        int width = 0;
    };
    struct Line {
        std::vector<Segment> segments;
        int width = 0;
    };

    /// The largest font file used; fonts are read in place, so only the parts read take memory.
    static constexpr uint64_t kMostFontBytes = 64ull * 1024 * 1024;

    /// The font file's face set to `pixels`; nullptr when the file cannot be opened.
    TTF_Font* font(const std::filesystem::path& file, int pixels);
    /// The main font's face at whatever size it has, opened if needed.
    TTF_Font* primaryAtAnySize();
    const std::filesystem::path& primary();
    /// Opens a font file at a size; nullptr, with the reason, when it cannot be used.
    TTF_Font* openFont(const std::filesystem::path& file, int pixels, std::string& reason);
    /// The font fontconfig (or its cache) names for `characters` that opens: each named file
    /// that does not open is refused, and the locator asked again.
    std::optional<std::filesystem::path> usableFont(std::u32string_view characters, int pixels);
    /// Where the main font may come from, best first: fontconfig's Chinese font, the installed
    /// files, then fontconfig's Latin one.
    std::vector<std::filesystem::path> fontCandidates(int pixels);
    /// Opens the first installed font other than `failed` (which could not be opened for
    /// `reason`) in place of the main font.
    TTF_Font* replacePrimary(const std::filesystem::path& failed, const std::string& reason,
                             int pixels);
    /// The first installed font file that has `point`, else the main font.
    std::filesystem::path installedFontWith(char32_t point, int pixels);
    /// `missing` and, when it has any printable ASCII, every other printable ASCII character
    /// that `main` lacks and no fallback covers yet.
    std::u32string withPrintableAscii(std::u32string missing, TTF_Font* main) const;
    /// The font each character is drawn with.
    std::vector<TTF_Font*> fontsFor(const std::u32string& characters, int pixels);
    std::vector<Line> layout(const std::string& text, int pixels, int wrapPixels);
    /// Frees every run.
    void dropRuns();

    SDL_Renderer* m_renderer;
    std::filesystem::path m_primary;
    bool m_primaryChosen = false;
    bool m_primaryMissingLogged = false;
    std::string m_fontProblem;
    // Each font file's one face, at the size it was last set to (nullptr: it cannot be opened).
    struct OpenFont {
        TTF_Font* font = nullptr;
        int pixels = 0;
        // Why the file could not be opened.
        std::string problem;
    };
    std::map<std::string, OpenFont> m_fonts;
    std::map<char32_t, std::filesystem::path> m_fallbacks;
    std::map<std::tuple<std::string, int, int, int, uint32_t>, Run> m_runs;
    uint64_t m_frame = 0;
    uint64_t m_fontArrivals = 0;
};

}  // namespace engine
