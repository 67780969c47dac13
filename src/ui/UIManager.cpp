#include "ui/UIManager.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "core/GameState.h"
#include "core/LogManager.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/log/Log.h"
#include "engine/scene/Host.h"
#include "engine/scene/RectLayout.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Afterimage.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventDispatcher.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTransition.h"
#include "resources/ResourceLoadManager.h"

namespace {

constexpr const char* kUIRootPath = "UnAssetBundle/UIRoot";

/// The template the loader holds under `path`, if it is an object template.
std::shared_ptr<engine::ObjectTemplate> templateAt(const std::string& path) {
    ResourceLoadManager* loader = UIManager::resourceLoadManager().get();
    if (loader == nullptr) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<engine::ObjectTemplate>(loader->getRes(path));
}

/// "gameui/Page_Game" gives "Page_Game".
std::string fileStem(const std::string& path) {
    // Folders and only the last extension are dropped: "gameui/Page_Game.a.b" gives "Page_Game.a".
    return std::filesystem::path(path).stem().string();
}

/// At most this many missing paths are written out; the rest are counted.
constexpr size_t kMissingPathsNamed = 8;

std::string listed(const std::vector<std::string>& paths) {
    std::string text;
    for (size_t i = 0; i < paths.size() && i < kMissingPathsNamed; ++i) {
        text += (i == 0 ? "" : ", ") + paths[i];
    }
    if (paths.size() > kMissingPathsNamed) {
        text += " and " + std::to_string(paths.size() - kMissingPathsNamed) + " more";
    }
    return text;
}

/// Whether `pageTemplate` holds every node `page` finds below its visual; if not, the error
/// line names the template and what it lacks.
bool templateFitsPage(const engine::ObjectTemplate& pageTemplate, const UIBase& page,
                      const std::string& path) {
    const std::vector<std::string> missing = page.requiredNodes().missingIn(pageTemplate.root());
    if (missing.empty()) {
        return true;
    }
    engine::Log::error("the page template " + path + " lacks what " + page.sceneObject().name() +
                       " needs: " + listed(missing));
    return false;
}

// Null while no host is set; callers treat that as not ready.
engine::Scene* currentScene() {
    engine::Host* host = ServiceSlots::host();
    return host != nullptr ? &host->scene() : nullptr;
}

}  // namespace

// ---- the root -----------------------------------------------------------------------------

void UIManager::init(engine::Vec2 Resolution) {
    mReferenceResolution() = Resolution;
    if (_mUIRoot()) {
        return;
    }
    // The root brings its own dispatcher; a second one would steal the input.
    if (engine::Scene* scene = currentScene()) {
        std::vector<engine::Weak<engine::SceneObject>> owners;
        for (size_t i = 0; i < scene->rootCount(); ++i) {
            for (engine::EventDispatcher* dispatcher :
                 scene->root(i)->getComponentsInChildren<engine::EventDispatcher>(true)) {
                owners.emplace_back(&dispatcher->sceneObject());
            }
        }
        for (const auto& owner : owners) {
            if (owner) {
                owner->destroyImmediate();
            }
        }
    }
    if (ResourceLoadManager* loader = resourceLoadManager().get()) {
        loader->requestRes<engine::Asset>(kUIRootPath, engine::AssetKind::Any,
                                          &UIManager::onRootLoaded, std::any());
    }
}

void UIManager::onRootLoaded(std::any, eLoadedNotify loadedNotify) {
    // init called again before the first root arrived asks twice; one root is built.
    if (_mUIRoot()) {
        return;
    }
    if (loadedNotify != Load_OneSuccessfull) {
        noteFailedTemplate(kUIRootPath);
        return;
    }
    std::shared_ptr<engine::ObjectTemplate> rootTemplate = templateAt(kUIRootPath);
    engine::Scene* scene = currentScene();
    if (rootTemplate == nullptr) {
        engine::Log::error(std::string("the UI root ") + kUIRootPath +
                           " is not a scene object template");
        noteFailedTemplate(kUIRootPath);
        return;
    }
    if (scene == nullptr) {
        return;
    }
    std::unique_ptr<engine::SceneObject> clone = rootTemplate->clone();
    clone->setName("UIRoot");
    clone->keepAcrossScenes();
    engine::SceneObject& root = scene->addRoot(std::move(clone));
    _mUIRoot() = &root;
    engine::SceneObject* cameraObject = root.find("UICamera");
    mUICamera() = cameraObject != nullptr ? cameraObject->getComponent<engine::Camera>() : nullptr;
    engine::SceneObject* eventObject = root.find("EventSystem");
    eventSystem() =
        eventObject != nullptr ? eventObject->getComponent<engine::EventDispatcher>() : nullptr;
}

