#include "ui/InputAddition.h"

#include "core/LoadErrorNotice.h"
#include "engine/scene/SceneObject.h"
#include "ui/TVInput.h"
#include "ui/UIManager.h"

void InputAddition::update() {
    if (!TVInput::IsBackKeyDown()) {
        return;
    }
    // While the start-up notice is up, Back belongs to it: it quits the game, and the exit
    // page may be among what did not load.
    if (sceneObject().scene() != nullptr && LoadErrorNotice::isShown(*sceneObject().scene())) {
        return;
    }
    UIBase* current = UIManager::mCurOpenUI().get();
    if (current == nullptr) {
        return;
    }
    if (current->sceneObject().name() != "Page_Game") {
        current->onBackKey();
        return;
    }
    // The game flow registers the exit page together with the game page, so it is there
    // whenever the game page is on top; it is named here, as this folder sits below the pages.
    UIManager::openUI(std::string_view("Page_Exit"));
}
