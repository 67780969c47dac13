/*
 * Fetches asset bundles with their dependencies, counts the loads that hold them and drives the
 * waiting operations frame by frame. A load starts a bundle request and queues an operation;
 * AdvanceLoads then turns finished requests into loaded bundles or recorded errors, which the
 * operations look up by name. These tables live in the current GameState. The base URL has to be
 * set before a fetch starts, and the manifest has to be in place before an ordinary bundle is
 * requested.
 */
#include "resources/AssetManager.h"

#include <optional>

#include "core/ConstValue.h"
#include "core/GameState.h"
#include "core/LogManager.h"
#include "core/ServiceSlots.h"
#include "core/util/Util.h"
#include "engine/assets/BundleName.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/SpriteDisplay.h"
#include "engine/log/Log.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/Host.h"

// Looked up on each call, so the accessors below follow the current GameState; a reference kept
// across a change of game state would belong to the earlier one.
AssetManager::State& AssetManager::state() {
    return GameState::current().part<State>();
}

std::string& AssetManager::m_BaseLoadingURL() {
    return state().m_BaseLoadingURL;
}

std::shared_ptr<engine::BundleManifest>& AssetManager::m_AssetBundleManifest() {
    return state().m_AssetBundleManifest;
}

std::map<std::string, std::shared_ptr<AssetBundleInfo>>& AssetManager::m_LoadedAssetBundles() {
    return state().m_LoadedAssetBundles;
}

std::map<std::string, std::shared_ptr<engine::BundleRequest>>& AssetManager::m_DownloadingWWWs() {
    return state().m_DownloadingWWWs;
}

std::map<std::string, std::string>& AssetManager::m_DownloadingErrors() {
    return state().m_DownloadingErrors;
}

std::map<std::string, std::vector<std::string>>& AssetManager::m_Dependencies() {
    return state().m_Dependencies;
}

std::vector<std::shared_ptr<AssetBundleOperation>>& AssetManager::m_InProgressOperations() {
    return state().m_InProgressOperations;
}

bool& AssetManager::IsInitializeManifest() {
    return state().IsInitializeManifest;
}

std::set<std::string>& AssetManager::m_LoggedErrors() {
    return state().m_LoggedErrors;
}

// ---- fetching bundles -------------------------------------------------------------------

engine::Downloader& AssetManager::Downloads() {
    std::unique_ptr<engine::Downloader>& downloads = state().downloads;
    if (downloads == nullptr) {
        downloads = std::make_unique<engine::Downloader>();
    }
    return *downloads;
}

engine::BundleCache& AssetManager::cache() {
    // Follows the running game's cache folder, so a new App (as in tests) gets its own.
    const engine::Host* host = ServiceSlots::host();
    const std::filesystem::path folder =
        host != nullptr ? host->folders().cachePath : std::filesystem::temp_directory_path();
    std::optional<engine::BundleCache>& cache = state().cache;
    // The folder is compared through a temporary BundleCache, so both sides are in the form that
    // class reports.
    if (!cache || cache->folder() != engine::BundleCache(folder).folder()) {
        cache.emplace(folder);
    }
    return *cache;
}

void AssetManager::ResetAll() {
    // Drops the tables, downloader, cache and base URL together, so failed names can be fetched
    // again, but the URL and manifest must be set up anew first.
    state() = State();
}

void AssetManager::LogErrorOnce(const std::string& error) {
    // The second member of insert's result is true only for new text, so an error read by several
    // waiters is logged once until the state is reset.
    if (m_LoggedErrors().insert(error).second) {
        engine::Log::error(error);
    }
}

// The fetch must be started before the operation's first Update, which would otherwise find the
// name neither loaded nor downloading and end with an error. The list and the caller share the
// operation, so a waiting caller can still read it after the list drops it.
std::shared_ptr<AssetBundleManifestOperation> AssetManager::LoadManifestAsync(
    const std::string& manifestAssetBundleName) {
    LoadAssetBundle(manifestAssetBundleName, true);
    auto operation = std::make_shared<AssetBundleManifestOperation>(
        manifestAssetBundleName, std::string(engine::BundleManifest::kAssetName),
        engine::AssetKind::Manifest);
    m_InProgressOperations().push_back(operation);
    return operation;
}

