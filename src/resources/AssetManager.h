#pragma once

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/BundleRequest.h"
#include "engine/assets/Downloader.h"
#include "engine/assets/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameTask.h"
#include "resources/AssetBundleAssetOperation.h"
#include "resources/AssetBundleInfo.h"
#include "resources/AssetBundleLoadAssetOperation.h"
#include "resources/AssetBundleManifestOperation.h"
#include "resources/AssetBundleOperation.h"

/// Loads named assets out of bundles fetched from the base URL: it downloads each bundle once
/// (through the versioned cache, by the content hash in the manifest), keeps it loaded with a
/// reference count, loads the bundles it depends on first, and drives every pending load with
/// an operation that it updates once per frame. The bookkeeping is the game's, one set in its
/// game state, reached through the static accessors below; only the sprite pool belongs to
/// the component.
class AssetManager : public engine::Component {
public:
    /// Logged when a bundle is wanted before any manifest has been loaded.
    static constexpr const char* kNoManifestMessage =
        "Please initialize AssetBundleManifest by calling AssetBundleManager.Initialize()";

    // ---- the game's bookkeeping, kept in its game state -----------------------------------
    /// Prefix of every bundle URL; set by the manifest step.
    static std::string& m_BaseLoadingURL();
    /// The loaded manifest, or nullptr.
    static std::shared_ptr<engine::BundleManifest>& m_AssetBundleManifest();
    /// Bundles loaded and usable.
    static std::map<std::string, std::shared_ptr<AssetBundleInfo>>& m_LoadedAssetBundles();
    /// Fetches in flight, at most one per bundle name.
    static std::map<std::string, std::shared_ptr<engine::BundleRequest>>& m_DownloadingWWWs();
    /// The error of each failed fetch; kept for the rest of the run.
    static std::map<std::string, std::string>& m_DownloadingErrors();
    /// Dependency lists recorded when a bundle's fetch was started.
    static std::map<std::string, std::vector<std::string>>& m_Dependencies();
    /// Operations still updated every frame, in start order.
    static std::vector<std::shared_ptr<AssetBundleOperation>>& m_InProgressOperations();
    /// When true the manifest step is skipped.
    static bool& IsInitializeManifest();
    /// The load errors already written to the log.
    static std::set<std::string>& m_LoggedErrors();

    /// Sprites fetched by GetSprite, by image name.
    std::map<std::string, std::shared_ptr<const engine::Sprite>> SpritePool;

    // ---- properties -----------------------------------------------------------------------
    static const std::string& BaseLoadingURL() { return m_BaseLoadingURL(); }
    static void BaseLoadingURL(std::string url) { m_BaseLoadingURL() = std::move(url); }
    /// Stores the manifest that later fetches take hashes and dependencies from.
    static void AssetBundleManifestObject(std::shared_ptr<engine::BundleManifest> manifest) {
        m_AssetBundleManifest() = std::move(manifest);
    }

    // ---- static operations ----------------------------------------------------------------
    /// Fetches the manifest bundle and loads its manifest asset.
    static std::shared_ptr<AssetBundleManifestOperation> LoadManifestAsync(
        const std::string& manifestAssetBundleName);
    /// Fetches a bundle (with its dependencies) and loads one asset of kind `type` from it.
    static std::shared_ptr<AssetBundleAssetOperation> LoadAssetAsync(
        const std::string& assetBundleName, const std::string& assetName, engine::AssetKind type);
    /// The bundle when it and every bundle it depends on are loaded; else nullptr, with
    /// `error` set when it can never become ready.
    static AssetBundleInfo* GetLoadedAssetBundle(const std::string& assetBundleName,
                                                 std::string& error);
    /// Starts fetching a bundle, or takes one more reference to it when it is loaded.
    static void LoadAssetBundle(const std::string& assetBundleName,
                                bool isLoadingAssetBundleManifest = false);
    /// Drops one reference to a bundle and to each of its dependencies.
    static void UnloadAssetBundle(const std::string& assetBundleName);

