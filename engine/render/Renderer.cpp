#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/assets/FileBytes.h"
#include "engine/assets/MaterialAsset.h"
#include "engine/log/Log.h"
#include "engine/render/FontLocator.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Letterbox.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {

Uint8 channel(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// FNV-1a over the bytes of each field: cheap enough to run on every frame of an idle page.
class Hasher {
public:
    template <class T>
    void add(const T& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i) {
            m_hash = (m_hash ^ bytes[i]) * 1099511628211ull;
        }
    }
    void add(const std::string& text) {
        add(text.size());
        for (char c : text) {
            m_hash = (m_hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
    }
    uint64_t value() const { return m_hash; }

private:
    uint64_t m_hash = 14695981039346656037ull;
};

// Whether a quad lies on whole pixels, so that a fill of it covers exactly its pixels whatever
// the renderer rounds.
bool onWholePixels(const PixelQuad& quad) {
    const auto whole = [](float value) { return value == std::floor(value); };
    return whole(quad.x) && whole(quad.y) && whole(quad.width) && whole(quad.height) &&
           quad.width >= 1 && quad.height >= 1 && std::abs(quad.x) < 1e7f &&
           std::abs(quad.y) < 1e7f && quad.width < 1e7f && quad.height < 1e7f;
}

// A plain fill that can be drawn as the visible rectangles of its area.
bool splitsIntoPieces(const DrawCommand& command) {
    return command.kind == DrawCommand::Kind::Solid && command.quad.angle == 0 &&
           onWholePixels(command.quad);
}

// Every pixel a quad may touch, turned or not, with pixels to spare on each side for the
// renderer's rounding.
PixelRect boundsOf(const PixelQuad& quad) {
    float left = quad.x;
    float top = quad.y;
    float right = quad.x + quad.width;
    float bottom = quad.y + quad.height;
    if (quad.angle != 0) {
        const float radians = quad.angle * 3.14159265358979f / 180.0f;
        const float cosine = std::abs(std::cos(radians));
        const float sine = std::abs(std::sin(radians));
        const float halfWidth = (quad.width * cosine + quad.height * sine) * 0.5f;
        const float halfHeight = (quad.width * sine + quad.height * cosine) * 0.5f;
        const float centerX = quad.x + quad.width * 0.5f;
        const float centerY = quad.y + quad.height * 0.5f;
        left = centerX - halfWidth;
        right = centerX + halfWidth;
        top = centerY - halfHeight;
        bottom = centerY + halfHeight;
    }
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
        !std::isfinite(bottom)) {
        // Nothing sensible to bound: claim the whole plane, so nothing below counts as hidden.
        return {-(1 << 29), -(1 << 29), 1 << 30, 1 << 30};
    }
    // A turned image is drawn from a turned copy whose size is rounded up on each side.
    const int spare = quad.angle != 0 ? 4 : 1;
    const auto clamp = [](float value) { return std::clamp(value, -1e9f, 1e9f); };
    const int x = static_cast<int>(std::floor(clamp(left))) - spare;
    const int y = static_cast<int>(std::floor(clamp(top))) - spare;
    const int r = static_cast<int>(std::ceil(clamp(right))) + spare;
    const int b = static_cast<int>(std::ceil(clamp(bottom))) + spare;
    return {x, y, std::max(r - x, 1), std::max(b - y, 1)};
}

// Whether an image is drawn from a copy resampled to its size on screen: an unturned,
// unflipped image on whole pixels at another size than its part of the texture.
bool drawnResampled(const DrawCommand& command) {
    const PixelQuad& quad = command.quad;
    return quad.angle == 0 && !quad.flipVertical && onWholePixels(quad) &&
           (quad.width != static_cast<float>(command.source.width) ||
            quad.height != static_cast<float>(command.source.height)) &&
           static_cast<int64_t>(quad.width) * static_cast<int64_t>(quad.height) <=
               TextureCache::kMostScaledPixels;
}

// The clip of a command drawn again only inside an area.
PixelClip clipWithin(const PixelClip& clip, const PixelRect& area) {
    PixelRect inside = area;
    if (clip.enabled) {
        inside = inside.intersect({clip.x, clip.y, clip.width, clip.height});
    }
    return {true, inside.x, inside.y, inside.width, inside.height};
}

// Whether a command drawn under a clip gives, inside the clip, exactly the pixels it gives
// without one: fills and images copied pixel for pixel do; scaled and turned ones may not.
bool cutsExactly(const DrawCommand& command) {
    const PixelQuad& quad = command.quad;
    switch (command.kind) {
        case DrawCommand::Kind::Solid:
            return quad.angle == 0;
        case DrawCommand::Kind::Sprite:
            // Copied one to one, from the image itself or from a copy resampled to its size.
            return (quad.angle == 0 && !quad.flipVertical && onWholePixels(quad) &&
                    quad.width == static_cast<float>(command.source.width) &&
                    quad.height == static_cast<float>(command.source.height)) ||
                   drawnResampled(command);
        case DrawCommand::Kind::Text:
            // Where its run lands is worked out while drawing; take no chances.
            return false;
    }
    return false;
}

// Whether two commands draw the same pixels (the fields the frame hash reads).
uint64_t textureId(const std::shared_ptr<const Texture>& texture) {
    return texture ? texture->id() : 0;
}

// The one list of the fields that decide a command's pixels: visit is called with each field
// of every command given (one for the frame hash, two to compare), field by field, because the
// padding inside the structs holds no defined bytes.
template <class Visit, class... Commands>
void visitPixelFields(Visit&& visit, const Commands&... commands) {
    visit(commands.kind...);
    visit(commands.quad.x...);
    visit(commands.quad.y...);
    visit(commands.quad.width...);
    visit(commands.quad.height...);
    visit(commands.quad.angle...);
    visit(commands.quad.flipVertical...);
    visit(commands.clip.enabled...);
    visit(commands.clip.x...);
    visit(commands.clip.y...);
    visit(commands.clip.width...);
    visit(commands.clip.height...);
    visit(commands.color...);
    visit(static_cast<bool>(commands.sprite)...);
    if ((static_cast<bool>(commands.sprite) && ...)) {
        visit(textureId(commands.sprite->texture)...);
        visit(textureId(commands.sprite->alphaTexture)...);
        visit(commands.source.x...);
        visit(commands.source.y...);
        visit(commands.source.width...);
        visit(commands.source.height...);
        visit(commands.material.get()...);
    }
    if (((commands.kind == DrawCommand::Kind::Text) && ...)) {
        visit(commands.text...);
        visit(commands.fontPixels...);
        visit(commands.textScale...);
        visit(commands.wrapPixels...);
        visit(commands.shrinkToFit...);
        visit(commands.align...);
        visit(commands.caret...);
    }
}

bool sameCommand(const DrawCommand& a, const DrawCommand& b) {
    bool same = true;
    visitPixelFields([&](const auto& x, const auto& y) { same = same && x == y; }, a, b);
    return same;
}

}  // namespace

