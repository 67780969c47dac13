/*
 * Shows sprites on image controls by asking the resource loader for a carrier template and keeping
 * the sprite found in it, so a later call for the same path is answered at once. setImageSprite
 * either shows the cached sprite or sends a request, whose answer comes back through
 * _onLoadedSprite. Tickets link the two: takeNewest compares the answer's ticket with the one
 * pending for the image, so a late answer to an older request is cached but not shown. Materials
 * for split alpha are made separately, on demand, from one template that is cloned per colour
 * texture.
 */
#include "resources/LoadSpriteManager.h"

#include "core/GameState.h"
#include "core/ServiceSlots.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/SpriteDisplay.h"
#include "engine/log/Log.h"
#include "resources/ResourceLoadManager.h"

namespace UISystem {

namespace {

constexpr const char* kCarrierSuffix = "@obj";
constexpr const char* kSplitAlphaMaterial = "Sprite/etc1alpha";

}  // namespace

void LoadSpriteManager::setImageSprite(engine::Image* image, const std::string& sloadspritepath,
                                       bool bsetNativeSize) {
    // "Sprite/def/64" becomes "Sprite/def/64@obj", which the bundle route splits into bundle "def"
    // and asset "64@obj". The same key serves the sprite cache, the request and the later getRes.
    const std::string key = sloadspritepath + kCarrierSuffix;
    if (auto cached = _mdicLoadSprite().find(key); cached != _mdicLoadSprite().end()) {
        // A carrier whose display holds no sprite is cached as null, so a hit can be null; the key
        // is logged and the null sprite is still passed to the image.
        if (cached->second == nullptr) {
            engine::Log::info(key);
        }
        if (image != nullptr) {
            _mdicPendingImage().erase(image);  // this is now the newest picture of the image
            show(*image, cached->second, bsetNativeSize);
        }
        return;
    }
    ResourceLoadManager* loader = ServiceSlots::resourceLoadManager().get();
    if (loader == nullptr) {
        engine::Log::error("sprite \"" + key + "\" cannot load: no resource loader is running");
        return;
    }
    LoadParam param{key, bsetNativeSize, engine::Weak<engine::Image>(image), ++s_lastTicket(),
                    image};
    // The ticket must be recorded before the request, because a path the loader has cached runs
    // the callback inside requestRes and takeNewest would then find no matching entry. With a null
    // image nothing is recorded, so the call only fills the cache.
    if (image != nullptr) {
        _mdicPendingImage()[image] = param.ticket;
    }
    loader->requestRes<engine::ObjectTemplate>(key, engine::AssetKind::Any, _onLoadedSprite,
                                               std::any(std::move(param)));
}

void LoadSpriteManager::_onLoadedSprite(std::any o, eLoadedNotify loadedNotify) {
    if (loadedNotify != Load_OneSuccessfull) {
        return;
    }
    const auto* param = std::any_cast<LoadParam>(&o);
    ResourceLoadManager* loader = ServiceSlots::resourceLoadManager().get();
    if (param == nullptr || loader == nullptr) {
        return;
    }
    // The callback's value carries only the request's parameter; the asset is read from the
    // loader's cache, which holds base-class pointers, hence the cast.
    const auto carrier =
        std::dynamic_pointer_cast<engine::ObjectTemplate>(loader->getRes(param->path));
    const auto* display = carrier ? carrier->root().getComponent<engine::SpriteDisplay>() : nullptr;
    if (display == nullptr) {
        // Bad bundle contents: say so and leave the image as it is, rather than fail on it.
        engine::Log::error("sprite carrier \"" + param->path +
                           "\" is not a template with a SpriteDisplay on its own object");
        return;
    }
    const std::shared_ptr<const engine::Sprite>& sprite = display->sprite();
    // Caching comes before the ticket check so that an outdated answer still serves later calls.
    // When two requests for one path overlap, the first sprite stored stays.
    _mdicLoadSprite().try_emplace(param->path, sprite);
    if (takeNewest(*param)) {
        show(*param->image, sprite, param->bnative);
    }
}

bool LoadSpriteManager::takeNewest(const LoadParam& param) {
    auto pending = _mdicPendingImage().find(param.pendingKey);
    // If an image asks with ticket 7 and then 8, the answer to 7 finds 8 pending and is dropped,
    // while the answer to 8 matches and is shown.
    if (pending == _mdicPendingImage().end() || pending->second != param.ticket) {
        return false;  // no image, or a newer request for it came after this one
    }
    // Erased before the weak handle is tested, so the entry goes even when the image has been
    // destroyed.
    _mdicPendingImage().erase(pending);
    return param.image.get() != nullptr;
}

LoadSpriteManager::State& LoadSpriteManager::state() {
    return GameState::current().part<State>();
}

std::map<std::string, std::shared_ptr<const engine::Sprite>>& LoadSpriteManager::_mdicLoadSprite() {
    return state()._mdicLoadSprite;
}

std::map<uint64_t, std::shared_ptr<engine::MaterialAsset>>& LoadSpriteManager::_mdicmat() {
    return state()._mdicmat;
}

std::map<const engine::Image*, uint64_t>& LoadSpriteManager::_mdicPendingImage() {
    return state()._mdicPendingImage;
}

uint64_t& LoadSpriteManager::s_lastTicket() {
    return state().s_lastTicket;
}

std::shared_ptr<engine::MaterialAsset> LoadSpriteManager::_getMatbySprite(
    const engine::Sprite& sprite) {
    if (sprite.texture == nullptr) {
        return nullptr;
    }
    const uint64_t textureId = sprite.texture->id();
    if (!_mdicmat().contains(textureId)) {
        _addMatETC1(sprite.texture, sprite.alphaTexture);
    }
    // Looked up again because _addMatETC1 adds nothing while the template is still loading; the
    // caller then gets nullptr and can ask again later.
    auto found = _mdicmat().find(textureId);
    return found == _mdicmat().end() ? nullptr : found->second;
}

void LoadSpriteManager::_addMatETC1(const std::shared_ptr<const engine::Texture>& texture,
                                    const std::shared_ptr<const engine::Texture>& texturealpha) {
    if (texture == nullptr || _mdicmat().contains(texture->id())) {
        return;
    }
    ResourceLoadManager* loader = ServiceSlots::resourceLoadManager().get();
    if (loader == nullptr) {
        return;
    }
    loader->requestRes<engine::MaterialAsset>(kSplitAlphaMaterial, engine::AssetKind::Material);
    // The first request arrives on a later frame; until then no material is made, and a later
    // call finds the template in the loader's cache.
    auto held = loader->_mdicUIUnderRoot.find(kSplitAlphaMaterial);
    const auto* material = held == loader->_mdicUIUnderRoot.end()
                               ? nullptr
                               : dynamic_cast<const engine::MaterialAsset*>(held->second.get());
    if (material == nullptr) {
        return;
    }
    // Each colour texture gets its own clone, since setting textures on the shared template would
    // change it for every later copy. Sprites on the same colour texture share one material, with
    // the alpha texture of the first sprite that asked.
    std::shared_ptr<engine::MaterialAsset> copy = material->clone();
    copy->setTexture("_MainTex", texture);
    copy->setTexture("_AlphaTex", texturealpha);
    _mdicmat().emplace(texture->id(), std::move(copy));
}

void LoadSpriteManager::show(engine::Image& image,
                             const std::shared_ptr<const engine::Sprite>& sprite, bool bnative) {
    // The sprite is set first because the native size is taken from it.
    image.setSprite(sprite);
    if (bnative) {
        image.setNativeSize();
    }
}

}  // namespace UISystem
