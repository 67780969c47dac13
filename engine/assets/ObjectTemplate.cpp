/*
 * Takes over a detached tree, asserted to be non-null because root() and clone() dereference it
 * unchecked.
 */
#include "engine/assets/ObjectTemplate.h"

#include "engine/base/Assert.h"

namespace engine {

ObjectTemplate::ObjectTemplate(std::string name, std::unique_ptr<SceneObject> root)
    : Asset(std::move(name)), m_root(std::move(root)) {
    ENGINE_ASSERT(m_root != nullptr, "a template holds a tree");
}

}  // namespace engine
