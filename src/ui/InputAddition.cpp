#include "ui/InputAddition.h"

#include "engine/scene/SceneObject.h"
#include "ui/TVInput.h"
#include "ui/UIManager.h"

void InputAddition::update() {
    if (!TVInput::IsBackKeyDown()) {
        return;
    }
    UIBase* current = UIManager::mCurOpenUI.get();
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
