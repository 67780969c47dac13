#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/Vectors.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameTask.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"

namespace engine {
class Camera;
}

/// The game's box of small static helpers: delayed calls, prefixed stored values, MD5 digests,
/// the asset folder paths, readable sizes, text checks and scene-tree lookups.
///
/// It is also a component: one instance, on the resource loader's object, hosts the frame
/// tasks of the delayed calls, so they live exactly as long as the managers do.
class Util : public engine::Component {
public:
    // =========================================================================================
    // Delayed calls
    // =========================================================================================

    /// The host of the delayed calls; nullptr (after logging why) while the resource loader
    /// it lives beside is not running.
    static Util* Instance();
    /// Calls rFunc after the next fixed step plus rTime seconds of game time; never before
    /// this returns, also for a delay of 0. Without a host the call is dropped with an error.
    static void DelayCall(float rTime, std::function<void()> rFunc);
    /// The frame task behind DelayCall.
    static engine::FrameTask OnDelayCall(float time, std::function<void()> rFunc);

    /// The host of the delayed calls, as the current game state holds it.
    struct State {
        engine::Weak<Util> _Instance;
    };
    /// The current host; empty until Instance() first makes one.
    static engine::Weak<Util>& _Instance();

    // =========================================================================================
    // Stored values, every key prefixed with "Player00_"
    // =========================================================================================

    /// The prefixed form of key.
    static std::string GetKey(std::string_view key);
    /// The integer under the prefixed key; 0 when there is none.
    static int GetInt(std::string_view key);
    /// Whether the prefixed key holds a value.
    static bool HasKey(std::string_view key);
    /// Replaces whatever the prefixed key holds with an integer.
    static void SetInt(std::string_view key, int value);
    /// The text under the prefixed key; empty when there is none.
    static std::string GetString(std::string_view key);
    /// Replaces whatever the prefixed key holds with a text.
    static void SetString(std::string_view key, std::string_view value);
    /// Deletes the prefixed key.
    static void RemoveData(std::string_view key);

    // =========================================================================================
    // Digests
    // =========================================================================================

    /// MD5 of a file's bytes as 32 lower-case hex digits; throws std::runtime_error
    /// "md5file() fail, error:<reason>" when the file cannot be read.
    static std::string MD5File(const std::string& file);
    /// The same as MD5File.
    static std::string md5file(const std::string& file);
    /// Bytes 4 to 11 of the MD5 of str's bytes, as 16 upper-case hex digits.
    static std::string MD5String(std::string_view str);

    // =========================================================================================
    // Paths; every folder path returned ends with "/"
    // =========================================================================================

    /// The folder of the game's data files.
    static std::string DataPath();
    /// DataPath as it is on the given platform.
    static std::string DataPath(engine::PlatformKind platform);
    /// The base location (path or file URL) bundles are fetched from.
    static std::string GetRelativePath();
    /// GetRelativePath as it is on the given platform.
    static std::string GetRelativePath(engine::PlatformKind platform);
    /// The location of the content shipped inside the application.
    static std::string AppContentPath();
    /// AppContentPath as it is on the given platform.
    static std::string AppContentPath(engine::PlatformKind platform);
    /// Appends the path of every file below path (".meta" files skipped, "/" separators),
    /// each folder's files before its subfolders; clears the list first when isFirstRun.
    static void RecursiveDir(const std::string& path, std::vector<std::string>& allFilePath,
                             bool isFirstRun = true);

    // =========================================================================================
    // Text and numbers
    // =========================================================================================

    /// A size in bytes as whole units, e.g. "2KB"; sizes beyond the largest unit stay in "PB".
    static std::string GetReadableByteSize(double size);
    /// Whether the text holds only the digits 0 to 9 (the empty text does).
    static bool IsNumber(std::string_view strNumber);
    /// The part of uid after its last underscore; the whole text when it has none.
    static std::string Uid(std::string_view uid);
    /// A random integer in [min, max) from the application's random source. Throws
    /// std::logic_error when no application carries the game state: a draw from any other
    /// source would break the replay of a seeded run.
    static int Random(int min, int max);
    /// A random float in [min, max] from the application's random source; throws as above.
    static float Random(float min, float max);
    /// Milliseconds since 1970-01-01 00:00:00 UTC.
    static int64_t GetTime();

    // =========================================================================================
    // Scene tree
    // =========================================================================================

