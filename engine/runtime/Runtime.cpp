#include "engine/runtime/Runtime.h"

#include "engine/base/Assert.h"
#include "engine/scene/Scene.h"
#include "engine/store/SettingsStore.h"

namespace engine {

namespace {
Runtime* g_currentRuntime = nullptr;
}

Runtime* Runtime::current() {
    return g_currentRuntime;
}

Runtime& Runtime::instance() {
    ENGINE_ASSERT(g_currentRuntime != nullptr, "no App is running");
    return *g_currentRuntime;
}

Runtime::Runtime(RuntimeSetup setup)
    : m_tasks(m_clock),
      m_random(setup.seed ? Random(*setup.seed) : Random()),
      m_folders(std::move(setup.folders)),
      m_screen(setup.width, setup.height),
      m_headless(setup.headless) {
    ENGINE_ASSERT(g_currentRuntime == nullptr, "only one App runs at a time");
    g_currentRuntime = this;
}

Runtime::~Runtime() {
    g_currentRuntime = nullptr;
}

FrameStage& Runtime::addStage(std::unique_ptr<FrameStage> stage) {
    FrameStage& added = *stage;
    // Growing m_stages while a frame walks it would move the list under the frame's passes.
    (m_walkingStages ? m_addedStages : m_stages).push_back(std::move(stage));
    return added;
}

void Runtime::adoptAddedStages() {
    for (auto& stage : m_addedStages) {
        m_stages.push_back(std::move(stage));
    }
    m_addedStages.clear();
}

void Runtime::dispatchGuiEvent(const GuiEvent& event) {
    m_scene->dispatchGuiEvent(event);
}

}  // namespace engine
