#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace scene_test {

/// A component that writes each lifecycle hook it receives, as "<label>.<hook>", into a shared
/// journal, and can run a test's action inside awake or update.
class Recorder : public engine::Cloneable<Recorder> {
public:
    Recorder(std::string label, std::vector<std::string>& journal)
        : m_label(std::move(label)), m_journal(&journal) {}

    std::function<void(Recorder&)> whenAwake;
    std::function<void(Recorder&)> whenUpdate;
    int updates = 0;

    const std::string& label() const { return m_label; }

protected:
    void awake() override {
        note("awake");
        if (whenAwake) {
            // A copy: the action may remove this component, and the function with it.
            auto action = whenAwake;
            action(*this);
        }
    }
    void onEnable() override { note("onEnable"); }
    void onDisable() override { note("onDisable"); }
    void start() override { note("start"); }
    void update() override {
        ++updates;
        note("update");
        if (whenUpdate) {
            auto action = whenUpdate;
            action(*this);
        }
    }
    void onDestroy() override { note("onDestroy"); }

private:
    void note(const char* hook) { m_journal->push_back(m_label + "." + hook); }

    std::string m_label;
    std::vector<std::string>* m_journal;
};

}  // namespace scene_test
