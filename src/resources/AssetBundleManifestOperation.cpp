#include "resources/AssetBundleManifestOperation.h"

#include "engine/assets/BundleManifest.h"
#include "resources/AssetManager.h"

bool AssetBundleManifestOperation::Update() {
    AssetBundleLoadAssetOperation::Update();
    if (m_Request && m_Request->isDone()) {
        AssetManager::AssetBundleManifestObject(GetAsset<engine::BundleManifest>());
        return false;
    }
    return true;
}
