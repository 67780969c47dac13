#include "settings/Page_Setting.h"

#include "core/GameConst.h"
#include "core/GameMain.h"
#include "core/LoadAssetpathName.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventDispatcher.h"
#include "engine/ui/Image.h"
#include "game/BoardHandover.h"
#include "resources/LoadSpriteManager.h"
#include "resources/SkinCheck.h"
#include "settings/RegiestKova.h"
#include "settings/TokenVault.h"
#include "ui/UIManager.h"
#include "ui/cd.h"

namespace {

engine::EventDispatcher* dispatcher() {
    engine::EventDispatcher* events = UIManager::eventSystem().get();
    return events != nullptr ? events : engine::EventDispatcher::of(ServiceSlots::host());
}

void setShown(engine::SceneObject* object, bool shown) {
    if (object != nullptr) {
        object->setActive(shown);
    }
}

/// What the page cannot do without: the skin list. The exit button (Back leaves as well), the
/// registration panel and the countdown are looked up as extras the page can do without.
const RequiredNodes& pageNodes() {
    static const RequiredNodes nodes =
        RequiredNodes().add("bg/Scroll View").add("bg/Scroll View/Viewport/Content");
    return nodes;
}

}  // namespace

Page_Setting::Page_Setting() = default;

Page_Setting::~Page_Setting() = default;

const RequiredNodes& Page_Setting::requiredNodes() const {
    return pageNodes();
}

// ============================================================================================
// Loading
// ============================================================================================

void Page_Setting::OnAutoLoadedUIObj() {
    // The template usually arrives while the page is still hidden, perhaps during a game:
    // only an open page locks the board (opening it locks the board as well).
    if (sceneObject().activeInHierarchy()) {
        GameConst::Passed() = true;
    }
    engine::SceneObject* visual = mUIShowObj.get();
    if (visual == nullptr) {
        return;
    }
    engine::SceneObject* exit = visual->find("bg/Btn_exit");
    Btn_exit = exit != nullptr ? exit->getComponent<engine::Button>() : nullptr;
    if (!Btn_exit) {
        engine::Log::error("Page_Setting: \"bg/Btn_exit\" is missing or has no button");
    }
    sc = pageNodes().object(visual, "bg/Scroll View");
    selectDic.clear();
    selectSkin = GameConst::SkinName();
    if (engine::SceneObject* content =
            pageNodes().object(visual, "bg/Scroll View/Viewport/Content")) {
        buildSkinList(*content);
    } else {
        engine::Log::error("Page_Setting: \"bg/Scroll View/Viewport/Content\" is missing");
    }

    if (engine::SceneObject* login = visual->find("bg/Login")) {
        regiestKova = std::make_unique<RegiestKova>(*login);
        regiestKova->OnRegiestEvent = [this] { showSkinList(); };
    } else {
        engine::Log::error("Page_Setting: \"bg/Login\" is missing");
    }
    showPanelForToken();
    OnLoadedUIObj();
}

void Page_Setting::buildSkinList(engine::SceneObject& content) {
    m_entryConnections.clear();
    m_firstEntry.reset();
    for (size_t i = 0; i < content.childCount(); ++i) {
        engine::SceneObject& entry = *content.child(i);
        auto* button = entry.getComponent<engine::Button>();
        engine::SceneObject* marker = entry.find("select");
        if (button == nullptr || marker == nullptr) {
            // One broken entry must not take the others with it.
            engine::Log::error("Page_Setting: skin entry \"" + entry.name() +
                               "\" needs a button and a child \"select\"; it is left out");
            continue;
        }
        const std::string name = entry.name();
        m_entryConnections.push_back(button->onClick().connect([this, name] { UpdateSkin(name); }));
        marker->setActive(name == GameConst::SkinName());
        selectDic[name] = marker;
        if (!m_firstEntry) {
            m_firstEntry = &entry;
        }
        loadSamples(entry);
        offerOnlyIfUsable(entry);
    }
}

// A skin whose bundle cannot be used is not offered: its entry leaves the list (its failure
// is logged once, by the check), and a mark on it goes back to the skin in use.
void Page_Setting::offerOnlyIfUsable(engine::SceneObject& entry) {
    const engine::Weak<Page_Setting> self(this);
    const engine::Weak<engine::SceneObject> handle(&entry);
    SkinCheck::whenChecked(entry.name(), [self, handle](bool usable) {
        if (!usable && self && handle) {
            self->withdraw(*handle);
        }
    });
}

void Page_Setting::withdraw(engine::SceneObject& entry) {
    const std::string name = entry.name();
    entry.setActive(false);
    selectDic.erase(name);
    // Applied before its check had ended (it cannot be marked after): the board goes back to
    // the skin every run starts with.
    if (GameConst::SkinName() == name && name != GameConst::DefaultSkinName) {
        GameConst::UpdateSkin(GameConst::DefaultSkinName);
    }
    if (selectSkin == name) {
        UpdateSkin(GameConst::SkinName());
    }
    if (m_firstEntry.get() != &entry) {
        return;
    }
    // The remote's focus starts on the first entry still offered.
    m_firstEntry.reset();
    engine::SceneObject* content = entry.parent();
    for (size_t i = 0; content != nullptr && i < content->childCount(); ++i) {
        engine::SceneObject* next = content->child(i);
        if (next->activeSelf() && selectDic.contains(next->name())) {
            m_firstEntry = next;
            return;
        }
    }
}