// ---- registration -------------------------------------------------------------------------

engine::SceneObject* UIManager::makeHolder(const std::string& name) {
    engine::Scene* scene = currentScene();
    if (scene == nullptr || !_mUIRoot()) {
        engine::Log::error("cannot add page " + name + ": the UI root is not loaded yet");
        return nullptr;
    }
    engine::SceneObject& holder = scene->createObject(name);
    holder.addComponent<engine::RectLayout>();
    return &holder;
}

void UIManager::registerHolder(engine::SceneObject& holder, UIBase& page,
                               const std::string& spath) {
    const engine::Weak<engine::SceneObject> holderHandle(&holder);
    const engine::Weak<UIBase> pageHandle(&page);
    holder.setParent(_mUIRoot().get());
    holder.transform().setLocalPosition({0, 0, 0});
    holder.transform().setLocalScale({1, 1, 1});
    _registUI(holder.name(), page);
    if (!holderHandle || !pageHandle) {
        return;
    }
    holder.setActive(false);
    mUIList().emplace_back(&holder);
    if (ResourceLoadManager* loader = resourceLoadManager().get()) {
        // A failure carries no parameter, so the path rides with the callback.
        loader->requestRes<engine::ObjectTemplate>(
            spath, engine::AssetKind::Any,
            [spath](std::any o, eLoadedNotify loadedNotify) {
                if (loadedNotify != Load_OneSuccessfull) {
                    engine::Log::error("the page template " + spath + " could not be loaded");
                    noteFailedTemplate(spath);
                    return;
                }
                _OnLoadedUIAddToRoot(std::move(o), loadedNotify);
            },
            std::any(spath));
    }
}

void UIManager::noteFailedTemplate(const std::string& path) {
    if (std::find(_failedTemplates().begin(), _failedTemplates().end(), path) ==
        _failedTemplates().end()) {
        _failedTemplates().push_back(path);
    }
}

void UIManager::_registUI(const std::string& uiname, UIBase& uiobj) {
    removeUIFromUIRoot(uiname);
    _mdicUIUnderRoot()[uiname] = &uiobj;
}

void UIManager::_OnLoadedUIAddToRoot(std::any o, eLoadedNotify loadedNotify) {
    if (loadedNotify != Load_OneSuccessfull) {
        return;
    }
    const std::string* path = std::any_cast<std::string>(&o);
    if (path == nullptr) {
        return;
    }
    std::shared_ptr<engine::ObjectTemplate> pageTemplate = templateAt(*path);
    const std::string key = fileStem(*path);
    UIBase* page = findPage(key);
    if (pageTemplate == nullptr || page == nullptr) {
        engine::Log::error("page template " + *path + " has no registered page or is not a " +
                           "scene object template");
        if (page != nullptr) {
            noteFailedTemplate(*path);
        }
        return;
    }
    // A page registered again while its first template request was in flight hears from
    // both requests; it takes one visual, once.
    if (page->mUIShowObj) {
        return;
    }
    // Checked before anything is cloned: a page without what it needs would show a black
    // screen or a title that can never start, so it stays without a visual, as if its
    // template had not loaded.
    if (!templateFitsPage(*pageTemplate, *page, *path)) {
        noteFailedTemplate(*path);
        return;
    }
    std::unique_ptr<engine::SceneObject> clone = pageTemplate->clone();
    clone->setName(key + "(Show)");
    clone->transform().setLocalPosition({0, 0, 0});
    engine::SceneObject& visual = page->sceneObject().addChild(std::move(clone));
    page->mUIShowObj = &visual;
    if (page->sceneObject().activeInHierarchy()) {
        fadeIn(*page);
    }
    const engine::Weak<UIBase> handle(page);
    page->_OnLoadedShowUI();
    if (handle) {
        page->OnAutoLoadedUIObj();
    }
    if (handle) {
        _DoCacheFunc(*page);
    }
}

