#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/FileBytes.h"
#include "engine/assets/MaterialAsset.h"
#include "engine/log/Log.h"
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

}  // namespace

Renderer::Renderer(Runtime& runtime, const std::filesystem::path& fontFile) : m_runtime(runtime) {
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

Renderer* Renderer::current() {
    Runtime* runtime = Runtime::current();
    return runtime != nullptr ? runtime->stage<Renderer>() : nullptr;
}

// ---- the drawing target -------------------------------------------------------------------

bool Renderer::prepareTarget() {
    const int width = m_runtime.screen().renderWidth();
    const int height = m_runtime.screen().renderHeight();
    if (m_renderer != nullptr && width == m_width && height == m_height) {
        return true;
    }
    if (width <= 0 || height <= 0) {
        return false;
    }
    const std::filesystem::path font = m_texts ? m_texts->fontFile() : std::filesystem::path();
    m_texts.reset();
    m_textures.reset();
    if (m_target != nullptr) {
        SDL_DestroyTexture(m_target);
        m_target = nullptr;
    }
    if (m_runtime.windowRenderer() != nullptr) {
        m_renderer = m_runtime.windowRenderer();
        m_target = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     width, height);
        if (m_target == nullptr) {
            Log::error(std::string("cannot make the picture for the window: ") + SDL_GetError());
            m_renderer = nullptr;
            return false;
        }
    } else {
        if (m_ownsRenderer && m_renderer != nullptr) {
            SDL_DestroyRenderer(m_renderer);
        }
        if (m_surface != nullptr) {
            SDL_FreeSurface(m_surface);
        }
        m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        m_renderer = m_surface != nullptr ? SDL_CreateSoftwareRenderer(m_surface) : nullptr;
        m_ownsRenderer = m_renderer != nullptr;
        if (m_renderer == nullptr) {
            Log::error(std::string("cannot make the software renderer: ") + SDL_GetError());
            return false;
        }
    }
    m_width = width;
    m_height = height;
    m_textures = std::make_unique<TextureCache>(m_renderer);
    m_texts = std::make_unique<TextCache>(m_renderer);
    if (!font.empty()) {
        m_texts->setFontFile(font);
    }
    m_dirty = true;
    return true;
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

// ---- the frame ----------------------------------------------------------------------------

void Renderer::onSdlEvent(Runtime& /*runtime*/, const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        m_presentNeeded = true;
    }
}

uint64_t Renderer::hashFrame() const {
    Hasher hash;
    hash.add(m_width);
    hash.add(m_height);
    hash.add(m_frame.background);
    for (const DrawCommand& command : m_frame.commands) {
        // Field by field: the padding inside the structs holds no defined bytes.
        hash.add(command.kind);
        hash.add(command.quad.x);
        hash.add(command.quad.y);
        hash.add(command.quad.width);
        hash.add(command.quad.height);
        hash.add(command.quad.angle);
        hash.add(command.quad.flipVertical);
        hash.add(command.clip.enabled);
        hash.add(command.clip.x);
        hash.add(command.clip.y);
        hash.add(command.clip.width);
        hash.add(command.clip.height);
        hash.add(command.color);
        if (command.sprite) {
            hash.add(command.sprite->texture ? command.sprite->texture->id() : 0);
            hash.add(command.sprite->alphaTexture ? command.sprite->alphaTexture->id() : 0);
            hash.add(command.source.x);
            hash.add(command.source.y);
            hash.add(command.source.width);
            hash.add(command.source.height);
            hash.add(command.material.get());
        }
        if (command.kind == DrawCommand::Kind::Text) {
            hash.add(command.text);
            hash.add(command.fontPixels);
            hash.add(command.textScale);
            hash.add(command.wrapPixels);
            hash.add(command.align);
            hash.add(command.caret);
        }
    }
    return hash.value();
}

