#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/base/Result.h"
#include "engine/base/Vectors.h"
#include "engine/render/DamageRegion.h"
#include "engine/render/DrawList.h"
#include "engine/render/OcclusionPlan.h"
#include "engine/render/TextCache.h"
#include "engine/runtime/FrameStage.h"

union SDL_Event;
struct SDL_FRect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class TextureCache;

/// Draws the scene's canvases in sorting order at the render size (Screen::renderWidth and
/// renderHeight) and shows the picture letterboxed in the window. Images are tinted and
/// faded by their colour; texts come from the text cache. A frame that would look exactly
/// like the last one is not drawn again, so an idle page costs almost nothing, and a frame
/// that changes only in places is drawn again only there, over the last one. Pixels that an
/// opaque rectangle drawn later paints over are not drawn at all (see OcclusionPlan): the
/// frame is cleared only where nothing opaque covers it. Headless runs draw with SDL's
/// software renderer on a surface in memory, which screenshots and pixel reads use as well.
class Renderer : public FrameStage {
public:
    /// The settings key whose text, when present, names the font file for all texts.
    static constexpr const char* kFontSetting = "engine.fontFile";

    /// Fills a frame for a render area of the given size in pixels.
    using FrameSource = std::function<void(int renderWidth, int renderHeight, UiFrame& frame)>;

    /// Makes the drawing target: the window's renderer when `windowRenderer` is given (the App
    /// hands it over in windowed runs), or a software one in memory. Texts use `fontFile` when
    /// it is not empty.
    explicit Renderer(Runtime& runtime, const std::filesystem::path& fontFile = {},
                      SDL_Renderer* windowRenderer = nullptr);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer() override;

    /// Sets what each frame shows; without a source a frame is the background alone.
    void setFrameSource(FrameSource source) { m_source = std::move(source); }

    void draw(Runtime& runtime) override;
    /// Each SDL event of a windowed run, handed over by the App that polls them.
    void onSdlEvent(const SDL_Event& event);

    /// Draws the current state now, whether or not it changed.
    void drawNow();
    /// Makes the next frame draw even if nothing changed.
    void invalidate() { m_dirty = true; }
    /// Frames actually drawn so far (unchanged frames are skipped).
    uint64_t framesDrawn() const { return m_framesDrawn; }
    /// Whether the renderer has somewhere to draw.
    bool ready() const { return m_renderer != nullptr; }
    /// Whether hidden pixels and unchanged places are left undrawn (the default). Off, every
    /// frame is cleared and every command drawn whole: the same picture at a higher cost, for
    /// comparisons.
    void setSkipsHiddenPixels(bool skips);

    /// A pixel of the last drawn frame in render pixels; transparent black outside it.
    Color pixelAt(int x, int y);
    /// Writes the last drawn frame as a PNG file (drawing one first if none was drawn).
    Status saveScreenshot(const std::filesystem::path& file);

    /// Uses this font file for texts (an empty path: ask fontconfig again).
    void setFontFile(const std::filesystem::path& file);
    /// The font file texts are drawn with, once a text has been drawn.
    std::filesystem::path fontFile() const;

    /// What the last collected frame held.
    const UiFrame& lastFrame() const { return m_frame; }

private:
    bool prepareTarget();
    void render(bool whole);
    void findDamage(bool whole);
    void drawArea(const PixelRect& area, bool whole);
    void remember();
    void planFrame();
    OcclusionPlan::Shape shapeOf(const DrawCommand& command);
    PixelRect visibleArea(PixelRect bounds, const PixelClip& clip) const;
    void fillPieces(std::span<const PixelRect> pieces, const Color& color, const PixelRect& area);
    void applyClip(const PixelClip& clip);
    void drawCommand(const DrawCommand& command, const PixelClip& clip);
    void drawText(const DrawCommand& command);
    /// Where a text's run lands, in render pixels (the run may be nullptr: an empty text).
    SDL_FRect textTarget(const DrawCommand& command, const TextCache::Run* run);
    void present();
    void collect();
    uint64_t hashFrame() const;
    SDL_Surface* readFrame();

    Runtime& m_runtime;
    /// The window's renderer in windowed runs, else nullptr.
    SDL_Renderer* m_windowRenderer;
    FrameSource m_source;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr;  // headless: the picture itself
    SDL_Texture* m_target = nullptr;   // windowed: the picture before letterboxing
    bool m_ownsRenderer = false;
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<TextureCache> m_textures;
    std::unique_ptr<TextCache> m_texts;
    UiFrame m_frame;
    uint64_t m_lastHash = 0;
    bool m_dirty = true;
    bool m_presentNeeded = false;
    uint64_t m_framesDrawn = 0;
    PixelClip m_activeClip;
    bool m_skipsHiddenPixels = true;
    OcclusionPlan m_plan;
    DamageRegion m_damage;
    // The last drawn frame: its commands, what each may have touched, and its background.
    DrawList m_drawn;
    std::vector<PixelRect> m_drawnBounds;
    Color m_drawnBackground;
};

}  // namespace engine
