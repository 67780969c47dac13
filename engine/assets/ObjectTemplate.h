#pragma once

#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/scene/SceneObject.h"

namespace engine {

/// A stored scene object tree, detached from any scene, that is cloned to make live objects.
class ObjectTemplate : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::ObjectTemplate;

    /// Takes ownership of a detached tree.
    ObjectTemplate(std::string name, std::unique_ptr<SceneObject> root);

    AssetKind kind() const override { return kKind; }
    /// The stored tree; read it, never put it into a scene.
    const SceneObject& root() const { return *m_root; }
    /// A fresh detached copy of the tree, ready to be added to a scene.
    std::unique_ptr<SceneObject> clone() const { return m_root->clone(); }

private:
    std::unique_ptr<SceneObject> m_root;
};

}  // namespace engine
