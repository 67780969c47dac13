#include "engine/runtime/Runtime.h"

#include <algorithm>

#include "engine/base/Assert.h"
#include "engine/log/Log.h"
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
    openSettings();
    m_scene = std::make_unique<Scene>(*this, "Main");
}

Runtime::~Runtime() {
    shutDown();
    g_currentRuntime = nullptr;
}

void Runtime::openSettings() {
    const std::filesystem::path file = m_folders.persistentDataPath / "settings.db";
    // A damaged file is kept aside and a new store begins, so that the game saves again.
    auto store = SettingsStore::openRecovering(file);
    if (store.ok()) {
        m_settings = std::move(store.value());
        return;
    }
    // The game still runs; nothing it writes this run is kept.
    Log::error(store.error() + "; settings are kept in memory for this run");
    auto memory = SettingsStore::open(":memory:");
    ENGINE_ASSERT(memory.ok(), "an in-memory settings store always opens");
    m_settings = std::move(memory.value());
}

void Runtime::shutDown() {
    if (m_settings == nullptr) {
        return;
    }
    m_scene.reset();
    m_tasks.clear();
    m_addedStages.clear();
    m_stages.clear();
    // A failed save is logged by the store; the program is ending either way.
    saveSettings();
    m_settings.reset();
}

void Runtime::saveSettings() {
    static_cast<void>(m_settings->save());
}

void Runtime::replaceScene(std::string name, const std::function<void(Scene&)>& build) {
    auto next = std::make_unique<Scene>(*this, std::move(name));
    m_scene->moveKeptRootsTo(*next);
    std::unique_ptr<Scene> previous = std::exchange(m_scene, std::move(next));
    previous.reset();
    if (build) {
        build(*m_scene);
    }
    m_sceneLoaded.emit(*m_scene);
}

void Runtime::advanceClocks(double seconds) {
    const double real = seconds < 0 ? 0 : seconds;
    m_clock.realDeltaTime = real;
    m_clock.realTime += real;
    m_clock.deltaTime = std::min(real, Clock::kMaxDelta) * m_clock.timeScale;
    m_clock.gameTime += m_clock.deltaTime;
    m_clock.frameCount += 1;
}

void Runtime::runFixedSteps() {
    m_clock.fixedAccumulator += m_clock.deltaTime;
    // A small tolerance so that frames of exactly 0.02 s do not drift a step behind.
    while (m_clock.fixedAccumulator + 1e-9 >= Clock::kFixedStep) {
        m_clock.fixedAccumulator -= Clock::kFixedStep;
        m_clock.fixedStepCount += 1;
    }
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

void Runtime::beginFrame(double seconds) {
    adoptAddedStages();
    m_walkingStages = true;
    advanceClocks(seconds);
}

void Runtime::runStages(void (FrameStage::*pass)(Runtime&)) {
    for (auto& stage : m_stages) {
        ((*stage).*pass)(*this);
    }
}

HostStage* Runtime::findStage(const std::function<bool(const HostStage&)>& matches) const {
    for (const auto* list : {&m_stages, &m_addedStages}) {
        for (const auto& stage : *list) {
            if (matches(*stage)) {
                return stage.get();
            }
        }
    }
    return nullptr;
}

void Runtime::dispatchGuiEvent(const GuiEvent& event) {
    m_scene->dispatchGuiEvent(event);
}

}  // namespace engine
