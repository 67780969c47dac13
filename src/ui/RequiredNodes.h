#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/scene/SceneObject.h"

/// The nodes a page looks up below its visual, by child path, each with the control it must
/// carry. A page declares them once, next to its code, and finds them only through this list;
/// the page manager checks every template against the same list when it arrives. So a
/// template that parses but lacks what its page needs is refused with the missing paths
/// named, and the check cannot drift from what the page finds: looking up a path the list
/// does not declare is a programmer error.
///
///     const RequiredNodes& pageNodes() {
///         static const RequiredNodes nodes =
///             RequiredNodes().add<engine::Button>("bg/Btn_exit").add("bg/Tran_panel");
///         return nodes;
///     }
///     const RequiredNodes& Page_Exit::requiredNodes() const { return pageNodes(); }
///     ...
///     Btn_exit = pageNodes().control<engine::Button>(visual, "bg/Btn_exit");
class RequiredNodes {
public:
    /// Declares `path`; the node must carry a component of type T (any node for void).
    template <class T = void>
    RequiredNodes& add(std::string path) {
        m_nodes.push_back({std::move(path), typeid(T), &carries<T>});
        return *this;
    }

    /// Declares `count` numbered paths: `prefix` followed by 0, 1, ... count - 1.
    template <class T = void>
    RequiredNodes& addNumbered(const std::string& prefix, int count) {
        for (int i = 0; i < count; ++i) {
            add<T>(prefix + std::to_string(i));
        }
        return *this;
    }

    /// The declared paths that `visual` lacks, or whose node lacks its control, in the
    /// order they were declared; empty when the template has everything.
    std::vector<std::string> missingIn(const engine::SceneObject& visual) const;

    /// The node at the declared `path` below `visual`, or nullptr.
    engine::SceneObject* object(const engine::SceneObject* visual, std::string_view path) const;

    /// The control of type T on the node at the declared `path`, or nullptr.
    template <class T>
    T* control(const engine::SceneObject* visual, std::string_view path) const {
        engine::SceneObject* node = find(visual, path, typeid(T));
        return node != nullptr ? node->getComponent<T>() : nullptr;
    }

    bool empty() const { return m_nodes.empty(); }
    size_t size() const { return m_nodes.size(); }

private:
    struct Node {
        std::string path;
        std::type_index control;
        bool (*carries)(const engine::SceneObject&);
    };

    template <class T>
    static bool carries(const engine::SceneObject& node) {
        if constexpr (std::is_void_v<T>) {
            return true;
        } else {
            return node.getComponent<T>() != nullptr;
        }
    }

    engine::SceneObject* find(const engine::SceneObject* visual, std::string_view path,
                              std::type_index control) const;

    std::vector<Node> m_nodes;
};
