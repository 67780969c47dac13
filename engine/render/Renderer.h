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
struct SDL_Window;

namespace engine {

class TextureCache;

/// Draws the scene's canvases in sorting order. The widgets lay out in the render size
/// (Screen::renderWidth and renderHeight, the design space); the renderer maps their
/// rectangles onto the output's own pixels (the window, or the screen size of a headless run),
/// letterboxed, and rasterises texts at their scaled size, so nothing is stretched after
/// drawing. Images are tinted and faded by their colour; texts come from the text cache. A
/// frame that would look exactly like the last one is not drawn again, and one whose scene has
/// not changed since (see Host::sceneChanges) is not even collected, so an idle page costs
/// nothing, and a frame that changes only in places is drawn again only there, over the
/// last one, and only those places are presented. Pixels that an opaque rectangle drawn later
/// paints over are not drawn at all (see OcclusionPlan): the frame is cleared only where
/// nothing opaque covers it. A software renderer on a window draws straight into the window's
/// own pixels; an accelerated one into a texture of the window's size that is copied one to
/// one. Headless runs draw with SDL's software renderer on a surface in memory, which
/// screenshots and pixel reads use as well.
class Renderer : public FrameStage {
public:
    /// The settings key whose text, when present, names the font file for all texts.
    static constexpr const char* kFontSetting = "engine.fontFile";

    /// Fills a frame for a render area of the given size in pixels.
    using FrameSource = std::function<void(int renderWidth, int renderHeight, UiFrame& frame)>;
    /// A count that moves whenever what the frame source would fill may have changed.
    using ChangeCount = std::function<uint64_t()>;

    /// Makes the drawing target: the window's renderer when `windowRenderer` is given (the App
    /// hands it over in windowed runs), or a software one in memory. Texts use `fontFile` when
    /// it is not empty.
    explicit Renderer(Runtime& runtime, const std::filesystem::path& fontFile = {},
                      SDL_Renderer* windowRenderer = nullptr);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer() override;

    /// Sets what each frame shows; without a source a frame is the background alone. With a
    /// change count, a frame whose count stands where the last collected one left it is not
    /// collected at all; without one, every frame is collected and compared with the last.
    void setFrameSource(FrameSource source, ChangeCount changes = {});

    void draw(Runtime& runtime) override;
    /// Each SDL event of a windowed run, handed over by the App that polls them.
    void onSdlEvent(const SDL_Event& event);

    /// Draws the current state now, whether or not it changed.
    void drawNow();
    /// Makes the next frame draw even if nothing changed.
    void invalidate() { m_dirty = true; }
    /// Frames actually drawn so far (unchanged frames are skipped).
    uint64_t framesDrawn() const { return m_framesDrawn; }
    /// Frames whose commands were collected from the source so far.
    uint64_t framesCollected() const { return m_framesCollected; }
    /// Whether the renderer has somewhere to draw.
    bool ready() const { return m_renderer != nullptr; }
    /// The size of the drawn picture in output pixels (0 before the first frame).
    int outputWidth() const { return m_outputWidth; }
    int outputHeight() const { return m_outputHeight; }
    /// The most output pixels a picture may have; a larger screen is refused with one line.
    static constexpr int64_t kMostOutputPixels = 7680LL * 4320LL;
    /// The largest font size a text is rasterised at; a larger one is stretched from it.
    static constexpr int kMostTextPixels = 512;
    /// Text runs and resampled copies not drawn by the last frame are each kept within this
    /// fraction of the picture's bytes.
    static constexpr int64_t kIdleCacheShare = 32;
    /// Whether hidden pixels and unchanged places are left undrawn (the default). Off, every
    /// frame is cleared and every command drawn whole: the same picture at a higher cost, for
    /// comparisons.
    void setSkipsHiddenPixels(bool skips);

    /// A pixel of the last drawn frame in render pixels (the output pixel under the centre of
    /// that render pixel); transparent black outside it.
    Color pixelAt(int x, int y);
    /// Every output pixel of the last drawn frame, row by row, as 0xAARRGGBB.
    std::vector<uint32_t> outputPixels();
    /// The bytes of pixels the caches hold beside the picture: text runs and resampled copies.
    int64_t cachedBytes() const;
    /// Writes the last drawn frame as a PNG file (drawing one first if none was drawn), to a
    /// file that screenshotTarget() accepts.
    Status saveScreenshot(const std::filesystem::path& file);
    /// Whether `file` may take a screenshot: a regular file (or a link to one) or a new file,
    /// in a folder that exists. The error says why not ("it is a pipe"); a pipe or a device is
    /// never opened, and no folder is ever made for a screenshot.
    static Status screenshotTarget(const std::filesystem::path& file);