std::shared_ptr<AssetBundleAssetOperation> AssetManager::LoadAssetAsync(
    const std::string& assetBundleName, const std::string& assetName, engine::AssetKind type) {
    LoadAssetBundle(assetBundleName, false);
    auto operation =
        std::make_shared<AssetBundleLoadAssetOperation>(assetBundleName, assetName, type);
    m_InProgressOperations().push_back(operation);
    return operation;
}

void AssetManager::LoadAssetBundle(const std::string& assetBundleName,
                                   bool isLoadingAssetBundleManifest) {
    const bool alreadyThere =
        LoadAssetBundleInternal(assetBundleName, isLoadingAssetBundleManifest);
    if (!alreadyThere && !isLoadingAssetBundleManifest) {
        LoadDependencies(assetBundleName);
    }
}

// Returns false only when this call started a new request. True covers a loaded bundle, a running
// request, a failed name and a refused fetch alike, so it does not mean that the bundle can be
// used.
bool AssetManager::LoadAssetBundleInternal(const std::string& assetBundleName,
                                           bool isLoadingAssetBundleManifest) {
    if (auto loaded = m_LoadedAssetBundles().find(assetBundleName);
        loaded != m_LoadedAssetBundles().end()) {
        loaded->second->m_ReferencedCount += 1;
        return true;
    }
    if (m_DownloadingWWWs().contains(assetBundleName)) {
        return true;
    }
    // A failed name stays failed for the run: its waiting loads read the recorded error.
    if (m_DownloadingErrors().contains(assetBundleName)) {
        return true;
    }
    // The name becomes part of a URL and a file path: only a plain relative name may.
    if (auto plain = engine::BundleName::check(assetBundleName); !plain) {
        engine::Log::error(plain.error());
        m_DownloadingErrors()[assetBundleName] = plain.error();
        return true;
    }
    const std::string url = m_BaseLoadingURL() + assetBundleName;
    if (isLoadingAssetBundleManifest) {
        // The manifest has a limit of its own, far below a bundle's.
        m_DownloadingWWWs()[assetBundleName] = engine::BundleRequest::download(
            Downloads(), assetBundleName, url, engine::BundleManifest::kMaxBytes);
        return false;
    }
    // The hash and size for a cached fetch come from the manifest. This refusal is not put in
    // m_DownloadingErrors, so the same name can be fetched once a manifest is there.
    if (!m_AssetBundleManifest()) {
        LogManager::LogError(kNoManifestMessage);
        return true;
    }
    // The manifest's size for the bundle caps its download; without one the Downloader's own
    // limit does.
    m_DownloadingWWWs()[assetBundleName] = engine::BundleRequest::cached(
        Downloads(), cache(), assetBundleName, url, m_AssetBundleManifest()->hash(assetBundleName),
        m_AssetBundleManifest()->size(assetBundleName));
    return false;
}

void AssetManager::LoadDependencies(const std::string& assetBundleName) {
    if (!m_AssetBundleManifest()) {
        LogManager::LogError(kNoManifestMessage);
        return;
    }
    std::vector<std::string> dependencies =
        m_AssetBundleManifest()->allDependencies(assetBundleName);
    if (dependencies.empty()) {
        return;
    }
    // Readiness checks, load contexts and unloading all work from this list. For "ui" with [font,
    // icons], where font is loaded with count 1 and icons is new, font goes to 2 and icons starts
    // downloading.
    m_Dependencies()[assetBundleName] = dependencies;
    for (const std::string& dependency : dependencies) {
        LoadAssetBundleInternal(dependency, false);
    }
}

// ---- readiness --------------------------------------------------------------------------

std::string AssetManager::unavailableReason(const std::string& assetBundleName) {
    if (!m_AssetBundleManifest()) {
        return "bundle \"" + assetBundleName + "\" was not fetched: no manifest is loaded";
    }
    return "bundle \"" + assetBundleName + "\" is not loaded";
}

