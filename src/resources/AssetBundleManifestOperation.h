#pragma once

#include <string>

#include "resources/AssetBundleLoadAssetOperation.h"

/// Loads the manifest asset from the manifest bundle and hands it to the bundle manager.
class AssetBundleManifestOperation : public AssetBundleLoadAssetOperation {
public:
    using AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation;

    bool Update() override;
};