    /// Uses this font file for texts (an empty path: ask fontconfig again).
    void setFontFile(const std::filesystem::path& file);
    /// The font file texts are drawn with, once a text has been drawn.
    std::filesystem::path fontFile() const;
    /// The font asked for that could not be opened, "" when texts have it (see TextCache).
    std::string fontProblem();
    /// Whether texts can be drawn in any font at all.
    bool hasFont();

    /// What the last collected frame held.
    const UiFrame& lastFrame() const { return m_frame; }

private:
    bool prepareTarget();
    bool makeTarget(int outputWidth, int outputHeight);
    void placePicture();
    void scaleFrame();
    DrawCommand toOutput(const DrawCommand& command) const;
    PixelClip clipToOutput(const PixelClip& clip) const;
    void fillBars(const PixelRect& area);
    void render(bool whole);
    void findDamage(bool whole);
    /// Matches old commands [oldBegin, oldEnd) with new ones [newBegin, newEnd) in order, as
    /// many as can be, into m_oldMatched and m_newMatched.
    void matchMiddle(size_t oldBegin, size_t oldEnd, size_t newBegin, size_t newEnd,
                     const std::function<bool(size_t, size_t)>& same);
    void drawArea(const PixelRect& area, bool whole);
    void remember();
    void planFrame();
    void keepScaledCopies();
    OcclusionPlan::Shape shapeOf(const DrawCommand& command);
    PixelRect visibleArea(PixelRect bounds, const PixelClip& clip) const;
    void fillPieces(std::span<const PixelRect> pieces, const Color& color, const PixelRect& area);
    void applyClip(const PixelClip& clip);
    void drawCommand(const DrawCommand& command, const PixelClip& clip);
    void drawText(const DrawCommand& command);
    /// The run a text is drawn from, in the text's colour.
    const TextCache::Run* textRun(const DrawCommand& command);
    /// Where a text's run lands, in render pixels (the run may be nullptr: an empty text).
    SDL_FRect textTarget(const DrawCommand& command, const TextCache::Run* run);
    void present();
    /// The commands in output pixels.
    const DrawList& commands() const { return m_output; }
    void collect();
    /// Whether the source says nothing has changed since the last collected frame, which
    /// was drawn, and nothing else asks for a new one.
    bool unchangedSinceCollected() const;
    uint64_t hashFrame() const;
    SDL_Surface* readFrame();

    Runtime& m_runtime;
    /// The window's renderer in windowed runs, else nullptr.
    SDL_Renderer* m_windowRenderer;
    FrameSource m_source;
    ChangeCount m_changes;
    // The change count the last collected frame saw.
    uint64_t m_collectedAt = 0;
    uint64_t m_framesCollected = 0;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr;  // headless: the picture itself
    SDL_Texture* m_target = nullptr;   // accelerated window: the picture, copied one to one
    SDL_Window* m_window = nullptr;    // software window: drawn into and presented in places
    bool m_ownsRenderer = false;
    // The render size the widgets lay out in, and the output the picture is drawn at.
    int m_width = 0;
    int m_height = 0;
    int m_outputWidth = 0;
    int m_outputHeight = 0;
    // A size that could not be drawn at, refused once rather than every frame.
    int m_refusedWidth = 0;
    int m_refusedHeight = 0;
    // Where the render area lies in output pixels, and the scale from one to the other.
    PixelRect m_box;
    float m_scaleX = 1;
    float m_scaleY = 1;
    bool m_scaled = false;
    DrawList m_output;
    // The output areas drawn since the last present; a whole present when `m_presentAll`.
    std::vector<PixelRect> m_presentAreas;
    bool m_presentAll = true;
    bool m_deviceLost = false;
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
    std::vector<bool> m_oldMatched;
    std::vector<bool> m_newMatched;
    std::vector<uint32_t> m_matchTable;
    Color m_drawnBackground;
};

}  // namespace engine