// ---- loose pages --------------------------------------------------------------------------

engine::SceneObject* UIManager::makeLooseHolder(const std::string& path) {
    // A loose page needs a scene but no UI root. It enters neither the name map nor mUIList, so
    // lookups by name do not find it.
    engine::Scene* scene = currentScene();
    if (scene == nullptr) {
        return nullptr;
    }
    engine::SceneObject& holder = scene->createObject(path);
    holder.addComponent<engine::RectLayout>();
    return &holder;
}

void UIManager::requestLooseVisual(UIBase& page, const std::string& path) {
    if (ResourceLoadManager* loader = resourceLoadManager().get()) {
        loader->requestRes<engine::ObjectTemplate>(
            path, engine::AssetKind::Any, &UIManager::_OnLoadedUI,
            std::any(std::make_pair(engine::Weak<UIBase>(&page), path)));
    }
}

void UIManager::_OnLoadedUI(std::any o, eLoadedNotify loadedNotify) {
    if (loadedNotify != Load_OneSuccessfull) {
        return;
    }
    using Request = std::pair<engine::Weak<UIBase>, std::string>;
    const Request* request = std::any_cast<Request>(&o);
    if (request == nullptr || !request->first) {
        return;
    }
    UIBase& page = *request->first;
    std::shared_ptr<engine::ObjectTemplate> pageTemplate = templateAt(request->second);
    if (pageTemplate == nullptr || !templateFitsPage(*pageTemplate, page, request->second)) {
        return;
    }
    const std::string name = fileStem(request->second);
    page.sceneObject().setName(name);
    std::unique_ptr<engine::SceneObject> clone = pageTemplate->clone();
    clone->setName(name);
    clone->transform().setLocalScale({1, 1, 1});
    engine::SceneObject& visual = page.sceneObject().addChild(std::move(clone));
    page.mUIShowObj = &visual;
    const engine::Weak<UIBase> handle(&page);
    page._OnLoadedShowUI();
    if (handle) {
        page.OnAutoLoadedUIObj();
    }
}

// ---- opening, closing, calls --------------------------------------------------------------

UIBase* UIManager::findPage(std::string_view name) {
    auto found = _mdicUIUnderRoot().find(name);
    return found == _mdicUIUnderRoot().end() ? nullptr : found->second.get();
}

bool UIManager::openUI(std::string_view name) {
    UIBase* page = findPage(name);
    if (page == nullptr) {
        engine::Log::error("cannot open the page " + std::string(name) + ": it is not registered");
        return false;
    }
    openPage(page);
    return true;
}

bool UIManager::closeUIInRoot(std::string_view name) {
    UIBase* page = findPage(name);
    if (page == nullptr) {
        return false;
    }
    closePage(page, std::string(name));
    return true;
}

// True means that the page exists, not that the method ran: sendCall ignores an unknown method,
// refuses a wrong argument and queues a call that comes too early, and the result is true each
// time.
bool UIManager::setUIDoFunc(std::string_view name, const std::string& funcName, std::any param) {
    UIBase* page = findPage(name);
    if (page == nullptr) {
        engine::Log::error("cannot call " + funcName + " on the page " + std::string(name) +
                           ": it is not registered");
        return false;
    }
    sendCall(page, std::string(name), funcName, std::move(param));
    return true;
}

void UIManager::openPage(UIBase* page) {
    if (page == nullptr) {
        return;
    }
    const engine::Weak<UIBase> handle(page);
    engine::Log::info("打开了" + page->sceneObject().name());
    rememberFocus(*page);
    const bool wasShown = page->sceneObject().activeInHierarchy();
    page->sceneObject().setActive(true);
    if (!wasShown) {
        fadeIn(*page);
    }
    _SuperpositionUIList().push_back(handle);
    mCurOpenUI() = handle;
    if (handle) {
        page->refresh();
    }
    if (handle) {
        _DoCacheFunc(*page);
    }
}

