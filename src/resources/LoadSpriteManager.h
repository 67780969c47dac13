#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/assets/MaterialAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/scene/Weak.h"
#include "engine/ui/Image.h"
#include "resources/eLoadedNotify.h"

namespace UISystem {

/// Puts sprites on image controls by path. Sprites travel inside bundles as small carrier
/// templates ("Sprite/def/64" travels as "64@obj" in the bundle "def"); the first load of each
/// is kept, so later uses are immediate.
class LoadSpriteManager {
public:
    LoadSpriteManager() = delete;

    /// What a sprite load carries through the resource loader to its handler.
    struct LoadParam {
        /// The carrier path: the sprite path followed by "@obj".
        std::string path;
        /// Resize the image control to the sprite's native size.
        bool bnative = false;
        /// The image control to fill; it may be gone by the time the carrier arrives.
        engine::Weak<engine::Image> image;
        /// Which request for the image this is; only the newest one may fill it.
        uint64_t ticket = 0;
        /// The image's entry in _mdicPendingImage (only compared, never followed).
        const engine::Image* pendingKey = nullptr;
    };

    /// Sprites already taken from their carriers, by carrier path; entries are never replaced.
    static std::map<std::string, std::shared_ptr<const engine::Sprite>>& _mdicLoadSprite();
    /// Split-alpha materials, one per colour texture (by the texture's id).
    static std::map<uint64_t, std::shared_ptr<engine::MaterialAsset>>& _mdicmat();
    /// The newest request still waiting for its carrier, per image control. An answer to an
    /// older request for the same control arrives late and is not shown: a fast redraw must
    /// not end with the picture of a value the cell no longer holds. Entries are only matched
    /// together with the request's own weak handle, so an address reused by a new control
    /// never takes an answer meant for a destroyed one.
    static std::map<const engine::Image*, uint64_t>& _mdicPendingImage();

    /// Shows the sprite at `sloadspritepath` on `image` (which may be nullptr): at once when it
    /// is cached, else when its carrier arrives. Every uncached call makes its own request.
    static void setImageSprite(engine::Image* image, const std::string& sloadspritepath,
                               bool bsetNativeSize);

    /// The resource loader's callback for a carrier request.
    static void _onLoadedSprite(std::any o, eLoadedNotify loadedNotify);

    /// The split-alpha material for a sprite whose alpha is kept in a separate texture, or
    /// nullptr while the material template "Sprite/etc1alpha" has not arrived.
    static std::shared_ptr<engine::MaterialAsset> _getMatbySprite(const engine::Sprite& sprite);
    /// Makes and keeps the split-alpha material for `texture`, once the template is loaded.
    static void _addMatETC1(const std::shared_ptr<const engine::Texture>& texture,
                            const std::shared_ptr<const engine::Texture>& texturealpha);

private:
    /// What the accessors above reach; one per game state.
    struct State {
        std::map<std::string, std::shared_ptr<const engine::Sprite>> _mdicLoadSprite;
        std::map<uint64_t, std::shared_ptr<engine::MaterialAsset>> _mdicmat;
        std::map<const engine::Image*, uint64_t> _mdicPendingImage;
        uint64_t s_lastTicket = 0;
    };
    static State& state();
    /// The ticket of the newest request.
    static uint64_t& s_lastTicket();

    /// Whether the answer carrying `param` is the newest request for a live image; if so,
    /// that request is no longer waiting.
    static bool takeNewest(const LoadParam& param);

    static void show(engine::Image& image, const std::shared_ptr<const engine::Sprite>& sprite,
                     bool bnative);
};

}  // namespace UISystem
