/*
 * Runs the built-in route of a resource request and serves the cache that both routes fill. The
 * request waits in the hand-off fields until a frame task copies it, loads the asset at the end of
 * the frame, caches it under its path and then reports. The callback receives the user parameter
 * rather than the asset, so success is reported only after the cache entry exists and getRes can
 * find it.
 */
#include "resources/ResourceLoadManager.h"

#include "engine/runtime/Platform.h"
#include "engine/scene/Host.h"

namespace {

constexpr const char* kMissingLine = "---------------------";

}  // namespace

bool ResourceLoadManager::isBuiltinRoute(const std::string& path, engine::AssetKind t) {
    return path == "UnAssetBundle/UIResourceLoading" || path == "UnAssetBundle/UIRoot" ||
           t == engine::AssetKind::RawBytes;
}

bool ResourceLoadManager::splitBundlePath(const std::string& path, std::string& bundle,
                                          std::string& asset) {
    const size_t last = path.rfind('/');
    if (last == std::string::npos) {
        return false;
    }
    // Searching from last - 1 skips the slash already found; a slash at 0 has nothing before it,
    // and subtracting would wrap. For "a/b/c" last is 3 and previous 1, giving "b" and "c"; "b/c"
    // has no earlier slash, so the bundle starts at 0. "/c" and "b/" leave one piece empty and are
    // refused.
    const size_t previous = last == 0 ? std::string::npos : path.rfind('/', last - 1);
    const size_t start = previous == std::string::npos ? 0 : previous + 1;
    bundle = path.substr(start, last - start);
    asset = path.substr(last + 1);
    return !bundle.empty() && !asset.empty();
}

void ResourceLoadManager::reportFailure(const ResFunc& func) {
    if (func) {
        func(std::any(), Load_Failed);
    }
}

std::shared_ptr<engine::Asset> ResourceLoadManager::getRes(const std::string& path) {
    auto found = _mdicUIUnderRoot.find(path);
    std::shared_ptr<engine::Asset> asset =
        found == _mdicUIUnderRoot.end() ? nullptr : found->second;
    if (asset == nullptr) {
        engine::Log::info(kMissingLine);
    }
    return asset;
}

const engine::BuiltinResources& ResourceLoadManager::builtin() {
    if (!m_builtin) {
        engine::Host& host = *this->host();
        m_builtin.emplace(host.folders().dataPath / "Resources", &host.componentTypes());
    }
    return *m_builtin;
}

void ResourceLoadManager::startBuiltinLoad(ResFunc func) {
    // A task cannot run on an inactive loader; the request must still end.
    if (!isActiveAndEnabled()) {
        engine::Log::error("resource \"" + _mPath +
                           "\" cannot load: the resource loader is not active in a scene");
        reportFailure(func);
        return;
    }
    startTask(LoadObj(std::move(func)));
}

engine::FrameTask ResourceLoadManager::LoadObj(ResFunc _mFunc) {
    // These copies live in the task across the suspension below; by the time it resumes, another
    // request may have refilled the fields.
    const std::string path = _mPath;
    const std::any param = _mParam;
    if (_mdicUIUnderRoot.contains(path)) {
        if (_mFunc) {
            _mFunc(param, Load_OneSuccessfull);
        }
        co_return;
    }
    std::shared_ptr<engine::AssetRequest> request = builtin().loadAsync(path, _mType);
    // A built-in resource is a local file: it is read at the end of this frame, so that the
    // callback runs from the frame loop, never inside requestRes, yet costs no frame.
    co_await engine::endOfFrame();
    request->isDone();  // a local load completes when first polled
    const std::shared_ptr<engine::Asset>& asset = request->asset();
    if (asset != nullptr) {
        // An entry already present is kept: when two requests for one path wait in the same frame,
        // the first asset stays cached and both report success.
        _mdicUIUnderRoot.emplace(path, asset);
    }
    if (_mFunc) {
        if (asset != nullptr) {
            _mFunc(param, Load_OneSuccessfull);
        } else {
            _mFunc(std::any(), Load_Failed);
        }
    }
}