    /// Object name to object, for every T on node and its descendants, inactive ones included;
    /// of two objects with the same name the first met (depth first) stays.
    template <class T>
    static std::map<std::string, engine::Weak<engine::SceneObject>> GetAllCom(
        engine::SceneObject* node);
    /// The object of every T on node and its descendants, inactive ones included, one entry
    /// per component, depth first.
    template <class T>
    static std::vector<engine::Weak<engine::SceneObject>> GetAllComList(engine::SceneObject* node);
    /// The active object anywhere in the scene at name or path subnode: the object itself when
    /// T is SceneObject, else its T component; nullptr when there is none.
    template <class T = engine::SceneObject>
    static T* GetGameOject(std::string_view subnode);
    /// The T on the child of node at path subnode; nullptr when node, child or T is missing.
    template <class T>
    static T* Get(engine::SceneObject* node, std::string_view subnode);
    /// The T on the child at subnode of the object that carries node.
    template <class T>
    static T* Get(const engine::Component* node, std::string_view subnode);
    /// The object at child path subnode below node, or nullptr.
    static engine::SceneObject* Child(engine::SceneObject* node, std::string_view subnode);
    /// The object at child path subnode below the object carrying node, or nullptr.
    static engine::SceneObject* Child(const engine::Component* node, std::string_view subnode);
    /// The object at child path subnode below node's parent, or nullptr (also for a root).
    static engine::SceneObject* Peer(engine::SceneObject* node, std::string_view subnode);
    /// Peer of the object carrying node.
    static engine::SceneObject* Peer(const engine::Component* node, std::string_view subnode);
    /// Every descendant of node (not node itself), inactive ones included, breadth first.
    static std::vector<engine::Weak<engine::SceneObject>> FindGameObjectAllChild(
        engine::SceneObject* node);
    /// Writes into path the path (from where the search began, mPath being parent's prefix)
    /// of a node named name below parent; the last match, depth first, wins; path is left
    /// alone when there is none.
    static void FindChildPath(engine::SceneObject* parent, std::string_view name, std::string& path,
                              const std::string& mPath = "");
    /// Destroys every child of node, last first, at the end of the frame.
    static void ClearChild(engine::SceneObject* node);
    /// Local scale back to one and local position to the origin.
    static void Reset(engine::SceneObject* node);
    /// Puts node and all its descendants into the named layer; an unknown name logs an error
    /// and changes nothing.
    static void SetGameObjectLayer(engine::SceneObject* node, std::string_view layerName);
    /// The layer number of a layer name, or nothing for a name the game does not define.
    static std::optional<int> LayerFromName(std::string_view layerName);

    /// Copies local position, rotation and scale, and the anchored position when both have
    /// a layout, from the source widget's placement to the instance's.
    static void FixInstantiated(const engine::SceneObject* source, engine::SceneObject* instance);
    static void FixInstantiated(const engine::Component* source, engine::Component* instance);
    /// The nearest object carrying a canvas: the node itself or one of its ancestors.
    static engine::SceneObject* FindCanvas(engine::SceneObject* node);

    // =========================================================================================
    // Widget coordinates
    // =========================================================================================
    // Screen points are render pixels from the top left, y downward, as pointer events carry
    // them; world points are the UI world's (render pixels from the centre, y upward).

    /// Converts a screen point into the widget rectangle's own units; false (and the point
    /// untouched) for an absent widget. The UI is drawn in render pixels whatever the camera,
    /// so the camera only has to be the widget canvas's.
    static bool ScreenPointToLocalPointInRectangle(const engine::SceneObject* widget,
                                                   engine::Vec2 screenPoint,
                                                   const engine::Camera* camera,
                                                   engine::Vec2& localPoint);
    /// A world point in the widget's own units.
    static engine::Vec3 GetWorldPointInWidget(const engine::SceneObject* widget,
                                              engine::Vec3 worldPoint);
    /// The world position of the centre of the widget's rectangle.
    static engine::Vec3 GetWidgetWorldPoint(const engine::SceneObject* widget);

    // =========================================================================================
    // Memory
    // =========================================================================================

    /// Hands memory that nothing uses back to the system.
    static void ClearMemory();
};

// ---- templates ----------------------------------------------------------------------------

template <class T>
std::map<std::string, engine::Weak<engine::SceneObject>> Util::GetAllCom(
    engine::SceneObject* node) {
    std::map<std::string, engine::Weak<engine::SceneObject>> found;
    if (node == nullptr) {
        return found;
    }
    for (T* component : node->getComponentsInChildren<T>(true)) {
        engine::SceneObject& owner = component->sceneObject();
        found.try_emplace(owner.name(), &owner);
    }
    return found;
}

template <class T>
std::vector<engine::Weak<engine::SceneObject>> Util::GetAllComList(engine::SceneObject* node) {
    std::vector<engine::Weak<engine::SceneObject>> found;
    if (node == nullptr) {
        return found;
    }
    for (T* component : node->getComponentsInChildren<T>(true)) {
        found.emplace_back(&component->sceneObject());
    }
    return found;
}

namespace util_detail {
/// The active object anywhere in the running scene at name or path, or nullptr.
engine::SceneObject* findActiveAnywhere(std::string_view nameOrPath);
}  // namespace util_detail

template <class T>
T* Util::GetGameOject(std::string_view subnode) {
    engine::SceneObject* found = util_detail::findActiveAnywhere(subnode);
    if (found == nullptr) {
        return nullptr;
    }
    if constexpr (std::is_same_v<T, engine::SceneObject>) {
        return found;
    } else {
        return found->getComponent<T>();
    }
}

template <class T>
T* Util::Get(engine::SceneObject* node, std::string_view subnode) {
    engine::SceneObject* child = Child(node, subnode);
    return child == nullptr ? nullptr : child->getComponent<T>();
}

template <class T>
T* Util::Get(const engine::Component* node, std::string_view subnode) {
    return Get<T>(node == nullptr ? nullptr : &node->sceneObject(), subnode);
}
