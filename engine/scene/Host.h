#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Signal.h"

namespace engine {

class ComponentRegistry;
class Scene;
class SettingsStore;
class TaskScheduler;
// Defined by the runtime layer, which implements the host; users include its headers.
class Screen;
struct PlatformFolders;

/// A subsystem the host runs besides the scene (input, tweens, drawing). The host knows them
/// only by this base; a component finds one by its type with Host::stage<T>().
class HostStage {
public:
    virtual ~HostStage() = default;
};

/// What a scene's components reach of the program that runs them: the clocks, the frame
/// tasks, the live scene, the settings, the screen, the random source, the folders, quitting
/// and the stages of the higher layers. The runtime implements it; a component gets it from
/// Component::host() while it lives in a scene, as a node reaches its tree.
class Host {
public:
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    virtual bool headless() const = 0;

    virtual const Clock& clock() const = 0;
    virtual TaskScheduler& tasks() = 0;
    virtual Scene& scene() = 0;
    /// Fires after each scene load with the new scene.
    virtual Signal<Scene&>& sceneLoaded() = 0;
    virtual SettingsStore& settings() = 0;
    virtual Screen& screen() = 0;
    virtual Random& random() = 0;
    virtual const PlatformFolders& folders() const = 0;
    /// The component types that object templates can name.
    virtual ComponentRegistry& componentTypes() = 0;

    /// Asks the frame loop to stop after the current frame.
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;
    /// Frames per second the windowed loop aims at; 0 or less means as fast as possible.
    virtual void setTargetFrameRate(int framesPerSecond) = 0;
    /// Keeps the next frame coming on time: for work that advances every frame without a
    /// frame task or a change on screen (polling a load, say), which an idle loop would
    /// otherwise let wait. Asked for again each frame while the work lasts.
    virtual void keepAwake() {}

    /// Counts the changes to what the live scene shows: its tree, activation, transforms and
    /// components, and what those draw. A pass that finds the count where it left it knows the
    /// scene would look the same as then.
    uint64_t sceneChanges() const { return m_sceneChanges; }
    /// Notes a change to what the scene shows (the scene's objects and components call it).
    void noteSceneChange() { ++m_sceneChanges; }

    /// The first stage of type T, also one added during this frame; nullptr when none.
    template <class T>
    T* stage() const {
        return dynamic_cast<T*>(findStage(
            [](const HostStage& each) { return dynamic_cast<const T*>(&each) != nullptr; }));
    }

protected:
    Host() = default;
    virtual ~Host() = default;

    /// The first stage that `matches`, or nullptr.
    virtual HostStage* findStage(const std::function<bool(const HostStage&)>& matches) const = 0;

private:
    uint64_t m_sceneChanges = 0;
};

/// The clock of `host`, or one that stands at its start when there is none: a component whose
/// object is not in a scene sees no time pass.
inline const Clock& clockOf(const Host* host) {
    static const Clock kStopped{};
    return host != nullptr ? host->clock() : kStopped;
}

/// The stage of type T of `host`, or nullptr when there is no host or no such stage.
template <class T>
T* stageOf(const Host* host) {
    return host != nullptr ? host->stage<T>() : nullptr;
}

}  // namespace engine
