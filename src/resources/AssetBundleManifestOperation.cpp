#include "resources/AssetBundleManifestOperation.h"

#include "engine/assets/BundleManifest.h"
#include "resources/AssetManager.h"

bool AssetBundleManifestOperation::Update() {
    const bool waitingForBundle = AssetBundleLoadAssetOperation::Update();
    if (!m_Request) {
        return waitingForBundle;
    }
    if (m_Request->isDone()) {
        AssetManager::AssetBundleManifestObject(GetAsset<engine::BundleManifest>());
        return false;
    }
    return true;
}