// There are three outcomes. A pointer means the bundle and its recorded dependencies are loaded;
// nullptr with an empty error means a download is still running, so ask again; nullptr with an
// error means waiting is pointless. The map owns the info, so the pointer must not be kept past
// the entry's removal.
AssetBundleInfo* AssetManager::GetLoadedAssetBundle(const std::string& assetBundleName,
                                                    std::string& error) {
    if (auto failed = m_DownloadingErrors().find(assetBundleName);
        failed != m_DownloadingErrors().end()) {
        error = failed->second;
        return nullptr;
    }
    // Callers may pass the same string each frame, and old text left in it would turn a wait into
    // a failure.
    error.clear();
    auto loaded = m_LoadedAssetBundles().find(assetBundleName);
    if (loaded == m_LoadedAssetBundles().end()) {
        // Neither loaded nor on its way (the fetch was refused, or it was unloaded): waiting
        // would never end, so the load ends with the reason.
        if (!m_DownloadingWWWs().contains(assetBundleName)) {
            error = unavailableReason(assetBundleName);
        }
        return nullptr;
    }
    auto recorded = m_Dependencies().find(assetBundleName);
    if (recorded == m_Dependencies().end()) {
        return loaded->second.get();
    }
    // The first dependency that is not ready decides. With [font, icons], font downloading and
    // icons failed, the error stays empty until font is loaded, and the next call then reports
    // icons.
    for (const std::string& dependency : recorded->second) {
        if (auto failed = m_DownloadingErrors().find(dependency);
            failed != m_DownloadingErrors().end()) {
            error = "bundle \"" + assetBundleName + "\" cannot be used: its dependency \"" +
                    dependency + "\" failed: " + failed->second;
            return nullptr;
        }
        if (!m_LoadedAssetBundles().contains(dependency)) {
            if (!m_DownloadingWWWs().contains(dependency)) {
                error = "bundle \"" + assetBundleName +
                        "\" cannot be used: " + unavailableReason(dependency);
            }
            return nullptr;
        }
    }
    return loaded->second.get();
}

engine::BundleLoadContext AssetManager::LoadContextFor(const std::string& assetBundleName) {
    engine::BundleLoadContext context;
    if (engine::Host* host = ServiceSlots::host()) {
        context.components = &host->componentTypes();
    }
    // Dependencies that are not loaded are skipped silently, so this belongs after
    // GetLoadedAssetBundle has returned the bundle, as in AssetBundleLoadAssetOperation::Update.
    if (auto recorded = m_Dependencies().find(assetBundleName);
        recorded != m_Dependencies().end()) {
        for (const std::string& dependency : recorded->second) {
            if (auto loaded = m_LoadedAssetBundles().find(dependency);
                loaded != m_LoadedAssetBundles().end()) {
                context.dependencies.push_back(loaded->second->m_AssetBundle);
            }
        }
    }
    return context;
}

// ---- unloading --------------------------------------------------------------------------

void AssetManager::UnloadAssetBundle(const std::string& assetBundleName) {
    // The bundle goes first: its lookup needs the recorded dependencies still loaded, and
    // releasing them earlier could make it look unavailable and keep its reference.
    UnloadAssetBundleInternal(assetBundleName);
    UnloadDependencies(assetBundleName);
}

void AssetManager::UnloadAssetBundleInternal(const std::string& assetBundleName) {
    std::string error;
    AssetBundleInfo* bundle = GetLoadedAssetBundle(assetBundleName, error);
    if (bundle == nullptr) {
        return;
    }
    // A count of 2 falls to 1 and the bundle stays; 1 falls to 0, which unloads it and erases the
    // entry, after which the pointer must not be used.
    bundle->m_ReferencedCount -= 1;
    if (bundle->m_ReferencedCount == 0) {
        // Assets already loaded from it are shared and stay alive with their holders.
        bundle->m_AssetBundle->unload();
        m_LoadedAssetBundles().erase(assetBundleName);
    }
}

void AssetManager::UnloadDependencies(const std::string& assetBundleName) {
    auto recorded = m_Dependencies().find(assetBundleName);
    if (recorded == m_Dependencies().end()) {
        return;
    }
    const std::vector<std::string> dependencies = recorded->second;
    for (const std::string& dependency : dependencies) {
        UnloadAssetBundleInternal(dependency);
    }
    m_Dependencies().erase(assetBundleName);
}

// ---- per frame --------------------------------------------------------------------------

void AssetManager::AdvanceLoads() {
    // The order lets one pass carry a load forward: transfers move, finished requests become
    // bundles or errors, and waiting operations see the result in the same frame. Updating
    // operations first would cost them a frame.
    Downloads().poll();
    updateDownloads();
    updateOperations();
}