void UIManager::closePage(UIBase* page, const std::string& name) {
    if (page == nullptr) {
        LogManager::LogError("closeUI failed! ==" + name + "== not found!");
        return;
    }
    const engine::Weak<UIBase> handle(page);
    leaveAfterimage(*page);
    page->sceneObject().setActive(false);
    if (!handle) {
        return;
    }
    engine::Log::info(page->sceneObject().name());
    auto found = std::find(_SuperpositionUIList().begin(), _SuperpositionUIList().end(), handle);
    if (found != _SuperpositionUIList().end()) {
        _SuperpositionUIList().erase(found);
    }
    if (!_SuperpositionUIList().empty()) {
        mCurOpenUI() = _SuperpositionUIList().back();
    }
    handFocusBack(*page);
}

// ---- transitions --------------------------------------------------------------------------

namespace {

/// The backdrop a page lays over the screen: a child of its visual that draws itself over
/// the whole of it and holds nothing else ("Mask" on the pages that cover the board).
engine::SceneObject* backdropOf(engine::SceneObject& visual) {
    for (size_t i = 0; i < visual.childCount(); ++i) {
        engine::SceneObject& child = *visual.child(i);
        const auto* layout = child.getComponent<engine::RectLayout>();
        const bool stretched = layout != nullptr && layout->anchorMin() == engine::Vec2{0, 0} &&
                               layout->anchorMax() == engine::Vec2{1, 1} &&
                               layout->sizeDelta() == engine::Vec2{0, 0};
        if (stretched && child.childCount() == 0 &&
            child.getComponent<engine::Graphic>() != nullptr) {
            return &child;
        }
    }
    return nullptr;
}

}  // namespace

void UIManager::fadeIn(UIBase& page) {
    engine::SceneObject* visual = page.mUIShowObj.get();
    if (visual == nullptr) {
        return;
    }
    // A page over another comes up whole on its first frame, where the player (and whoever
    // reads the page) finds every control as it will stay; only its backdrop dims the
    // screen in. A page of its own fades in whole.
    engine::SceneObject* backdrop = backdropOf(*visual);
    engine::UiTransition::fadeIn(backdrop != nullptr ? *backdrop : *visual, kOpenSeconds);
}

void UIManager::leaveAfterimage(UIBase& page) {
    engine::SceneObject* visual = page.mUIShowObj.get();
    engine::SceneObject* root = _mUIRoot().get();
    if (visual == nullptr || root == nullptr || !visual->activeInHierarchy()) {
        return;
    }
    const engine::Canvas* canvas = page._mCanvas.get();
    engine::Afterimage::leave(*visual, *root, canvas != nullptr ? canvas->sortingOrder() : 0,
                              kCloseSeconds);
}

void UIManager::showDialog(engine::SceneObject* dialog, bool shown) {
    if (dialog == nullptr || dialog->activeSelf() == shown) {
        return;
    }
    engine::SceneObject* root = _mUIRoot().get();
    if (!shown && root != nullptr) {
        // It melts away on the canvas it was drawn on, over what it leaves uncovered.
        int order = 0;
        for (const engine::SceneObject* at = dialog; at != nullptr; at = at->parent()) {
            if (const auto* canvas = at->getComponent<engine::Canvas>()) {
                order = canvas->sortingOrder();
                break;
            }
        }
        engine::Afterimage::leave(*dialog, *root, order, kCloseSeconds);
    }
    dialog->setActive(shown);
    if (shown && dialog->activeInHierarchy()) {
        engine::UiTransition::fadeIn(*dialog, kOpenSeconds);
    }
}

// ---- the remote's focus across pages ------------------------------------------------------

void UIManager::rememberFocus(UIBase& page) {
    // A page opened again while it shows keeps what it found the first time: its own
    // control holds the focus by now.
    if (page.sceneObject().activeSelf()) {
        return;
    }
    engine::EventDispatcher* events = eventSystem().get();
    page._mFocusBeforeOpen = events != nullptr ? events->selected() : nullptr;
}