Renderer::Renderer(Runtime& runtime, const std::filesystem::path& fontFile,
                   SDL_Renderer* windowRenderer)
    : m_runtime(runtime), m_windowRenderer(windowRenderer) {
    // Which font has the game's characters is kept between runs: asking fontconfig at every
    // start costs milliseconds.
    if (!m_runtime.folders().cachePath.empty()) {
        FontLocator::rememberIn(m_runtime.folders().cachePath / "fonts.txt");
    }
    prepareTarget();
    if (!fontFile.empty()) {
        setFontFile(fontFile);
    }
}

Renderer::~Renderer() {
    m_texts.reset();
    m_textures.reset();
    if (m_target != nullptr) {
        SDL_DestroyTexture(m_target);
    }
    if (m_ownsRenderer && m_renderer != nullptr) {
        SDL_DestroyRenderer(m_renderer);
    }
    if (m_surface != nullptr) {
        SDL_FreeSurface(m_surface);
    }
}

// ---- the drawing target -------------------------------------------------------------------

bool Renderer::prepareTarget() {
    const int width = m_runtime.screen().renderWidth();
    const int height = m_runtime.screen().renderHeight();
    int outputWidth = m_runtime.screen().width();
    int outputHeight = m_runtime.screen().height();
    if (m_windowRenderer != nullptr) {
        SDL_GetRendererOutputSize(m_windowRenderer, &outputWidth, &outputHeight);
    }
    if (outputWidth <= 0 || outputHeight <= 0) {
        outputWidth = width;
        outputHeight = height;
    }
    if (width <= 0 || height <= 0 || outputWidth <= 0 || outputHeight <= 0) {
        return false;
    }
    if (m_renderer != nullptr && outputWidth == m_outputWidth && outputHeight == m_outputHeight) {
        if (width != m_width || height != m_height) {
            m_width = width;
            m_height = height;
            placePicture();
        }
        return true;
    }
    if (outputWidth == m_refusedWidth && outputHeight == m_refusedHeight) {
        return false;
    }
    if (!makeTarget(outputWidth, outputHeight)) {
        m_refusedWidth = outputWidth;
        m_refusedHeight = outputHeight;
        return false;
    }
    m_refusedWidth = 0;
    m_refusedHeight = 0;
    m_width = width;
    m_height = height;
    m_outputWidth = outputWidth;
    m_outputHeight = outputHeight;
    placePicture();
    // A new or resized target holds nothing yet: the next frame draws and presents it whole.
    m_dirty = true;
    m_presentAll = true;
    return true;
}

bool Renderer::makeTarget(int outputWidth, int outputHeight) {
    const std::string size = std::to_string(outputWidth) + " x " + std::to_string(outputHeight);
    if (static_cast<int64_t>(outputWidth) * outputHeight > kMostOutputPixels) {
        Log::error("cannot draw at " + size + " pixels: the most is 7680 x 4320 (" +
                   std::to_string(kMostOutputPixels) + " pixels)");
        return false;
    }
    SDL_Renderer* before = m_renderer;
    const std::filesystem::path font = m_texts ? m_texts->fontFile() : std::filesystem::path();
    if (m_target != nullptr) {
        SDL_DestroyTexture(m_target);
        m_target = nullptr;
    }
    if (m_windowRenderer != nullptr) {
        m_renderer = m_windowRenderer;
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(m_renderer, &info);
        // A software renderer draws into the window's surface, which keeps its pixels from one
        // present to the next: the frame is drawn there in places and presented in places. An
        // accelerated one may lose its back buffer at each present, so it draws into a texture.
        m_window =
            (info.flags & SDL_RENDERER_SOFTWARE) != 0 ? SDL_RenderGetWindow(m_renderer) : nullptr;
        if (m_window == nullptr) {
            m_target = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_TARGET, outputWidth, outputHeight);
            if (m_target == nullptr) {
                Log::error("cannot make the picture for the window at " + size +
                           " pixels: " + SDL_GetError());
                m_renderer = nullptr;
                return false;
            }
            SDL_SetTextureBlendMode(m_target, SDL_BLENDMODE_NONE);
        }
    } else {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, outputWidth, outputHeight, 32,
                                                              SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* software = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (software == nullptr) {
            Log::error("cannot make the software renderer at " + size +
                       " pixels: " + SDL_GetError());
            if (surface != nullptr) {
                SDL_FreeSurface(surface);
            }
            return false;
        }
        // The old renderer's textures go with it.
        m_texts.reset();
        m_textures.reset();
        if (m_ownsRenderer && m_renderer != nullptr) {
            SDL_DestroyRenderer(m_renderer);
        }
        if (m_surface != nullptr) {
            SDL_FreeSurface(m_surface);
        }
        m_surface = surface;
        m_renderer = software;
        m_ownsRenderer = true;
    }
    if (m_renderer != before || !m_texts || m_deviceLost) {
        m_deviceLost = false;
        m_texts.reset();
        m_textures.reset();
        m_textures = std::make_unique<TextureCache>(m_renderer);
        m_texts = std::make_unique<TextCache>(m_renderer);
        if (!font.empty()) {
            m_texts->setFontFile(font);
        }
    }
    return true;
}

