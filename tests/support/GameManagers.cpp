/*
 * Translates a test's needs into the start-up code's own request and has it bring the managers up
 * on a new "Launch" object.
 */
#include "support/GameManagers.h"

namespace testing_support {

GameManagers GameManagers::bringUp(engine::Scene& scene, const ManagerNeeds& needs) {
    const GameStartup::Needs asked{.bundles = needs.bundles,
                                   .music = needs.music,
                                   .roots = needs.roots,
                                   .uiRoot = needs.uiRoot,
                                   .channel = needs.channel};
    GameManagers managers;
    // Only the inherited part is assigned; GameManagers adds no fields of its own.
    static_cast<GameStartup::Managers&>(managers) =
        GameStartup::bringUpManagers(scene.createObject("Launch"), asked);
    return managers;
}

}  // namespace testing_support
