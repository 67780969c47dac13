#include "engine/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/Utf8.h"
#include "engine/log/Log.h"
#include "engine/render/FileStream.h"
#include "engine/render/FontLocator.h"

namespace engine {

namespace {

// Characters of the game's own Chinese texts; the main font must have them all.
constexpr std::string_view kProbe = "中文开始继续返回设置分数最高任务游戏结束";
// Without a Chinese font, texts fall back to one with these.
constexpr std::string_view kLatinProbe = "ABCabc0123";
// Runs unused for this many frames are freed, past a small working set.
constexpr uint64_t kIdleFrames = 120;
constexpr size_t kKeptRuns = 64;
// The fonts the bootstrap installs, for a system whose fontconfig answers nothing; Chinese first.
constexpr const char* kInstalledFonts[] = {
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
// The size the main font is tried at when nobody has drawn a text yet.
constexpr int kProbePixels = 16;

// Files that fontconfig or its cache names and that do not open are passed over for the
// next; a few failures in a row mean that fontconfig is no help.
constexpr int kMostFontQueries = 4;

int wrappedAlign(TextAlign align) {
    switch (align) {
        case TextAlign::UpperCenter:
        case TextAlign::MiddleCenter:
        case TextAlign::LowerCenter:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextAlign::UpperRight:
        case TextAlign::MiddleRight:
        case TextAlign::LowerRight:
            return TTF_WRAPPED_ALIGN_RIGHT;
        default:
            return TTF_WRAPPED_ALIGN_LEFT;
    }
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer) : m_renderer(renderer) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Log::error(std::string("cannot start the font library: ") + TTF_GetError());
    }
}

TextCache::~TextCache() {
    for (auto& [key, run] : m_runs) {
        SDL_DestroyTexture(run.texture);
    }
    for (auto& [key, open] : m_fonts) {
        if (open.font != nullptr) {
            TTF_CloseFont(open.font);
        }
    }
}

void TextCache::dropRuns() {
    for (auto& [key, run] : m_runs) {
        SDL_DestroyTexture(run.texture);
    }
    m_runs.clear();
}

void TextCache::setFontFile(const std::filesystem::path& file) {
    dropRuns();
    m_primary = file;
    m_primaryChosen = !file.empty();
    m_primaryMissingLogged = false;
    m_fontProblem.clear();
}

bool TextCache::takeArrivedFonts() {
    const uint64_t arrivals = FontLocator::arrivals();
    if (arrivals == m_fontArrivals) {
        return false;
    }
    m_fontArrivals = arrivals;
    // Runs drew the characters the new font has without a glyph, and the choices of font for
    // them named the main font; a font file that did not open may be there now.
    dropRuns();
    m_fallbacks.clear();
    std::erase_if(m_fonts, [](const auto& open) { return open.second.font == nullptr; });
    return true;
}

TTF_Font* TextCache::primaryAtAnySize() {
    const std::filesystem::path& file = primary();
    // Asked every frame by the start-up: setting the face to another size would throw away
    // its glyphs for nothing.
    if (auto found = m_fonts.find(file.string()); found != m_fonts.end()) {
        return found->second.font;
    }
    return font(file, kProbePixels);
}

const std::string& TextCache::fontProblem() {
    primaryAtAnySize();
    return m_fontProblem;
}

bool TextCache::hasFont() {
    return primaryAtAnySize() != nullptr;
}

std::vector<std::filesystem::path> TextCache::fontCandidates(int pixels) {
    std::vector<std::filesystem::path> candidates;
    if (auto found = usableFont(utf8::decode(kProbe), pixels)) {
        candidates.push_back(*found);
    }
    for (const char* file : kInstalledFonts) {
        candidates.emplace_back(file);
    }
    if (auto latin = usableFont(utf8::decode(kLatinProbe), pixels)) {
        candidates.push_back(*latin);
    }
    return candidates;
}

std::optional<std::filesystem::path> TextCache::usableFont(std::u32string_view characters,
                                                           int pixels) {
    for (int query = 0; query < kMostFontQueries; ++query) {
        const std::optional<std::filesystem::path> named = FontLocator::covering(characters);
        if (!named || font(*named, pixels) != nullptr) {
            return named;
        }
        // A remembered answer may name any file (a text, half a font); texts are not held to
        // it, and neither is the next start.
        Log::warning("the font " + named->string() +
                     " that fontconfig or the font cache named is not used: " +
                     m_fonts[named->string()].problem + "; asking for another");
        FontLocator::refuse(*named);
    }
    return std::nullopt;
}

const std::filesystem::path& TextCache::primary() {
    if (!m_primaryChosen) {
        m_primaryChosen = true;
        if (auto found = usableFont(utf8::decode(kProbe), kProbePixels)) {
            m_primary = *found;
        } else if (auto latin = usableFont(utf8::decode(kLatinProbe), kProbePixels)) {
            Log::warning("no installed font has Chinese characters; texts use " + latin->string());
            m_primary = *latin;
        } else {
            // The installed font files are tried when the font is opened.
            Log::warning("fontconfig has no scalable sans-serif font with the characters \"" +
                         std::string(kProbe) + "\", nor one with \"" + std::string(kLatinProbe) +
                         "\"");
        }
    }
    return m_primary;
}

TTF_Font* TextCache::font(const std::filesystem::path& file, int pixels) {
    if (auto found = m_fonts.find(file.string()); found != m_fonts.end()) {
        OpenFont& open = found->second;
        // One face per file, set to the size asked for: a face of the Chinese font holds
        // some 250 kB of its tables, and each size kept its own.
        if (open.font != nullptr && open.pixels != pixels &&
            TTF_SetFontSize(open.font, pixels) == 0) {
            open.pixels = pixels;
        }
        return open.font;
    }
    std::string reason;
    TTF_Font* opened = openFont(file, pixels, reason);
    if (opened == nullptr && reason.empty()) {
        reason = "it is not a font file SDL_ttf can read";
    }
    m_fonts[file.string()] = {opened, pixels, reason};
    if (opened == nullptr && file == m_primary) {
        // A copy: the replacement changes the main font that `file` may refer to.
        const std::filesystem::path failed = file;
        return replacePrimary(failed, reason, pixels);
    }
    return opened;
}

TTF_Font* TextCache::openFont(const std::filesystem::path& file, int pixels, std::string& reason) {
    if (file.empty()) {
        reason = "no font file";
        return nullptr;
    }
    // The face reads the file in place as it needs its tables and glyphs; it owns the stream.
    auto stream = FileStream::open(file, kMostFontBytes);
    if (!stream) {
        reason = stream.error();
        return nullptr;
    }
    TTF_Font* opened = TTF_OpenFontRW(stream.value(), 1, pixels);
    if (opened == nullptr) {
        reason = TTF_GetError();
    }
    return opened;
}

TTF_Font* TextCache::replacePrimary(const std::filesystem::path& failed, const std::string& reason,
                                    int pixels) {
    if (!failed.empty() && m_fontProblem != failed.string()) {
        // A font that was asked for by name and is unusable is a fault worth telling.
        Log::error("cannot open the font " + failed.string() + ": " + reason);
        m_fontProblem = failed.string();
    }
    const std::vector<std::filesystem::path> candidates = fontCandidates(pixels);
    for (const std::filesystem::path& candidate : candidates) {
        if (candidate == failed) {
            continue;
        }
        // Opened once and kept (or known not to open), as any font; the main font is still
        // the failed one here, so this never replaces it again.
        TTF_Font* opened = font(candidate, pixels);
        if (opened == nullptr) {
            continue;
        }
        m_primary = candidate;
        Log::warning("texts use the font " + candidate.string());
        return opened;
    }
    if (!m_primaryMissingLogged) {
        m_primaryMissingLogged = true;
        std::string tried;
        for (const std::filesystem::path& candidate : candidates) {
            tried += " " + candidate.string();
        }
        Log::error("no usable font is installed: fontconfig has none for \"" + std::string(kProbe) +
                   "\" or \"" + std::string(kLatinProbe) + "\", and none of" + tried +
                   " opens; texts are not drawn");
        if (m_fontProblem.empty()) {
            m_fontProblem = failed.empty() ? std::string(kInstalledFonts[0]) : failed.string();
        }
    }
    return nullptr;
}

std::filesystem::path TextCache::installedFontWith(char32_t point, int pixels) {
    // Fontconfig may know nothing at all: the installed files are asked themselves.
    for (const char* file : kInstalledFonts) {
        TTF_Font* candidate = font(file, pixels);
        if (candidate != nullptr && TTF_GlyphIsProvided32(candidate, point) != 0) {
            return file;
        }
    }
    return primary();
}

std::u32string TextCache::withPrintableAscii(std::u32string missing, TTF_Font* main) const {
    const auto ascii = [](char32_t point) { return point > 0x20 && point < 0x7F; };
    if (std::none_of(missing.begin(), missing.end(), ascii)) {
        return missing;
    }
    // Digits, signs and letters turn up one text after another (a score gains a digit in
    // play): asked for all at the first, they cost one query instead of one in each of many
    // frames, and fontconfig can be let go once the first page is drawn.
    for (char32_t point = 0x21; point < 0x7F; ++point) {
        if ((main == nullptr || TTF_GlyphIsProvided32(main, point) == 0) &&
            !m_fallbacks.contains(point) && missing.find(point) == std::u32string::npos) {
            missing.push_back(point);
        }
    }
    return missing;
}

std::vector<TTF_Font*> TextCache::fontsFor(const std::u32string& characters, int pixels) {
    TTF_Font* main = font(primary(), pixels);
    std::vector<TTF_Font*> fonts(characters.size(), main);
    std::u32string missing;
    for (char32_t point : characters) {
        const bool control = point < 0x20;
        if (!control && (main == nullptr || TTF_GlyphIsProvided32(main, point) == 0) &&
            !m_fallbacks.contains(point) && missing.find(point) == std::u32string::npos) {
            missing.push_back(point);
        }
    }
    if (!missing.empty()) {
        // One query for all of them usually finds one font; only stragglers cost a query each.
        const std::u32string wider = withPrintableAscii(missing, main);
        auto together = usableFont(wider, pixels);
        if (together) {
            missing = wider;
        } else if (wider.size() > missing.size()) {
            together = usableFont(missing, pixels);
        }
        for (char32_t point : missing) {
            if (together) {
                m_fallbacks[point] = *together;
            } else {
                const auto alone = usableFont(std::u32string(1, point), pixels);
                m_fallbacks[point] = alone ? *alone : installedFontWith(point, pixels);
            }
        }
    }
    for (size_t i = 0; i < characters.size(); ++i) {
        if (auto found = m_fallbacks.find(characters[i]); found != m_fallbacks.end()) {
            if (TTF_Font* other = font(found->second, pixels)) {
                fonts[i] = other;
            }
        }
    }
    return fonts;
}

namespace {

// Chinese, Japanese and Korean text breaks between any two characters.
bool breaksAnywhere(char32_t point) {
    return point >= 0x2E80;
}

// Marks that Chinese typesetting never puts at the start of a line: they stay with the
// character before them.
bool closesText(char32_t point) {
    static constexpr std::u32string_view kClosing =
        U"。，、；：？！）》」』】〕〉〗’”…～％·．，！？：；）］｝";
    return kClosing.find(point) != std::u32string_view::npos;
}

// Marks never put at the end of a line: they stay with the character after them.
bool opensText(char32_t point) {
    static constexpr std::u32string_view kOpening = U"（《「『【〔〈〖‘“（［｛";
    return kOpening.find(point) != std::u32string_view::npos;
}

void appendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

int widthOf(TTF_Font* font, const std::string& text) {
    int width = 0;
    int height = 0;
    if (font == nullptr || text.empty() || TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0) {
        return 0;
    }
    return width;
}

}  // namespace

std::vector<TextCache::Line> TextCache::layout(const std::string& text, int pixels,
                                               int wrapPixels) {
    const std::u32string characters = utf8::decode(text);
    const std::vector<TTF_Font*> fonts = fontsFor(characters, pixels);

    // Tokens: a line break, a space, one character that may break anywhere, or a word of
    // other characters in one font.
    struct Token {
        TTF_Font* font;
        std::string text;
        bool lineBreak;
        bool space;
    };
    std::vector<Token> tokens;
    for (size_t i = 0; i < characters.size(); ++i) {
        const char32_t point = characters[i];
        if (point == U'\n') {
            tokens.push_back({nullptr, {}, true, false});
            continue;
        }
        if (point < 0x20) {
            continue;
        }
        const bool space = point == U' ';
        if (!space && !tokens.empty()) {
            Token& last = tokens.back();
            if (!last.lineBreak && !last.space && last.font == fonts[i] && !last.text.empty() &&
                (closesText(point) || opensText(utf8::decode(last.text).back()))) {
                appendUtf8(last.text, point);
                continue;
            }
        }
        const bool alone = space || breaksAnywhere(point);
        if (!alone && !tokens.empty()) {
            Token& last = tokens.back();
            if (!last.lineBreak && !last.space && last.font == fonts[i] && !last.text.empty() &&
                !breaksAnywhere(utf8::decode(last.text).back())) {
                appendUtf8(last.text, point);
                continue;
            }
        }
        Token token{fonts[i], {}, false, space};
        appendUtf8(token.text, point);
        tokens.push_back(std::move(token));
    }
    // A word wider than the whole line breaks between its characters instead of running past
    // the edge (a long address or a reply without blanks).
    if (wrapPixels > 0) {
        std::vector<Token> split;
        split.reserve(tokens.size());
        for (Token& token : tokens) {
            if (token.lineBreak || token.space || utf8::length(token.text) < 2 ||
                widthOf(token.font, token.text) <= wrapPixels) {
                split.push_back(std::move(token));
                continue;
            }
            for (size_t at = 0; at < token.text.size();) {
                const size_t next = utf8::next(token.text, at);
                split.push_back({token.font, token.text.substr(at, next - at), false, false});
                at = next;
            }
        }
        tokens = std::move(split);
    }

    std::vector<Line> lines(1);
    int lineWidth = 0;
    for (const Token& token : tokens) {
        if (token.lineBreak) {
            lines.emplace_back();
            lineWidth = 0;
            continue;
        }
        const int width = widthOf(token.font, token.text);
        if (wrapPixels > 0 && lineWidth + width > wrapPixels && !lines.back().segments.empty()) {
            lines.emplace_back();
            lineWidth = 0;
            if (token.space) {
                continue;  // a wrapped line does not start with the space it broke at
            }
        }
        std::vector<Segment>& segments = lines.back().segments;
        if (!segments.empty() && segments.back().font == token.font) {
            segments.back().text += token.text;
        } else {
            segments.push_back({token.font, token.text, 0});
        }
        lineWidth += width;
    }
    for (Line& line : lines) {
        line.width = 0;
        for (Segment& segment : line.segments) {
            segment.width = widthOf(segment.font, segment.text);
            line.width += segment.width;
        }
    }
    return lines;
}

const TextCache::Run* TextCache::run(const std::string& text, int pixels, int wrapPixels,
                                     TextAlign align, uint32_t rgb) {
    if (text.empty() || pixels <= 0) {
        return nullptr;
    }
    const int alignment = wrappedAlign(align);
    rgb &= 0xFFFFFF;
    const auto key = std::make_tuple(text, pixels, wrapPixels, alignment, rgb);
    if (auto found = m_runs.find(key); found != m_runs.end()) {
        found->second.lastUsed = m_frame;
        return found->second.texture != nullptr ? &found->second : nullptr;
    }
    Run& made = m_runs[key];
    made.lastUsed = m_frame;
    TTF_Font* main = font(primary(), pixels);
    if (main == nullptr) {
        return nullptr;
    }
    const std::vector<Line> lines = layout(text, pixels, wrapPixels);
    struct Metrics {
        int ascent;
        int skip;
    };
    std::vector<Metrics> metrics;
    int width = 1;
    int height = 0;
    for (const Line& line : lines) {
        Metrics m{TTF_FontAscent(main), TTF_FontLineSkip(main)};
        for (const Segment& segment : line.segments) {
            m.ascent = std::max(m.ascent, TTF_FontAscent(segment.font));
            m.skip = std::max(m.skip, TTF_FontLineSkip(segment.font));
        }
        metrics.push_back(m);
        width = std::max(width, line.width);
        height += m.skip;
    }
    SDL_Surface* canvas =
        SDL_CreateRGBSurfaceWithFormat(0, width, std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    if (canvas == nullptr) {
        return nullptr;
    }
    // Transparent in the text's colour: blending the glyphs onto it keeps their colour and
    // their alpha. A run in its own colour is drawn with a plain blended copy; a white one
    // tinted as it is copied costs the software renderer several times as much.
    SDL_FillRect(canvas, nullptr, rgb);
    const SDL_Color colour{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                           static_cast<Uint8>(rgb), 255};
    int top = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        int x = alignment == TTF_WRAPPED_ALIGN_CENTER  ? (width - line.width) / 2
                : alignment == TTF_WRAPPED_ALIGN_RIGHT ? width - line.width
                                                       : 0;
        for (const Segment& segment : line.segments) {
            SDL_Surface* glyphs =
                TTF_RenderUTF8_Blended(segment.font, segment.text.c_str(), colour);
            if (glyphs == nullptr) {
                continue;
            }
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
            SDL_Rect at{x, top + metrics[i].ascent - TTF_FontAscent(segment.font), glyphs->w,
                        glyphs->h};
            SDL_BlitSurface(glyphs, nullptr, canvas, &at);
            SDL_FreeSurface(glyphs);
            x += segment.width;
        }
        top += metrics[i].skip;
    }
    made.texture = SDL_CreateTextureFromSurface(m_renderer, canvas);
    made.width = canvas->w;
    made.height = canvas->h;
    made.font = main;
    SDL_FreeSurface(canvas);
    if (made.texture == nullptr) {
        Log::error(std::string("cannot make a texture for a text: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
    return &made;
}

int TextCache::measure(const std::string& text, int pixels) {
    int width = 0;
    for (const Line& line : layout(text, pixels, 0)) {
        width = std::max(width, line.width);
    }
    return width;
}

int TextCache::lineHeight(int pixels) {
    TTF_Font* main = font(primary(), pixels);
    return main != nullptr ? TTF_FontLineSkip(main) : pixels;
}

namespace {
int64_t bytesOf(const TextCache::Run& run) {
    return int64_t{4} * run.width * run.height;
}
}  // namespace

int64_t TextCache::bytes() const {
    int64_t total = 0;
    for (const auto& [key, run] : m_runs) {
        total += bytesOf(run);
    }
    return total;
}

void TextCache::endFrame(int64_t mostIdleBytes) {
    // Every text on screen is laid out each drawn frame, so a run this frame did not use is
    // not on screen: a score passed, a page left. A few are kept for when they come back.
    using Runs = decltype(m_runs);
    std::vector<std::pair<uint64_t, Runs::iterator>> idle;
    int64_t idleBytes = 0;
    const bool many = m_runs.size() > kKeptRuns;
    for (auto it = m_runs.begin(); it != m_runs.end();) {
        const uint64_t unused = m_frame - it->second.lastUsed;
        if (many && unused >= kIdleFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = m_runs.erase(it);
            continue;
        }
        if (unused > 0) {
            idle.emplace_back(it->second.lastUsed, it);
            idleBytes += bytesOf(it->second);
        }
        ++it;
    }
    std::sort(idle.begin(), idle.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [lastUsed, it] : idle) {
        if (idleBytes <= mostIdleBytes) {
            break;
        }
        idleBytes -= bytesOf(it->second);
        SDL_DestroyTexture(it->second.texture);
        m_runs.erase(it);
    }
    ++m_frame;
}

}  // namespace engine
