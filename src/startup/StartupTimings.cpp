/*
 * Prints how long after program start each start-up milestone was first reached. Other code
 * reports milestones through reach, while draw runs every frame and detects the frame and title
 * ones itself. The switch, stream and reached flags live in the current game state, but the
 * clock's origin belongs to the whole process.
 */
#include "startup/StartupTimings.h"

#include "core/GameState.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/Page_Game.h"
#include "ui/UIManager.h"

namespace {

// Taken while the program's statics are made, before main: within a few milliseconds of the
// process start (what loading the shared libraries takes is not seen here).
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

}  // namespace

long long StartupTimings::millisecondsSinceStart() {
    // The cast truncates, so 16.9 ms is reported as 16.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 kProgramStart)
        .count();
}

StartupTimings::State& StartupTimings::state() {
    return GameState::current().part<State>();
}

void StartupTimings::enable(std::FILE* out) {
    state().enabled = true;
    state().out = out;
}

void StartupTimings::reach(Milestone milestone) {
    State& timings = state();
    // The enum value is the index, so a new milestone needs a larger array in State as well as a
    // case in name.
    bool& reachedBefore = timings.reached[static_cast<size_t>(milestone)];
    if (reachedBefore) {
        return;
    }
    // Marked even while reporting is off, so enabling it later does not print a milestone already
    // passed.
    reachedBefore = true;
    if (!timings.enabled || timings.out == nullptr) {
        return;
    }
    std::fprintf(timings.out, "%s %lld ms\n", name(milestone), millisecondsSinceStart());
    // Flushed at once so that the line is not left in a buffer if the program ends abruptly.
    std::fflush(timings.out);
}

bool StartupTimings::reached(Milestone milestone) {
    return state().reached[static_cast<size_t>(milestone)];
}

const char* StartupTimings::name(Milestone milestone) {
    switch (milestone) {
        case Milestone::FirstFrame:
            return "first frame";
        case Milestone::FirstContentFrame:
            return "first content frame";
        case Milestone::TablesLoaded:
            return "tables loaded";
        case Milestone::PagesRegistered:
            return "pages registered";
        case Milestone::TitleShown:
            return "title shown";
    }
    return "?";
}

void StartupTimings::draw(engine::Runtime& runtime) {
    // The renderer has drawn this frame by now: the stage comes after it.
    reach(Milestone::FirstFrame);
    const auto* renderer = runtime.stage<engine::Renderer>();
    if (renderer != nullptr && !renderer->lastFrame().commands.empty()) {
        reach(Milestone::FirstContentFrame);
    }
    // The flag is tested first, which ends the page lookup once the title has been seen.
    if (!reached(Milestone::TitleShown) && titleOnScreen()) {
        reach(Milestone::TitleShown);
    }
}

bool StartupTimings::titleOnScreen() {
    const Page_Game* page = UIManager::_getUIUnderRoot<Page_Game>();
    if (page == nullptr || !page->bShowUILoaded() || !page->sceneObject().activeInHierarchy()) {
        return false;
    }
    const engine::SceneObject* title = page->Tran_Begin.get();
    return title != nullptr && title->activeInHierarchy();
}
