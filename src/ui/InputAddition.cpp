#include "ui/InputAddition.h"

#include "engine/scene/SceneObject.h"
#include "game/Page_Exit.h"
#include "ui/TVInput.h"
#include "ui/UIManager.h"

void InputAddition::update() {
    if (!TVInput::IsBackKeyDown()) {
        return;
    }
    const UIBase* current = UIManager::mCurOpenUI.get();
    if (current == nullptr || current->sceneObject().name() != "Page_Game") {
        return;
    }
    UIManager::addUIToRoot<Page_Exit>("gameui/Page_Exit");
    UIManager::openUI<Page_Exit>();
}