void Renderer::placePicture() {
    const Letterbox box = Letterbox::fit(m_width, m_height, m_outputWidth, m_outputHeight);
    m_box = {static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.width),
             static_cast<int>(box.height)};
    m_scaleX = box.width / static_cast<float>(m_width);
    m_scaleY = box.height / static_cast<float>(m_height);
    m_scaled = !(m_box == PixelRect{0, 0, m_width, m_height});
    m_dirty = true;
}

void Renderer::setFontFile(const std::filesystem::path& file) {
    if (!file.empty() && !std::filesystem::exists(file)) {
        Log::error("the font file " + file.string() + " does not exist; texts keep their font");
        return;
    }
    if (m_texts) {
        m_texts->setFontFile(file);
    }
    m_dirty = true;
}

std::filesystem::path Renderer::fontFile() const {
    return m_texts ? m_texts->fontFile() : std::filesystem::path();
}

std::string Renderer::fontProblem() {
    return m_texts ? m_texts->fontProblem() : std::string();
}

bool Renderer::hasFont() {
    return m_texts && m_texts->hasFont();
}

// ---- the frame ----------------------------------------------------------------------------

void Renderer::onSdlEvent(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        m_presentNeeded = true;
        m_presentAll = true;
    }
    // Some drivers lose the picture's pixels with their device: the next frame draws it all.
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
        m_dirty = true;
        m_presentAll = true;
    }
    // A lost device takes every texture with it: the target and the caches are made again.
    if (event.type == SDL_RENDER_DEVICE_RESET) {
        m_deviceLost = true;
        m_outputWidth = 0;
        m_outputHeight = 0;
    }
}

uint64_t Renderer::hashFrame() const {
    Hasher hash;
    hash.add(m_width);
    hash.add(m_height);
    hash.add(m_frame.background);
    for (const DrawCommand& command : m_frame.commands) {
        visitPixelFields([&](const auto& field) { hash.add(field); }, command);
    }
    return hash.value();
}

void Renderer::setFrameSource(FrameSource source, ChangeCount changes) {
    m_source = std::move(source);
    m_changes = std::move(changes);
    m_dirty = true;
}

bool Renderer::unchangedSinceCollected() const {
    return m_changes && !m_dirty && m_framesDrawn > 0 && m_changes() == m_collectedAt;
}

void Renderer::draw(Runtime& runtime) {
    FontLocator::unloadWhenIdle(runtime.clock().realTime);
    if (!prepareTarget()) {
        return;
    }
    // A font that arrived draws characters that had no glyph: the picture is drawn again.
    if (m_texts->takeArrivedFonts()) {
        m_dirty = true;
    }
    if (unchangedSinceCollected()) {
        if (m_presentNeeded) {
            present();
        }
        return;
    }
    collect();
    const uint64_t hash = hashFrame();
    if (!m_dirty && hash == m_lastHash && m_framesDrawn > 0) {
        if (m_presentNeeded) {
            present();
        }
        return;
    }
    m_lastHash = hash;
    const bool whole = m_dirty || m_framesDrawn == 0;
    m_dirty = false;
    render(whole);
    present();
}

void Renderer::drawNow() {
    if (!prepareTarget()) {
        return;
    }
    collect();
    m_lastHash = hashFrame();
    m_dirty = false;
    render(true);
    present();
}

void Renderer::collect() {
    if (m_source) {
        m_source(m_width, m_height, m_frame);
    } else {
        m_frame = {};
    }
    m_framesCollected += 1;
    // Read after collecting: layouts resolved on the way write their results into the
    // transforms, and the frame holds those results already.
    if (m_changes) {
        m_collectedAt = m_changes();
    }
}