// Each image below an entry's "sample" named after a tile value shows that tile of the
// entry's skin, so the player sees the skin before choosing it.
void Page_Setting::loadSamples(engine::SceneObject& entry) {
    engine::SceneObject* samples = entry.find("sample");
    if (samples == nullptr || !UIManager::resourceLoadManager()) {
        return;
    }
    for (size_t i = 0; i < samples->childCount(); ++i) {
        engine::SceneObject& tile = *samples->child(i);
        if (auto* image = tile.getComponent<engine::Image>()) {
            UISystem::LoadSpriteManager::setImageSprite(
                image, std::string(LoadAssetpathName::SpriteObj) + entry.name() + "/" + tile.name(),
                false);
        }
    }
}

void Page_Setting::OnLoadedUIObj() {
    if (engine::Button* exit = Btn_exit.get()) {
        m_exitConnection = exit->onClick().connect([this] { OnClickExit(); });
    }
    // The countdown closes the page by itself when it runs out; the board is then the
    // player's again, as after the exit button (unless a page opened meanwhile covers it).
    if (cd* countdown = findCountdown()) {
        m_runOutConnection =
            countdown->onRunOut().connect([] { BoardHandover::settleAfterClick(); });
    }
    focusFirstControl();
}

// ============================================================================================
// Opening and leaving
// ============================================================================================

void Page_Setting::refresh() {
    GameConst::Passed() = true;
    showPanelForToken();
    GameMain::if_game_over() = true;
    if (bShowUILoaded()) {
        focusFirstControl();
    }
}

void Page_Setting::update() {
    if (regiestKova) {
        regiestKova->tick();
    }
}

void Page_Setting::OnClickExit() {
    if (selectSkin != GameConst::SkinName()) {
        GameConst::UpdateSkin(selectSkin);
    }
    UIManager::closeUIInRoot<Page_Setting>();
    BoardHandover::settleAfterClick();
}

void Page_Setting::UpdateSkin(const std::string& name) {
    for (auto& [skin, marker] : selectDic) {
        setShown(marker.get(), skin == name);
    }
    selectSkin = name;
}

void Page_Setting::OnRelease() {
    m_exitConnection.disconnect();
    m_runOutConnection.disconnect();
}

cd* Page_Setting::findCountdown() const {
    engine::SceneObject* visual = mUIShowObj.get();
    engine::SceneObject* clock = visual != nullptr ? visual->find("bg/Tran_cd") : nullptr;
    return clock != nullptr ? clock->getComponent<cd>() : nullptr;
}

void Page_Setting::OnAutoRelease() {
    OnRelease();
    Btn_exit.reset();
}

// ============================================================================================
// Panels and focus
// ============================================================================================

void Page_Setting::showPanelForToken() {
    // A template without a registration panel leaves the list as the only thing to show.
    const bool canRegister = regiestKova && regiestKova->Root() != nullptr;
    if (TokenVault::Has(kTokenKey) || !canRegister) {
        showSkinList();
        return;
    }
    setShown(sc.get(), false);
    setShown(regiestKova->Root(), true);
}

void Page_Setting::showSkinList() {
    const bool registering =
        regiestKova && regiestKova->Root() != nullptr && regiestKova->Root()->activeSelf();
    setShown(regiestKova ? regiestKova->Root() : nullptr, false);
    setShown(sc.get(), true);
    // The control that had the remote's focus is hidden now; the list takes it over.
    if (registering && bShowUILoaded()) {
        focusFirstControl();
    }
}

void Page_Setting::focusFirstControl() {
    engine::EventDispatcher* events = dispatcher();
    if (events == nullptr) {
        return;
    }
    // A page that loads hidden must not take the focus from the page that is showing.
    if (!sceneObject().activeInHierarchy()) {
        return;
    }
    const bool skinList = sc && sc->activeSelf();
    engine::SceneObject* first = skinList      ? markedEntry()
                                 : regiestKova ? regiestKova->firstControl()
                                               : nullptr;
    events->setFirstSelected(first);
    // The focus frame shows at once: a player at three metres sees where OK will act before
    // pressing anything. Cleared first, so that the control hears a fresh select.
    events->setSelected(nullptr);
    events->setSelected(first);
}

engine::SceneObject* Page_Setting::markedEntry() const {
    const auto marked = selectDic.find(selectSkin);
    engine::SceneObject* marker = marked != selectDic.end() ? marked->second.get() : nullptr;
    engine::SceneObject* entry = marker != nullptr ? marker->parent() : nullptr;
    return entry != nullptr ? entry : m_firstEntry.get();
}
