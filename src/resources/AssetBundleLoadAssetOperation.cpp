/*
 * Waits frame by frame for a bundle, then starts one asynchronous asset load from it, whose
 * request both IsDone and GetAssetObject read.
 */
#include "resources/AssetBundleLoadAssetOperation.h"

#include "resources/AssetManager.h"

AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(std::string bundleName,
                                                             std::string assetName,
                                                             engine::AssetKind type)
    : m_AssetBundleName(std::move(bundleName)), m_AssetName(std::move(assetName)), m_Type(type) {}

bool AssetBundleLoadAssetOperation::Update() {
    if (m_Request) {
        return false;
    }
    // Refreshes m_DownloadingError on each call: empty with a null bundle means still loading, so
    // Update asks for another frame.
    AssetBundleInfo* bundle =
        AssetManager::GetLoadedAssetBundle(m_AssetBundleName, m_DownloadingError);
    if (bundle == nullptr) {
        // A bundle that failed ends the operation: it leaves the manager's list at once.
        return m_DownloadingError.empty();
    }
    m_Request = bundle->m_AssetBundle->loadAssetAsync(
        m_AssetName, m_Type, AssetManager::LoadContextFor(m_AssetBundleName));
    // No more updates are needed: from here IsDone follows the request itself, not the manager's
    // list.
    return false;
}

bool AssetBundleLoadAssetOperation::IsDone() {
    if (m_Request) {
        return m_Request->isDone();
    }
    if (!m_DownloadingError.empty()) {
        AssetManager::LogErrorOnce(m_DownloadingError);
        return true;
    }
    return false;
}

std::shared_ptr<engine::Asset> AssetBundleLoadAssetOperation::GetAssetObject() {
    if (m_Request && m_Request->isDone()) {
        return m_Request->asset();
    }
    return nullptr;
}
