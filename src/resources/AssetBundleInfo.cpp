/*
 * Takes over a fetched bundle and counts that fetch as its first reference.
 */
#include "resources/AssetBundleInfo.h"

AssetBundleInfo::AssetBundleInfo(std::shared_ptr<engine::Bundle> bundle)
    : m_AssetBundle(std::move(bundle)), m_ReferencedCount(1) {}
