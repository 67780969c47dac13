#pragma once

#include <memory>

#include "engine/assets/Bundle.h"

/// A loaded bundle with the number of loads that hold it.
class AssetBundleInfo {
public:
    /// A bundle just loaded: one reference, the load's own.
    explicit AssetBundleInfo(std::shared_ptr<engine::Bundle> bundle);

    /// The loaded bundle.
    std::shared_ptr<engine::Bundle> m_AssetBundle;
    /// Loads that hold the bundle; it is unloaded when this drops to 0.
    int m_ReferencedCount;
};