    /// What a template loaded from the bundle needs: the component types and the bundles it
    /// depends on, for the images it names.
    static engine::BundleLoadContext LoadContextFor(const std::string& assetBundleName);
    /// The transfers of every fetch; its CA file setting applies to later downloads.
    static engine::Downloader& Downloads();
    /// Writes `error` to the engine log unless it was written before in this run: every load
    /// waiting for a bundle that failed ends with the same reason, and the log tells it once.
    static void LogErrorOnce(const std::string& error);
    /// Forgets every bundle, fetch, error and operation of the current game state, as at the
    /// start of a run; a benchmark measures a cold start with it.
    static void ResetAll();

    // ---- component operations -------------------------------------------------------------
    /// Loads `assetname` of class T from the bundle `abname` (lower-cased) and calls `func`
    /// once with it, or with nullptr when the bundle or the asset is not available.
    template <class T>
    void LoadAsset(const std::string& abname, const std::string& assetname,
                   std::function<void(std::shared_ptr<T>)> func) {
        std::function<void(std::shared_ptr<T>)> callback = std::move(func);
        if (!isActiveAndEnabled()) {
            failInactive(abname, assetname);
            if (callback) {
                callback(nullptr);
            }
            return;
        }
        startTask(OnLoadAsset<T>(lowerCase(abname), assetname, std::move(callback)));
    }

    /// Calls `action` with the sprite `imageName` of the sprite bundle: at once when pooled,
    /// else when its carrier has loaded (with nullptr when it cannot be loaded).
    void GetSprite(const std::string& imageName,
                   std::function<void(std::shared_ptr<const engine::Sprite>)> action);

    /// The manifest step that every asset load runs first.
    engine::FrameTask InitializeManifest();
    /// The work of the per-frame update: advances the fetches, then the operations. The load
    /// tasks also run it at the end of the frame that asked for them, so that a bundle read
    /// from a local file is ready in that frame.
    static void AdvanceLoads();

    /// Waits for `operation`: bundles read from local files are fetched and loaded at the end
    /// of this frame, from the frame loop; what is still in transfer then advances with the
    /// per-frame update.
    static engine::FrameTask untilLoaded(std::shared_ptr<AssetBundleOperation> operation);

    /// The frame task behind LoadAsset.
    template <class T>
    engine::FrameTask OnLoadAsset(std::string abname, std::string assetName,
                                  std::function<void(std::shared_ptr<T>)> func) {
        co_await InitializeManifest();
        std::shared_ptr<AssetBundleAssetOperation> operation =
            LoadAssetAsync(lowerCase(abname), assetName, engine::assetKindOf<T>());
        co_await untilLoaded(operation);
        std::shared_ptr<T> asset = operation->GetAsset<T>();
        if (func) {
            func(std::move(asset));
        }
    }

protected:
    /// Advances the fetches, then the operations.
    void update() override;

private:
    /// What the bookkeeping accessors above reach; one per game state.
    struct State {
        std::string m_BaseLoadingURL;
        std::shared_ptr<engine::BundleManifest> m_AssetBundleManifest;
        std::map<std::string, std::shared_ptr<AssetBundleInfo>> m_LoadedAssetBundles;
        std::map<std::string, std::shared_ptr<engine::BundleRequest>> m_DownloadingWWWs;
        std::map<std::string, std::string> m_DownloadingErrors;
        std::map<std::string, std::vector<std::string>> m_Dependencies;
        std::vector<std::shared_ptr<AssetBundleOperation>> m_InProgressOperations;
        bool IsInitializeManifest = false;
        std::set<std::string> m_LoggedErrors;
        /// Made on first use, so a game that fetches nothing starts no transfer machinery.
        std::unique_ptr<engine::Downloader> downloads;
        std::optional<engine::BundleCache> cache;
    };
    static State& state();

    static bool LoadAssetBundleInternal(const std::string& assetBundleName,
                                        bool isLoadingAssetBundleManifest);
    static void LoadDependencies(const std::string& assetBundleName);
    static void UnloadAssetBundleInternal(const std::string& assetBundleName);
    static void UnloadDependencies(const std::string& assetBundleName);

    static std::string unavailableReason(const std::string& assetBundleName);
    static engine::BundleCache& cache();
    static void updateDownloads();
    static void updateOperations();
    static void failInactive(const std::string& abname, const std::string& assetname);
    static std::string lowerCase(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }
};