void Renderer::draw(Runtime& /*runtime*/) {
    if (!prepareTarget()) {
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
    m_dirty = false;
    render();
    present();
}

void Renderer::drawNow() {
    if (!prepareTarget()) {
        return;
    }
    collect();
    m_lastHash = hashFrame();
    m_dirty = false;
    render();
    present();
}

void Renderer::collect() {
    if (m_source) {
        m_source(m_width, m_height, m_frame);
    } else {
        m_frame = {};
    }
}

void Renderer::render() {
    if (m_target != nullptr) {
        SDL_SetRenderTarget(m_renderer, m_target);
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_activeClip = {};
    const Color& background = m_frame.background;
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, channel(background.r), channel(background.g),
                           channel(background.b), 255);
    SDL_RenderClear(m_renderer);
    for (const DrawCommand& command : m_frame.commands) {
        drawCommand(command);
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_activeClip = {};
    m_texts->endFrame();
    m_textures->sweep();
    m_framesDrawn += 1;
    m_presentNeeded = true;
}

void Renderer::present() {
    m_presentNeeded = false;
    if (m_target == nullptr) {
        SDL_RenderFlush(m_renderer);
        return;
    }
    SDL_SetRenderTarget(m_renderer, nullptr);
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight);
    const Letterbox box = Letterbox::fit(m_width, m_height, outputWidth, outputHeight);
    const SDL_FRect placed{box.x, box.y, box.width, box.height};
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopyF(m_renderer, m_target, nullptr, &placed);
    SDL_RenderPresent(m_renderer);
}

// ---- commands -----------------------------------------------------------------------------

void Renderer::drawCommand(const DrawCommand& command) {
    if (!(command.clip == m_activeClip)) {
        m_activeClip = command.clip;
        if (command.clip.enabled) {
            const SDL_Rect clip{command.clip.x, command.clip.y, command.clip.width,
                                command.clip.height};
            SDL_RenderSetClipRect(m_renderer, &clip);
        } else {
            SDL_RenderSetClipRect(m_renderer, nullptr);
        }
    }
    const PixelQuad& quad = command.quad;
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
            const TextureCache::Entry* entry =
                m_textures->get(*command.sprite, command.material.get());
            if (entry == nullptr) {
                return;
            }
            const SDL_Rect source{command.source.x, command.source.y, command.source.width,
                                  command.source.height};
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

void Renderer::drawText(const DrawCommand& command) {
    const PixelQuad& quad = command.quad;
    const TextCache::Run* run =
        m_texts->run(command.text, command.fontPixels, command.wrapPixels, command.align);
    const float scale = command.textScale;
    const float width = run != nullptr ? run->width * scale : 0;
    const float height =
        run != nullptr ? run->height * scale : m_texts->lineHeight(command.fontPixels) * scale;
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
    const Color& color = command.color;
    if (run != nullptr) {
        const SDL_FRect target{x, y, width, height};
        SDL_SetTextureColorMod(run->texture, channel(color.r), channel(color.g), channel(color.b));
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
    if (m_target == nullptr) {
        return nullptr;
    }
    SDL_Surface* copy =
        SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (copy == nullptr) {
        return nullptr;
    }
    SDL_SetRenderTarget(m_renderer, m_target);
    SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, copy->pixels, copy->pitch);
    SDL_SetRenderTarget(m_renderer, nullptr);
    return copy;
}

Color Renderer::pixelAt(int x, int y) {
    if (m_framesDrawn == 0) {
        drawNow();
    }
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return {0, 0, 0, 0};
    }
    SDL_Surface* frame = readFrame();
    if (frame == nullptr) {
        return {0, 0, 0, 0};
    }
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(frame->pixels) + y * frame->pitch + x * 4, 4);
    if (frame != m_surface) {
        SDL_FreeSurface(frame);
    }
    return {((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f,
            (value & 0xFF) / 255.0f, ((value >> 24) & 0xFF) / 255.0f};
}

Status Renderer::saveScreenshot(const std::filesystem::path& file) {
    if (m_framesDrawn == 0) {
        drawNow();
    }
    SDL_Surface* frame = readFrame();
    if (frame == nullptr) {
        return Error{"cannot take a screenshot: nothing has been drawn"};
    }
    std::error_code ignored;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ignored);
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
    if (auto written = FileBytes::write(file, encoded.value()); !written) {
        return Error{"cannot write the screenshot: " + written.error()};
    }
    return {};
}

}  // namespace engine
