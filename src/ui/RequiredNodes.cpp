/*
 * Serves both uses of a page's node list: UIManager runs missingIn on a template's root before
 * cloning it, and the page's own lookups, through object or control, end in find.
 */
#include "ui/RequiredNodes.h"

#include <algorithm>

#include "engine/base/Assert.h"

std::vector<std::string> RequiredNodes::missingIn(const engine::SceneObject& visual) const {
    std::vector<std::string> missing;
    for (const Node& node : m_nodes) {
        const engine::SceneObject* found = visual.find(node.path);
        if (found == nullptr || !node.carries(*found)) {
            missing.push_back(node.path);
        }
    }
    return missing;
}

engine::SceneObject* RequiredNodes::object(const engine::SceneObject* visual,
                                           std::string_view path) const {
    // For find, void matches a declaration with any control, so a path declared with a button
    // passes here too.
    return find(visual, path, typeid(void));
}

engine::SceneObject* RequiredNodes::find(const engine::SceneObject* visual, std::string_view path,
                                         std::type_index control) const {
    // A node looked up for its control must be declared with that control; a plain object
    // lookup takes any declaration of the path.
    const bool declared = std::any_of(m_nodes.begin(), m_nodes.end(), [&](const Node& node) {
        return node.path == path && (control == typeid(void) || node.control == control);
    });
    // Tested before the null check below, so an undeclared path is caught even while the page has
    // no visual.
    ENGINE_ASSERT(declared, "a page looks up a node its RequiredNodes list does not declare");
    return visual != nullptr ? visual->find(path) : nullptr;
}
