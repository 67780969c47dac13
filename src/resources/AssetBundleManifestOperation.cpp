#include "resources/AssetBundleManifestOperation.h"

#include "engine/assets/BundleManifest.h"
#include "resources/AssetManager.h"

bool AssetBundleManifestOperation::Update() {
    const bool waitingForBundle = AssetBundleLoadAssetOperation::Update();
    if (!m_Request) {
        return waitingForBundle;
    }
    // The manifest is a local file or a finished download by now: it is read at once.
    AssetManager::AssetBundleManifestObject(GetAsset<engine::BundleManifest>());
    return false;
}