void UIManager::handFocusBack(UIBase& page) {
    engine::EventDispatcher* events = eventSystem().get();
    engine::SceneObject* opener = page._mFocusBeforeOpen.get();
    page._mFocusBeforeOpen.reset();
    if (events == nullptr || opener == nullptr || !opener->activeInHierarchy()) {
        return;
    }
    // Something the closing page's own action chose for the focus (a page it opened, say)
    // stays; a focus left on the page that is gone is as good as none.
    engine::SceneObject* held = events->selected();
    if (held != nullptr && held->activeInHierarchy()) {
        return;
    }
    events->setSelected(opener);
}

void UIManager::sendCall(UIBase* page, const std::string& name, const std::string& funcName,
                         std::any param) {
    if (page == nullptr) {
        LogManager::LogError("该UI不存在于当前场景:" + name + "   func:" + funcName);
        return;
    }
    // The parameter is moved into the call here; from this point only call.param holds it.
    FuncInfo call(funcName, std::move(param));
    // Checked when asked for, not when delivered: a call that cannot run is refused at once,
    // where the caller is, instead of waiting for the page only to fail later.
    switch (page->uiHandlers().check(call.name, call.param)) {
        case UIHandlerTable::Outcome::NoSuchMethod:
            return;  // a page without the method ignores the call
        case UIHandlerTable::Outcome::WrongArgument:
            refuseCall(*page, name, call);
            return;
        case UIHandlerTable::Outcome::Called:
            break;
    }
    // A loaded page runs the call at once, even from within a delivery, and so ahead of calls
    // still queued.
    if (page->bShowUILoaded()) {
        invoke(*page, call);
        return;
    }
    queueFor(*page).push_back(std::move(call));
}

void UIManager::_DoCacheFunc(UIBase& ui) {
    const engine::Weak<UIBase> handle(&ui);
    PageCalls* queue = queueOf(ui);
    // Without this test, a first queued call that opens its own page would start a nested pass at
    // index 0, run itself again and never end.
    if (queue == nullptr || queue->delivering) {
        return;
    }
    queue->delivering = true;
    // Calls added while delivering are delivered in the same pass. The queue is looked up
    // again before each step and each entry copied out first, since a call may add to the
    // list, reorder the queues or take the page away.
    for (size_t i = 0; handle; ++i) {
        queue = queueOf(ui);
        if (queue == nullptr || i >= queue->calls.size()) {
            break;
        }
        const FuncInfo call = queue->calls[i];
        invoke(ui, call);
    }
    if (!handle) {
        return;
    }
    // Entries are cleared only after the pass, since removing them earlier would shift the index.
    // The last call may have dropped the queue, hence one more lookup; an emptied queue stays for
    // reuse by queueFor.
    if ((queue = queueOf(ui)) != nullptr) {
        queue->calls.clear();
        queue->delivering = false;
    }
}

UIManager::PageCalls* UIManager::queueOf(const UIBase& page) {
    for (PageCalls& queue : _mdicUIFuncCache()) {
        if (queue.page.get() == &page) {
            return &queue;
        }
    }
    return nullptr;
}

std::vector<FuncInfo>* UIManager::_callsFor(const UIBase& page) {
    PageCalls* queue = queueOf(page);
    return queue != nullptr ? &queue->calls : nullptr;
}

std::vector<FuncInfo>& UIManager::queueFor(UIBase& page) {
    if (std::vector<FuncInfo>* calls = _callsFor(page)) {
        return *calls;
    }
    std::erase_if(_mdicUIFuncCache(), [](const PageCalls& queue) { return !queue.page; });
    _mdicUIFuncCache().push_back({engine::Weak<UIBase>(&page), {}});
    return _mdicUIFuncCache().back().calls;
}

void UIManager::_dropCalls(const UIBase& page) {
    std::erase_if(_mdicUIFuncCache(), [&page](const PageCalls& queue) {
        return !queue.page || queue.page.get() == &page;
    });
}