void Renderer::render(bool whole) {
    if (m_target != nullptr) {
        SDL_SetRenderTarget(m_renderer, m_target);
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_activeClip = {};
    scaleFrame();
    planFrame();
    keepScaledCopies();
    findDamage(whole);
    const PixelRect output{0, 0, m_outputWidth, m_outputHeight};
    for (const PixelRect& area : m_damage.rects()) {
        drawArea(area, area == output);
        m_presentAreas.push_back(area);
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_activeClip = {};
    remember();
    // Runs and copies no longer drawn are kept only within a small share of the picture's
    // own pixels: a score or a page left seldom comes back soon, and a pop passes through
    // sizes that differ by a pixel from one pop to the next, so most copies kept for them
    // were never drawn again while they held up to a picture's worth of memory.
    const int64_t idleBytes = int64_t{4} * m_outputWidth * m_outputHeight / kIdleCacheShare;
    m_texts->endFrame(idleBytes);
    m_textures->sweep(idleBytes);
    m_framesDrawn += 1;
    m_presentNeeded = true;
}

void Renderer::drawArea(const PixelRect& area, bool whole) {
    fillBars(area);
    // Shape 0 is the cleared frame, the commands follow it.
    const Color& background = m_frame.background;
    fillPieces(m_plan.pieces(0), {background.r, background.g, background.b, 1}, area);
    const DrawList& list = commands();
    for (size_t i = 0; i < list.size(); ++i) {
        const DrawCommand& command = list[i];
        if (m_plan.hidden(i + 1) || m_plan.shape(i + 1).bounds.intersect(area).empty()) {
            continue;
        }
        if (m_plan.splits(i + 1)) {
            fillPieces(m_plan.pieces(i + 1), command.color, area);
        } else if (whole) {
            drawCommand(command, command.clip);
        } else {
            const PixelClip clip = clipWithin(command.clip, area);
            // Nothing of it lies in the area.
            if (clip.width > 0 && clip.height > 0) {
                drawCommand(command, clip);
            }
        }
    }
}

// ---- what changed -------------------------------------------------------------------------

void Renderer::matchMiddle(size_t oldBegin, size_t oldEnd, size_t newBegin, size_t newEnd,
                           const std::function<bool(size_t, size_t)>& same) {
    const size_t oldCount = oldEnd - oldBegin;
    const size_t newCount = newEnd - newBegin;
    m_oldMatched.assign(oldCount, false);
    m_newMatched.assign(newCount, false);
    // Past this size the table costs more than drawing the middle again.
    constexpr size_t kMostCells = 1 << 18;
    if (oldCount == 0 || newCount == 0 || oldCount * newCount > kMostCells) {
        return;
    }
    // longest[i][j]: the longest matching of old commands from i and new ones from j.
    const size_t columns = newCount + 1;
    m_matchTable.assign((oldCount + 1) * columns, 0);
    const auto at = [&](size_t i, size_t j) -> uint32_t& { return m_matchTable[i * columns + j]; };
    for (size_t i = oldCount; i-- > 0;) {
        for (size_t j = newCount; j-- > 0;) {
            at(i, j) = same(oldBegin + i, newBegin + j) ? at(i + 1, j + 1) + 1
                                                        : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    for (size_t i = 0, j = 0; i < oldCount && j < newCount;) {
        if (at(i, j) == at(i + 1, j + 1) + 1 && same(oldBegin + i, newBegin + j)) {
            m_oldMatched[i++] = true;
            m_newMatched[j++] = true;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
}

void Renderer::findDamage(bool whole) {
    m_damage.clear();
    const PixelRect screen{0, 0, m_outputWidth, m_outputHeight};
    const DrawList& list = commands();
    if (whole || !m_skipsHiddenPixels || !(m_frame.background == m_drawnBackground)) {
        m_damage.add(screen);
        return;
    }
    // The last frame's commands are matched in order with this frame's (the longest such
    // matching: a tile that appears or goes does not unmatch every command after it). A
    // command left unmatched on either side damages what it may touch. A pixel outside the
    // damage then meets the same commands in the same order in both frames, so it keeps its
    // colour.
    const auto same = [&](size_t oldIndex, size_t newIndex) {
        return sameCommand(m_drawn[oldIndex], list[newIndex]) &&
               m_drawnBounds[oldIndex] == m_plan.shape(newIndex + 1).bounds;
    };
    size_t head = 0;
    while (head < m_drawn.size() && head < list.size() && same(head, head)) {
        ++head;
    }
    size_t oldEnd = m_drawn.size();
    size_t newEnd = list.size();
    while (oldEnd > head && newEnd > head && same(oldEnd - 1, newEnd - 1)) {
        --oldEnd;
        --newEnd;
    }
    matchMiddle(head, oldEnd, head, newEnd, same);
    for (size_t i = head; i < oldEnd; ++i) {
        if (!m_oldMatched[i - head]) {
            m_damage.add(m_drawnBounds[i]);
        }
    }
    for (size_t i = head; i < newEnd; ++i) {
        if (!m_newMatched[i - head]) {
            m_damage.add(m_plan.shape(i + 1).bounds);
        }
    }
    m_damage.settle();
    // A scaled or turned image is not cut by a clip exactly as it is by the frame's edge:
    // where the damage would cut one, the damage grows to hold all of it.
    for (bool grown = true; grown;) {
        grown = false;
        for (size_t i = 0; i < list.size(); ++i) {
            const PixelRect& bounds = m_plan.shape(i + 1).bounds;
            if (m_plan.hidden(i + 1) || cutsExactly(list[i]) || !m_damage.touches(bounds) ||
                m_damage.holds(bounds)) {
                continue;
            }
            m_damage.add(bounds);
            m_damage.settle();
            grown = true;
        }
    }
    // Past a point, many pieces cost more than one pass over the frame.
    constexpr size_t kMostAreas = 12;
    if (m_damage.rects().size() > kMostAreas ||
        m_damage.area() * 10 > static_cast<int64_t>(m_box.width) * m_box.height * 7) {
        m_damage.clear();
        m_damage.add(screen);
    }
}

void Renderer::remember() {
    const DrawList& list = commands();
    m_drawn = list;
    m_drawnBounds.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        m_drawnBounds[i] = m_plan.shape(i + 1).bounds;
    }
    m_drawnBackground = m_frame.background;
}

// ---- hidden pixels ------------------------------------------------------------------------

void Renderer::setSkipsHiddenPixels(bool skips) {
    m_skipsHiddenPixels = skips;
    m_dirty = true;
}

void Renderer::planFrame() {
    m_plan.clear();
    // The cleared frame comes first: a fill of the background colour under everything.
    m_plan.add({m_box, m_skipsHiddenPixels, true});
    for (const DrawCommand& command : commands()) {
        m_plan.add(m_skipsHiddenPixels ? shapeOf(command)
                                       : OcclusionPlan::Shape{m_box, false, false});
    }
    m_plan.solve();
}

void Renderer::keepScaledCopies() {
    // An image on screen that this frame does not draw again still needs its copy the next
    // time it is drawn: the copies the cache forgets are only those of images gone from view.
    const DrawList& list = commands();
    for (size_t i = 0; i < list.size(); ++i) {
        const DrawCommand& command = list[i];
        if (command.kind == DrawCommand::Kind::Sprite && !m_plan.hidden(i + 1) &&
            drawnResampled(command)) {
            m_textures->scaled(*command.sprite, command.material.get(), command.source,
                               static_cast<int>(command.quad.width),
                               static_cast<int>(command.quad.height));
        }
    }
}

PixelRect Renderer::visibleArea(PixelRect bounds, const PixelClip& clip) const {
    bounds = bounds.intersect(m_box);
    if (clip.enabled) {
        bounds = bounds.intersect({clip.x, clip.y, clip.width, clip.height});
    }
    return bounds;
}

OcclusionPlan::Shape Renderer::shapeOf(const DrawCommand& command) {
    const PixelQuad& quad = command.quad;
    switch (command.kind) {
        case DrawCommand::Kind::Solid:
            if (splitsIntoPieces(command)) {
                const PixelRect exact{static_cast<int>(quad.x), static_cast<int>(quad.y),
                                      static_cast<int>(quad.width), static_cast<int>(quad.height)};
                return {visibleArea(exact, command.clip), channel(command.color.a) == 255, true};
            }
            return {visibleArea(boundsOf(quad), command.clip), false, false};
        case DrawCommand::Kind::Sprite: {
            const std::optional<bool> opaque =
                m_textures->opaque(*command.sprite, command.material.get());
            if (!opaque) {
                return {};
            }
            // Copied without blending onto whole pixels, an image writes every pixel it covers.
            const bool hides = *opaque && channel(command.color.a) == 255 && quad.angle == 0 &&
                               onWholePixels(quad);
            const PixelRect bounds =
                hides ? PixelRect{static_cast<int>(quad.x), static_cast<int>(quad.y),
                                  static_cast<int>(quad.width), static_cast<int>(quad.height)}
                      : boundsOf(quad);
            return {visibleArea(bounds, command.clip), hides, false};
        }
        case DrawCommand::Kind::Text: {
            const TextCache::Run* run = textRun(command);
            const SDL_FRect target = textTarget(command, run);
            // A turned text turns about the centre of its rectangle: bound the whole turn.
            PixelQuad area{target.x, target.y, target.w, target.h, 0, false};
            if (quad.angle != 0) {
                const float reach =
                    std::hypot(quad.width, quad.height) + std::hypot(target.w, target.h) + 4;
                area = {quad.x + quad.width * 0.5f - reach,
                        quad.y + quad.height * 0.5f - reach,
                        reach * 2,
                        reach * 2,
                        0,
                        false};
            } else if (command.caret >= 0) {
                // A caret is placed by the text before it, which may lie past the run's widest
                // line: claim the whole frame rather than work out where.
                return {visibleArea(m_box, command.clip), false, false};
            }
            return {visibleArea(boundsOf(area), command.clip), false, false};
        }
    }
    return {};
}

void Renderer::fillPieces(std::span<const PixelRect> pieces, const Color& color,
                          const PixelRect& area) {
    if (pieces.empty()) {
        return;
    }
    applyClip({});
    const Uint8 alpha = channel(color.a);
    SDL_SetRenderDrawBlendMode(m_renderer, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, channel(color.r), channel(color.g), channel(color.b), alpha);
    for (const PixelRect& piece : pieces) {
        const PixelRect part = piece.intersect(area);
        if (!part.empty()) {
            const SDL_Rect rect{part.x, part.y, part.width, part.height};
            SDL_RenderFillRect(m_renderer, &rect);
        }
    }
}

void Renderer::present() {
    m_presentNeeded = false;
    if (m_window != nullptr) {
        SDL_RenderFlush(m_renderer);
        if (m_presentAll || m_presentAreas.empty()) {
            SDL_UpdateWindowSurface(m_window);
        } else {
            std::vector<SDL_Rect> rects;
            rects.reserve(m_presentAreas.size());
            for (const PixelRect& area : m_presentAreas) {
                rects.push_back({area.x, area.y, area.width, area.height});
            }
            SDL_UpdateWindowSurfaceRects(m_window, rects.data(), static_cast<int>(rects.size()));
        }
    } else if (m_target != nullptr) {
        // The target has the window's size and covers it all: a copy, no clear or stretch.
        SDL_SetRenderTarget(m_renderer, nullptr);
        SDL_RenderCopy(m_renderer, m_target, nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
    } else {
        SDL_RenderFlush(m_renderer);
    }
    m_presentAreas.clear();
    m_presentAll = false;
}

void Renderer::fillBars(const PixelRect& area) {
    if (!m_scaled) {
        return;
    }
    const PixelRect bars[] = {
        {0, 0, m_outputWidth, m_box.y},
        {0, m_box.y + m_box.height, m_outputWidth, m_outputHeight - m_box.y - m_box.height},
        {0, m_box.y, m_box.x, m_box.height},
        {m_box.x + m_box.width, m_box.y, m_outputWidth - m_box.x - m_box.width, m_box.height},
    };
    fillPieces(bars, {0, 0, 0, 1}, area);
}

// ---- from render pixels to output pixels --------------------------------------------------

void Renderer::scaleFrame() {
    m_output.resize(m_frame.commands.size());
    for (size_t i = 0; i < m_frame.commands.size(); ++i) {
        m_output[i] = toOutput(m_frame.commands[i]);
    }
}

PixelClip Renderer::clipToOutput(const PixelClip& clip) const {
    if (!clip.enabled) {
        return {true, m_box.x, m_box.y, m_box.width, m_box.height};
    }
    // Edges map the way the edges of unturned rectangles do, so a clip at a box's edge stays
    // at that box's edge.
    const auto column = [&](int x) {
        return static_cast<int>(std::clamp(std::round(m_box.x + x * m_scaleX), -1e9f, 1e9f));
    };
    const auto row = [&](int y) {
        return static_cast<int>(std::clamp(std::round(m_box.y + y * m_scaleY), -1e9f, 1e9f));
    };
    const int left = column(clip.x);
    const int top = row(clip.y);
    const PixelRect mapped =
        PixelRect{left, top, column(clip.x + clip.width) - left, row(clip.y + clip.height) - top}
            .intersect(m_box);
    return {true, mapped.x, mapped.y, std::max(mapped.width, 0), std::max(mapped.height, 0)};
}

DrawCommand Renderer::toOutput(const DrawCommand& command) const {
    DrawCommand out = command;
    const PixelQuad& quad = command.quad;
    const float left = m_box.x + quad.x * m_scaleX;
    const float top = m_box.y + quad.y * m_scaleY;
    const float right = m_box.x + (quad.x + quad.width) * m_scaleX;
    const float bottom = m_box.y + (quad.y + quad.height) * m_scaleY;
    if (quad.angle == 0 && std::isfinite(left) && std::isfinite(top) && std::isfinite(right) &&
        std::isfinite(bottom)) {
        // Unturned rectangles land on whole output pixels: edges that meet in the layout meet
        // on the screen, and fills stay exact enough to hide what is below them.
        out.quad.x = std::round(left);
        out.quad.y = std::round(top);
        out.quad.width = std::round(right) - out.quad.x;
        out.quad.height = std::round(bottom) - out.quad.y;
    } else {
        out.quad.x = left;
        out.quad.y = top;
        out.quad.width = right - left;
        out.quad.height = bottom - top;
    }
    out.clip = clipToOutput(command.clip);
    if (command.kind == DrawCommand::Kind::Text && command.fontPixels > 0) {
        // Rasterised at the size it is seen at, within a bound; the rest is stretched.
        const float wanted = command.fontPixels * m_scaleY;
        out.fontPixels = std::clamp(static_cast<int>(std::lround(wanted)), 1, kMostTextPixels);
        out.textScale = command.textScale * wanted / static_cast<float>(out.fontPixels);
        out.wrapPixels = static_cast<int>(std::lround(static_cast<double>(command.wrapPixels) *
                                                      out.fontPixels / command.fontPixels));
    }
    return out;
}

// ---- commands -----------------------------------------------------------------------------

void Renderer::applyClip(const PixelClip& clip) {
    if (clip == m_activeClip) {
        return;
    }
    m_activeClip = clip;
    if (clip.enabled) {
        const SDL_Rect rect{clip.x, clip.y, clip.width, clip.height};
        SDL_RenderSetClipRect(m_renderer, &rect);
    } else {
        SDL_RenderSetClipRect(m_renderer, nullptr);
    }
}

namespace {

/// An upright quad with each edge on the nearest pixel boundary. Left to SDL, the origin and
/// the size would be cut to whole pixels on their own, and rectangles that meet in the layout
/// (the bars of a focus frame) would part or overlap by a pixel at a scale like 1.1.
PixelQuad onPixelEdges(const PixelQuad& quad) {
    if (quad.angle != 0) {
        return quad;
    }
    PixelQuad snapped = quad;
    snapped.x = std::round(quad.x);
    snapped.y = std::round(quad.y);
    snapped.width = std::round(quad.x + quad.width) - snapped.x;
    snapped.height = std::round(quad.y + quad.height) - snapped.y;
    return snapped;
}

}  // namespace

void Renderer::drawCommand(const DrawCommand& command, const PixelClip& clip) {
    applyClip(clip);
    const PixelQuad quad = onPixelEdges(command.quad);
    const SDL_FRect target{quad.x, quad.y, quad.width, quad.height};
    const Color& color = command.color;
    switch (command.kind) {
        case DrawCommand::Kind::Solid: {
            const SDL_Color tone{channel(color.r), channel(color.g), channel(color.b),
                                 channel(color.a)};
            if (quad.angle == 0) {
                SDL_SetRenderDrawBlendMode(
                    m_renderer, tone.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(m_renderer, tone.r, tone.g, tone.b, tone.a);
                SDL_RenderFillRectF(m_renderer, &target);
                return;
            }
            const float radians = quad.angle * 3.14159265358979f / 180.0f;
            const float cosine = std::cos(radians);
            const float sine = std::sin(radians);
            const SDL_FPoint center{quad.x + quad.width * 0.5f, quad.y + quad.height * 0.5f};
            SDL_Vertex corners[4];
            const float offsets[4][2] = {
                {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            for (int i = 0; i < 4; ++i) {
                const float dx = offsets[i][0] * quad.width;
                const float dy = offsets[i][1] * quad.height;
                corners[i].position = {center.x + dx * cosine - dy * sine,
                                       center.y + dx * sine + dy * cosine};
                corners[i].color = tone;
                corners[i].tex_coord = {0, 0};
            }
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(m_renderer, nullptr, corners, 4, indices, 6);
            return;
        }
        case DrawCommand::Kind::Sprite: {
            const TextureCache::Entry* entry = nullptr;
            SDL_Rect source{};
            // A resampled copy first: the image at its own size is then not made at all.
            if (drawnResampled(command)) {
                const int width = static_cast<int>(quad.width);
                const int height = static_cast<int>(quad.height);
                entry = m_textures->scaled(*command.sprite, command.material.get(), command.source,
                                           width, height);
                source = {0, 0, width, height};
            }
            if (entry == nullptr) {
                entry = m_textures->get(*command.sprite, command.material.get());
                source = {command.source.x, command.source.y, command.source.width,
                          command.source.height};
            }
            if (entry == nullptr) {
                return;
            }
            SDL_SetTextureColorMod(entry->texture, channel(color.r), channel(color.g),
                                   channel(color.b));
            SDL_SetTextureAlphaMod(entry->texture, channel(color.a));
            // Opaque images at full alpha skip blending, the costliest part of a software copy.
            const bool blend = !entry->opaque || channel(color.a) < 255;
            SDL_SetTextureBlendMode(entry->texture,
                                    blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            if (quad.angle == 0 && !quad.flipVertical) {
                SDL_RenderCopyF(m_renderer, entry->texture, &source, &target);
            } else {
                SDL_RenderCopyExF(m_renderer, entry->texture, &source, &target, quad.angle, nullptr,
                                  quad.flipVertical ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
            }
            return;
        }
        case DrawCommand::Kind::Text:
            drawText(command);
            return;
    }
}

const TextCache::Run* Renderer::textRun(const DrawCommand& command) {
    const Color& color = command.color;
    const uint32_t rgb =
        (uint32_t{channel(color.r)} << 16) | (uint32_t{channel(color.g)} << 8) | channel(color.b);
    return m_texts->run(command.text, command.fontPixels, command.wrapPixels, command.align, rgb);
}

SDL_FRect Renderer::textTarget(const DrawCommand& command, const TextCache::Run* run) {
    const PixelQuad& quad = command.quad;
    const float scale = command.textScale;
    float width = run != nullptr ? run->width * scale : 0;
    float height =
        run != nullptr ? run->height * scale : m_texts->lineHeight(command.fontPixels) * scale;
    if (command.shrinkToFit && width > quad.width && quad.width > 0) {
        const float fit = quad.width / width;
        width *= fit;
        height *= fit;
    }
    float x = quad.x;
    float y = quad.y;
    switch (command.align) {
        case TextAlign::UpperCenter:
        case TextAlign::MiddleCenter:
        case TextAlign::LowerCenter:
            x += (quad.width - width) * 0.5f;
            break;
        case TextAlign::UpperRight:
        case TextAlign::MiddleRight:
        case TextAlign::LowerRight:
            x += quad.width - width;
            break;
        default:
            break;
    }
    switch (command.align) {
        case TextAlign::MiddleLeft:
        case TextAlign::MiddleCenter:
        case TextAlign::MiddleRight:
            y += (quad.height - height) * 0.5f;
            break;
        case TextAlign::LowerLeft:
        case TextAlign::LowerCenter:
        case TextAlign::LowerRight:
            y += quad.height - height;
            break;
        default:
            break;
    }
    return {x, y, width, height};
}

void Renderer::drawText(const DrawCommand& command) {
    const PixelQuad& quad = command.quad;
    const TextCache::Run* run = textRun(command);
    const float scale = command.textScale;
    const SDL_FRect placed = textTarget(command, run);
    const float x = placed.x;
    const float y = placed.y;
    const float width = placed.w;
    const float height = placed.h;
    const Color& color = command.color;
    if (run != nullptr) {
        SDL_FRect target{x, y, width, height};
        // A run within half a pixel of its raster's size is copied one to one onto whole
        // pixels: sharper, and a plain copy costs a fraction of a scaled one.
        if (quad.angle == 0 && std::abs(width - static_cast<float>(run->width)) < 0.5f &&
            std::abs(height - static_cast<float>(run->height)) < 0.5f) {
            target = {std::round(x), std::round(y), static_cast<float>(run->width),
                      static_cast<float>(run->height)};
        }
        // The run has the text's colour already: only its alpha is applied here.
        SDL_SetTextureAlphaMod(run->texture, channel(color.a));
        if (quad.angle == 0) {
            SDL_RenderCopyF(m_renderer, run->texture, nullptr, &target);
        } else {
            const SDL_FPoint pivot{quad.x + quad.width * 0.5f - x, quad.y + quad.height * 0.5f - y};
            SDL_RenderCopyExF(m_renderer, run->texture, nullptr, &target, quad.angle, &pivot,
                              SDL_FLIP_NONE);
        }
    }
    if (command.caret >= 0) {
        const size_t offset = std::min(static_cast<size_t>(command.caret), command.text.size());
        const float advance =
            run != nullptr
                ? m_texts->measure(command.text.substr(0, offset), command.fontPixels) * scale
                : 0;
        const SDL_FRect caret{x + advance, y, std::max(2.0f, scale * 2.0f), height};
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(m_renderer, channel(color.r), channel(color.g), channel(color.b),
                               channel(color.a));
        SDL_RenderFillRectF(m_renderer, &caret);
    }
}

// ---- reading the picture ------------------------------------------------------------------

SDL_Surface* Renderer::readFrame() {
    if (m_surface != nullptr) {
        return m_surface;
    }
    if (m_renderer == nullptr) {
        return nullptr;
    }
    SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, m_outputWidth, m_outputHeight, 32,
                                                       SDL_PIXELFORMAT_ARGB8888);
    if (copy == nullptr) {
        return nullptr;
    }
    if (m_target != nullptr) {
        SDL_SetRenderTarget(m_renderer, m_target);
    }
    SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, copy->pixels, copy->pitch);
    if (m_target != nullptr) {
        SDL_SetRenderTarget(m_renderer, nullptr);
    }
    return copy;
}

Color Renderer::pixelAt(int x, int y) {
    if (m_framesDrawn == 0) {
        drawNow();
    }
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return {0, 0, 0, 0};
    }
    const int column =
        std::min(m_box.x + static_cast<int>((x + 0.5f) * m_scaleX), m_box.x + m_box.width - 1);
    const int row =
        std::min(m_box.y + static_cast<int>((y + 0.5f) * m_scaleY), m_box.y + m_box.height - 1);
    SDL_Surface* frame = readFrame();
    if (frame == nullptr) {
        return {0, 0, 0, 0};
    }
    uint32_t value = 0;
    std::memcpy(&value,
                static_cast<const uint8_t*>(frame->pixels) + row * frame->pitch + column * 4, 4);
    if (frame != m_surface) {
        SDL_FreeSurface(frame);
    }
    return {((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f,
            (value & 0xFF) / 255.0f, ((value >> 24) & 0xFF) / 255.0f};
}

int64_t Renderer::cachedBytes() const {
    return (m_texts ? m_texts->bytes() : 0) + (m_textures ? m_textures->copyBytes() : 0);
}

std::vector<uint32_t> Renderer::outputPixels() {
    if (m_framesDrawn == 0) {
        drawNow();
    }
    std::vector<uint32_t> pixels;
    SDL_Surface* frame = readFrame();
    if (frame == nullptr) {
        return pixels;
    }
    pixels.resize(static_cast<size_t>(frame->w) * frame->h);
    for (int y = 0; y < frame->h; ++y) {
        std::memcpy(pixels.data() + static_cast<size_t>(y) * frame->w,
                    static_cast<const uint8_t*>(frame->pixels) + y * frame->pitch,
                    static_cast<size_t>(frame->w) * 4);
    }
    if (frame != m_surface) {
        SDL_FreeSurface(frame);
    }
    return pixels;
}

Status Renderer::saveScreenshot(const std::filesystem::path& file) {
    if (m_framesDrawn == 0) {
        drawNow();
    }
    SDL_Surface* frame = readFrame();
    if (frame == nullptr) {
        return Error{"cannot take a screenshot: nothing has been drawn"};
    }
    // Checked again at the end of the run: the name may have become a pipe since the start.
    if (Status target = screenshotTarget(file); !target.ok()) {
        return Error{"cannot write the screenshot " + file.string() + ": " + target.error()};
    }
    // The picture's alpha is not meaningful (the background is opaque); save it opaque.
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(frame, SDL_PIXELFORMAT_RGB24, 0);
    if (frame != m_surface) {
        SDL_FreeSurface(frame);
    }
    if (opaque == nullptr) {
        return Error{"cannot write the screenshot " + file.string() + ": " + SDL_GetError()};
    }
    // Encoded in memory and written with every step checked: SDL's own file writing loses a
    // failure that only shows when the file is flushed (a full disk, /dev/full).
    auto encoded = ImageCodec::encodePng(*opaque, "screenshot");
    SDL_FreeSurface(opaque);
    if (!encoded) {
        return Error{"cannot write the screenshot " + file.string() + ": " + encoded.error()};
    }
    // A picture that cannot be written whole leaves no partial file behind.
    if (auto written = FileBytes::writeWhole(file, encoded.value()); !written) {
        return Error{"cannot write the screenshot: " + written.error()};
    }
    return {};
}

Status Renderer::screenshotTarget(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    if (file.empty()) {
        return Error{"it names no file"};
    }
    std::error_code failure;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(fs::status(folder, failure))) {
        return Error{"there is no folder " + folder.string()};
    }
    const fs::file_status own = fs::symlink_status(file, failure);
    if (!fs::exists(own)) {
        return {};
    }
    switch (fs::status(file, failure).type()) {
        case fs::file_type::regular:
            return {};
        case fs::file_type::not_found:
            return Error{"it is a link to nothing"};
        case fs::file_type::directory:
            return Error{"it is a folder"};
        case fs::file_type::fifo:
            return Error{"it is a pipe"};
        case fs::file_type::block:
        case fs::file_type::character:
            return Error{"it is a device"};
        default:
            return Error{"it is not a regular file"};
    }
}

}  // namespace engine
