/*
 * Sets up what pages share: once UIManager has placed the visual under the holder, _OnLoadedShowUI
 * takes its canvas and controls, before OnAutoLoadedUIObj runs.
 */
#include "ui/UIBase.h"

#include "core/util/Util.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/UIManager.h"

// Replaces the header's default of false, so bShowUILoaded waits for the visual alone unless a
// page clears the flag.
UIBase::UIBase() : isPreLoaded(true) {}

UIBase::~UIBase() {
    // However the page goes (removed, its holder destroyed, the scene torn down), the calls
    // queued for it go with it.
    UIManager::_dropCalls(*this);
}

const UIHandlerTable& UIBase::uiHandlers() const {
    static const UIHandlerTable none;
    return none;
}

const RequiredNodes& UIBase::requiredNodes() const {
    // An empty list lacks nothing, so a page that keeps this default accepts any template.
    static const RequiredNodes none;
    return none;
}

void UIBase::setCanvasOder(int ioder) {
    _miUIOder = ioder;
    if (engine::Canvas* canvas = _mCanvas.get()) {
        canvas->setSortingOrder(_miUIOder + _miOriginOder);
    }
}

void UIBase::_OnLoadedShowUI() {
    _mbShowUILoaded = true;
    engine::SceneObject* visual = mUIShowObj.get();
    _mCanvas = visual != nullptr ? visual->getComponent<engine::Canvas>() : nullptr;
    if (engine::Canvas* canvas = _mCanvas.get()) {
        // Read before setCanvasOder writes the sum: with 10 here and an offset of 5 the canvas
        // gets 15, and a later offset of 7 gives 17, not 22.
        _miOriginOder = canvas->sortingOrder();
        setCanvasOder(_miUIOder);
        canvas->setCamera(UIManager::mUICamera());
    }
    _InitAllDicCom();
}

void UIBase::_InitAllDicCom() {
    mDicBtns = Util::GetAllCom<engine::Button>(&sceneObject());
    mDicTexts = Util::GetAllCom<engine::Text>(&sceneObject());
    mDicImages = Util::GetAllCom<engine::Image>(&sceneObject());
}