void UIManager::invoke(UIBase& page, const FuncInfo& call) {
    // A wrong argument means that the method did not run, so the page still exists for the error
    // line. After a call that ran, the page may be gone and is not touched. An unknown method
    // stays silent, as in sendCall.
    if (page.uiHandlers().invoke(page, call.name, call.param) ==
        UIHandlerTable::Outcome::WrongArgument) {
        refuseCall(page, page.sceneObject().name(), call);
    }
}

void UIManager::refuseCall(const UIBase& page, const std::string& name, const FuncInfo& call) {
    engine::Log::error("call \"" + call.name + "\" to page " + name +
                       " refused: " + page.uiHandlers().mismatch(call.name, call.param));
}

// ---- removal ------------------------------------------------------------------------------

void UIManager::removeUIFromUIRoot(const std::string& uiname) {
    auto found = _mdicUIUnderRoot().find(uiname);
    if (found == _mdicUIUnderRoot().end()) {
        return;
    }
    const engine::Weak<UIBase> handle = found->second;
    _mdicUIUnderRoot().erase(found);
    UIBase* page = handle.get();
    if (page == nullptr) {
        forgetPage(handle);
        return;
    }
    // Its calls go first: the page's own release may end it, and nothing queued for it may
    // outlive it.
    _dropCalls(*page);
    const engine::Weak<engine::SceneObject> holder(&page->sceneObject());
    page->OnAutoRelease();
    forgetPage(handle);
    if (holder) {
        holder->destroyImmediate();
    }
}

void UIManager::forgetPage(const engine::Weak<UIBase>& page) {
    // Pages that are already gone read as empty handles and are forgotten as well.
    const UIBase* target = page.get();
    auto gone = [target](const engine::Weak<UIBase>& entry) {
        return !entry || entry.get() == target;
    };
    std::erase_if(_SuperpositionUIList(), gone);
    if (gone(mCurOpenUI())) {
        mCurOpenUI() =
            _SuperpositionUIList().empty() ? engine::Weak<UIBase>() : _SuperpositionUIList().back();
    }
    const engine::SceneObject* holder = target != nullptr ? &target->sceneObject() : nullptr;
    std::erase_if(mUIList(), [holder](const engine::Weak<engine::SceneObject>& entry) {
        return !entry || entry.get() == holder;
    });
}

void UIManager::resetPages() {
    state() = State();
}

UIManager::State& UIManager::state() {
    return GameState::current().part<State>();
}

engine::Weak<engine::SceneObject>& UIManager::_mUIRoot() {
    return state()._mUIRoot;
}

std::map<std::string, engine::Weak<UIBase>, std::less<>>& UIManager::_mdicUIUnderRoot() {
    return state()._mdicUIUnderRoot;
}

std::vector<engine::Weak<UIBase>>& UIManager::_SuperpositionUIList() {
    return state()._SuperpositionUIList;
}

engine::Weak<engine::Camera>& UIManager::mUICamera() {
    return state().mUICamera;
}

engine::Vec2& UIManager::mReferenceResolution() {
    return state().mReferenceResolution;
}

engine::Weak<UIBase>& UIManager::mCurOpenUI() {
    return state().mCurOpenUI;
}

engine::Weak<engine::EventDispatcher>& UIManager::eventSystem() {
    return state().eventSystem;
}

std::vector<UIManager::PageCalls>& UIManager::_mdicUIFuncCache() {
    return state()._mdicUIFuncCache;
}

std::vector<engine::Weak<engine::SceneObject>>& UIManager::mUIList() {
    return state().mUIList;
}

std::vector<std::string>& UIManager::_failedTemplates() {
    return state()._failedTemplates;
}

// For example "N4game8Page_EndE" demangles to "game::Page_End" and gives "Page_End"; a class
// outside any namespace has no separator and is returned whole. If demangling fails, the mangled
// name serves instead.
std::string UIManager::simpleTypeName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    // __cxa_demangle allocates the text with malloc and leaves it to the caller, so it is freed
    // once copied; free accepts null after a failure.
    std::free(demangled);
    const size_t separator = name.rfind("::");
    return separator == std::string::npos ? name : name.substr(separator + 2);
}
