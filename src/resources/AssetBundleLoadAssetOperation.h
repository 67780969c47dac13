#pragma once

#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetRequest.h"
#include "resources/AssetBundleAssetOperation.h"

/// Waits until its bundle (and every bundle it depends on) is loaded, then loads one asset
/// from it asynchronously. A bundle that failed ends the wait with its error in the log.
class AssetBundleLoadAssetOperation : public AssetBundleAssetOperation {
public:
    /// The asset `assetName` of kind `type` from the bundle `bundleName`.
    AssetBundleLoadAssetOperation(std::string bundleName, std::string assetName,
                                  engine::AssetKind type);

    bool Update() override;
    bool IsDone() override;
    std::shared_ptr<engine::Asset> GetAssetObject() override;

protected:
    std::string m_AssetBundleName;
    std::string m_AssetName;
    /// The bundle's download error, once known.
    std::string m_DownloadingError;
    engine::AssetKind m_Type;
    /// The running load of the asset from the bundle, or nullptr before it starts.
    std::shared_ptr<engine::AssetRequest> m_Request;
};