void AssetManager::update() {
    AdvanceLoads();
    // Transfers still running advance by being polled here, not by a frame task or a change
    // on screen.
    if (!m_InProgressOperations().empty() || !m_DownloadingWWWs().empty() ||
        Downloads().activeCount() > 0) {
        if (engine::Host* running = host()) {
            running->keepAwake();
        }
    }
}

void AssetManager::updateDownloads() {
    // Names are collected and erased afterwards, because erasing inside the range-for would
    // invalidate the iterator it stands on.
    std::vector<std::string> finished;
    for (auto& [name, request] : m_DownloadingWWWs()) {
        if (!request->isDone()) {
            continue;
        }
        if (!request->error().empty()) {
            m_DownloadingErrors()[name] = request->error();
        } else {
            m_LoadedAssetBundles()[name] = std::make_shared<AssetBundleInfo>(request->bundle());
        }
        finished.push_back(name);
    }
    for (const std::string& name : finished) {
        m_DownloadingWWWs().erase(name);
    }
}

void AssetManager::updateOperations() {
    // An index stays usable even if an Update adds operations and the vector moves its storage.
    // After an erase the next operation slides into the same index, so it is not advanced: erasing
    // 0 of two leaves the second at 0.
    size_t index = 0;
    while (index < m_InProgressOperations().size()) {
        // Held here, so the operation lives through its own Update.
        std::shared_ptr<AssetBundleOperation> operation = m_InProgressOperations()[index];
        if (operation->Update()) {
            ++index;
        } else {
            m_InProgressOperations().erase(m_InProgressOperations().begin() +
                                           static_cast<std::ptrdiff_t>(index));
        }
    }
}

// ---- component operations ---------------------------------------------------------------

void AssetManager::failInactive(const std::string& abname, const std::string& assetname) {
    engine::Log::error("cannot load \"" + assetname + "\" from bundle \"" + abname +
                       "\": the bundle manager is not active in a scene");
}

engine::FrameTask AssetManager::InitializeManifest() {
    if (IsInitializeManifest()) {
        co_return;
    }
    // This must come first, because LoadManifestAsync builds the manifest's URL from the base URL
    // at once.
    BaseLoadingURL(Util::GetRelativePath());
    std::shared_ptr<AssetBundleManifestOperation> operation =
        LoadManifestAsync(ConstValue::AssetDirname());
    co_await untilLoaded(operation);
}

// The operation is taken by value, so the coroutine frame keeps it alive across suspensions. The
// extra AdvanceLoads may already finish it, and only an operation still pending goes on to the
// per-frame wait.
engine::FrameTask AssetManager::untilLoaded(std::shared_ptr<AssetBundleOperation> operation) {
    co_await engine::endOfFrame();
    AdvanceLoads();
    if (!operation->IsDone()) {
        co_await engine::untilDone(operation);
    }
}

// A pooled image calls action before GetSprite returns, so callers must not rely on it running
// later.
void AssetManager::GetSprite(const std::string& imageName,
                             std::function<void(std::shared_ptr<const engine::Sprite>)> action) {
    if (auto pooled = SpritePool.find(imageName); pooled != SpritePool.end()) {
        if (action) {
            action(pooled->second);
        }
        return;
    }
    LogManager::Log(imageName);
    // The load may finish after this component is gone, so the callback holds it weakly; the
    // sprite is then still passed on, but not pooled.
    engine::Weak<AssetManager> self(this);
    LoadAsset<engine::ObjectTemplate>(
        "Sprite", imageName,
        [self, imageName, action](std::shared_ptr<engine::ObjectTemplate> carrier) {
            auto* display =
                carrier ? carrier->root().getComponent<engine::SpriteDisplay>() : nullptr;
            std::shared_ptr<const engine::Sprite> sprite = display ? display->sprite() : nullptr;
            // Nothing is pooled for a carrier that could not be loaded or carries no image;
            // the caller still hears back, so nobody waits for it.
            if (sprite && self) {
                // Two loads of one image can overlap. emplace leaves an existing entry alone and
                // returns it, so both callers get the sprite that was pooled first.
                sprite = self->SpritePool.emplace(imageName, sprite).first->second;
            }
            if (action) {
                action(std::move(sprite));
            }
        });
}
