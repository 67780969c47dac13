#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/ServiceSlots.h"
#include "engine/assets/Asset.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameTask.h"
#include "engine/scene/Weak.h"
#include "resources/AssetManager.h"
#include "resources/ResFunc.h"
#include "resources/eLoadedNotify.h"

/// The one place the game asks for assets by path. Each request takes the built-in route
/// (the UI root and loading screen, and every raw-bytes table) or the bundle route (the
/// path's last two pieces name the bundle and the asset), loads asynchronously, keeps what
/// arrived in a cache for the whole run and reports through a ResFunc.
class ResourceLoadManager : public engine::Component {
public:
    /// Path of the most recent request.
    std::string _mPath;
    /// Kind given with the most recent request.
    engine::AssetKind _mType = engine::AssetKind::Any;
    /// User parameter of the most recent request.
    std::any _mParam;
    /// The cache: request path to loaded asset; it only grows.
    std::map<std::string, std::shared_ptr<engine::Asset>> _mdicUIUnderRoot;
    /// Callback of the most recent request.
    ResFunc assetFun;

    /// Starts or answers a request for `path`, expecting an asset of class R. `func` is called
    /// once when it ends: inside this call for a cached path, else from the frame loop, at the
    /// end of this frame when the asset is read from local files.
    template <class R>
    void requestRes(const std::string& path, engine::AssetKind t, ResFunc func = nullptr,
                    std::any param = {}) {
        _mPath = path;
        _mType = t;
        _mParam = param;
        assetFun = func;
        // From here on the request runs on its own copies: a callback may make a request of
        // its own, which refills the hand-off fields (and would destroy a callback still
        // running from them).
        if (isBuiltinRoute(path, t)) {
            startBuiltinLoad(std::move(func));
            return;
        }
        if (_mdicUIUnderRoot.contains(path)) {
            if (func) {
                func(std::move(param), Load_OneSuccessfull);
            }
            return;
        }
        LoadAssetObj<R>();
    }

    /// The cached asset under `path`, or nullptr (after a line of 21 hyphens in the log).
    std::shared_ptr<engine::Asset> getRes(const std::string& path);

    /// The frame task of the built-in route, reading the request from the hand-off fields.
    engine::FrameTask LoadObj(ResFunc _mFunc);

    /// Starts the bundle route for the request in the hand-off fields.
    template <class R>
    void LoadAssetObj() {
        const std::string path = _mPath;
        std::any param = _mParam;
        ResFunc func = assetFun;
        std::string bundle;
        std::string asset;
        if (!splitBundlePath(path, bundle, asset)) {
            engine::Log::error("resource \"" + path +
                               "\" names no bundle: a bundle path is \"bundle/asset\"");
            reportFailure(func);
            return;
        }
        AssetManager* manager = ServiceSlots::assetLoadManager().get();
        if (manager == nullptr) {
            engine::Log::error("resource \"" + path +
                               "\" cannot load: no bundle manager is running");
            reportFailure(func);
            return;
        }
        engine::Weak<ResourceLoadManager> self(this);
        manager->LoadAsset<R>(bundle, asset, [self, path, param, func](std::shared_ptr<R> loaded) {
            if (loaded == nullptr) {
                reportFailure(func);
                return;
            }
            if (self) {
                self->_mdicUIUnderRoot.emplace(path, std::move(loaded));
            }
            if (func) {
                func(param, Load_OneSuccessfull);
            }
        });
    }

private:
    static bool isBuiltinRoute(const std::string& path, engine::AssetKind t);
    /// "a/b/c" gives bundle "b" and asset "c"; false when a piece is missing.
    static bool splitBundlePath(const std::string& path, std::string& bundle, std::string& asset);
    static void reportFailure(const ResFunc& func);
    void startBuiltinLoad(ResFunc func);
    const engine::BuiltinResources& builtin();

    std::optional<engine::BuiltinResources> m_builtin;
};
