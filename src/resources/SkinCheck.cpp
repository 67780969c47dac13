/*
 * Finds out whether a tile skin can be drawn, by loading one carrier per tile value and looking
 * for a picture in each. check() marks a skin as Checking and sends the requests; each answer
 * comes back through onCarrier(), which counts it off, and the last one settles the skin and runs
 * the calls queued by whenChecked(). While checks are held, whenChecked() leaves a new skin
 * Unchecked with its call queued, and releaseChecks() starts it later. The records belong to the
 * current GameState and are looked up anew on each use.
 */
#include "resources/SkinCheck.h"

#include <any>
#include <memory>
#include <utility>

#include "core/GameState.h"
#include "core/LoadAssetpathName.h"
#include "core/ServiceSlots.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/SpriteDisplay.h"
#include "engine/log/Log.h"
#include "resources/ResourceLoadManager.h"

namespace {

/// "Sprite/def/64@obj": the carrier of the tile 64 in the skin "def".
std::string carrierPath(const std::string& skin, int value) {
    return std::string(LoadAssetpathName::SpriteObj) + skin + "/" + std::to_string(value) + "@obj";
}

/// Whether the loader holds a carrier with a picture under `path`.
bool carriesPicture(ResourceLoadManager& loader, const std::string& path) {
    const auto found = loader._mdicUIUnderRoot.find(path);
    if (found == loader._mdicUIUnderRoot.end()) {
        return false;
    }
    // The cast gives null for an asset of another type, which then counts as having no picture.
    const auto carrier = std::dynamic_pointer_cast<engine::ObjectTemplate>(found->second);
    const auto* display = carrier ? carrier->root().getComponent<engine::SpriteDisplay>() : nullptr;
    return display != nullptr && display->sprite() != nullptr;
}

}  // namespace

void SkinCheck::check(const std::string& skin) {
    Skin& entry = s_skins()[skin];
    if (entry.state != State::Unchecked) {
        return;
    }
    ResourceLoadManager* loader = ServiceSlots::resourceLoadManager().get();
    if (loader == nullptr) {
        fail(entry, skin, "no resource loader is running");
        settle(skin);
        return;
    }
    entry.state = State::Checking;
    // The full count of twelve is set before the first request, so an answer that came during the
    // loop could not bring it to zero while requests are still to be made.
    entry.pending = static_cast<int>(std::size(kTileValues));
    for (const int value : kTileValues) {
        const std::string path = carrierPath(skin, value);
        // The path rides with the callback: a failure brings no parameter back.
        loader->requestRes<engine::ObjectTemplate>(
            path, engine::AssetKind::Any, [skin, path](std::any, eLoadedNotify notify) {
                onCarrier(skin, path, notify == Load_OneSuccessfull);
            });
    }
}

SkinCheck::State SkinCheck::state(const std::string& skin) {
    // Looks up without inserting: a record made by a mere question would be Unchecked, and
    // releaseChecks() would start a check for it.
    const auto found = s_skins().find(skin);
    return found == s_skins().end() ? State::Unchecked : found->second.state;
}

void SkinCheck::whenChecked(const std::string& skin, std::function<void(bool usable)> then) {
    if (!s_held()) {
        check(skin);
    }
    // Under a hold this creates the Unchecked record that releaseChecks() looks for. Without a
    // loader, check() has already failed the skin, and the call below is made at once.
    Skin& entry = s_skins()[skin];
    if (entry.state == State::Checking || entry.state == State::Unchecked) {
        entry.waiting.push_back(std::move(then));
        return;
    }
    if (then) {
        then(entry.state == State::Usable);
    }
}

void SkinCheck::holdChecks() {
    s_held() = true;
}

void SkinCheck::releaseChecks() {
    s_held() = false;
    // check() can run queued calls, which may add skins, so the names are copied before any check
    // starts.
    std::vector<std::string> waiting;
    for (const auto& [name, skin] : s_skins()) {
        if (skin.state == State::Unchecked) {
            waiting.push_back(name);
        }
    }
    for (const std::string& name : waiting) {
        check(name);
    }
}

void SkinCheck::onCarrier(const std::string& skin, const std::string& path, bool arrived) {
    const auto found = s_skins().find(skin);
    if (found == s_skins().end()) {
        return;  // forgotten meanwhile, by a fresh App
    }
    Skin& entry = found->second;
    // Failures count off as well, since the skin settles only when the last answer is in. If the
    // third answer is the first failure, the state becomes Failed with 9 pending; the other nine
    // count down to 0, and the queued calls then get false.
    --entry.pending;
    ResourceLoadManager* loader = ServiceSlots::resourceLoadManager().get();
    if (!arrived) {
        fail(entry, skin, path + " did not load");
    } else if (loader == nullptr || !carriesPicture(*loader, path)) {
        fail(entry, skin, path + " carries no picture");
    }
    if (entry.pending == 0) {
        if (entry.state == State::Checking) {
            entry.state = State::Usable;
        }
        settle(skin);
    }
}

void SkinCheck::fail(Skin& skin, const std::string& name, const std::string& why) {
    if (skin.state == State::Failed) {
        return;  // the first failure is the one logged
    }
    skin.state = State::Failed;
    engine::Log::error("the skin \"" + name + "\" cannot be used: " + why);
}

void SkinCheck::settle(const std::string& name) {
    const auto found = s_skins().find(name);
    if (found == s_skins().end()) {
        return;
    }
    // Taken out first: a waiting call may ask about skins itself.
    std::vector<std::function<void(bool)>> waiting = std::move(found->second.waiting);
    found->second.waiting.clear();
    const bool usable = found->second.state == State::Usable;
    for (const auto& then : waiting) {
        if (then) {
            then(usable);
        }
    }
}

SkinCheck::Checks& SkinCheck::checks() {
    return GameState::current().part<Checks>();
}

std::map<std::string, SkinCheck::Skin>& SkinCheck::s_skins() {
    return checks().s_skins;
}

bool& SkinCheck::s_held() {
    return checks().s_held;
}
