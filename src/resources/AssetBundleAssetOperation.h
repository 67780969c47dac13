#pragma once

#include <memory>

#include "engine/assets/Asset.h"
#include "resources/AssetBundleOperation.h"

/// An operation that ends with an asset loaded from a bundle, or with none.
class AssetBundleAssetOperation : public AssetBundleOperation {
public:
    /// The loaded asset as a T, or nullptr (not loaded, missing, or not a T).
    template <class T>
    std::shared_ptr<T> GetAsset() {
        return std::dynamic_pointer_cast<T>(GetAssetObject());
    }

    /// The loaded asset whatever its class, or nullptr.
    virtual std::shared_ptr<engine::Asset> GetAssetObject() = 0;
};
