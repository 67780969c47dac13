#include "ui/UIManager.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "core/LogManager.h"
#include "engine/app/App.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/log/Log.h"
#include "engine/scene/RectLayout.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventDispatcher.h"
#include "resources/ResourceLoadManager.h"

namespace {

constexpr const char* kUIRootPath = "UnAssetBundle/UIRoot";

/// The template the loader holds under `path`, if it is an object template.
std::shared_ptr<engine::ObjectTemplate> templateAt(const std::string& path) {
    ResourceLoadManager* loader = UIManager::resourceLoadManager.get();
    if (loader == nullptr) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<engine::ObjectTemplate>(loader->getRes(path));
}

/// "gameui/Page_Game" gives "Page_Game".
std::string fileStem(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

engine::Scene* currentScene() {
    engine::App* app = engine::App::current();
    return app != nullptr ? &app->scene() : nullptr;
}

}  // namespace

// ---- the root -----------------------------------------------------------------------------

void UIManager::init(engine::Vec2 Resolution) {
    mReferenceResolution = Resolution;
    if (_mUIRoot) {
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
    if (ResourceLoadManager* loader = resourceLoadManager.get()) {
        loader->requestRes<engine::Asset>(kUIRootPath, engine::AssetKind::Any,
                                          &UIManager::onRootLoaded, std::any());
    }
}

void UIManager::onRootLoaded(std::any, eLoadedNotify loadedNotify) {
    if (loadedNotify != Load_OneSuccessfull) {
        return;
    }
    std::shared_ptr<engine::ObjectTemplate> rootTemplate = templateAt(kUIRootPath);
    engine::Scene* scene = currentScene();
    if (rootTemplate == nullptr || scene == nullptr) {
        return;
    }
    std::unique_ptr<engine::SceneObject> clone = rootTemplate->clone();
    clone->setName("UIRoot");
    clone->keepAcrossScenes();
    engine::SceneObject& root = scene->addRoot(std::move(clone));
    _mUIRoot = &root;
    engine::SceneObject* cameraObject = root.find("UICamera");
    mUICamera = cameraObject != nullptr ? cameraObject->getComponent<engine::Camera>() : nullptr;
    engine::SceneObject* eventObject = root.find("EventSystem");
    eventSystem =
        eventObject != nullptr ? eventObject->getComponent<engine::EventDispatcher>() : nullptr;
}

// ---- registration -------------------------------------------------------------------------

engine::SceneObject* UIManager::makeHolder(const std::string& name) {
    engine::Scene* scene = currentScene();
    if (scene == nullptr || !_mUIRoot) {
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
    holder.setParent(_mUIRoot.get());
    holder.transform().setLocalPosition({0, 0, 0});
    holder.transform().setLocalScale({1, 1, 1});
    _registUI(holder.name(), page);
    if (!holderHandle || !pageHandle) {
        return;
    }
    holder.setActive(false);
    mUIList.emplace_back(&holder);
    if (ResourceLoadManager* loader = resourceLoadManager.get()) {
        loader->requestRes<engine::ObjectTemplate>(
            spath, engine::AssetKind::Any, &UIManager::_OnLoadedUIAddToRoot, std::any(spath));
    }
}

void UIManager::_registUI(const std::string& uiname, UIBase& uiobj) {
    removeUIFromUIRoot(uiname);
    _mdicUIUnderRoot[uiname] = &uiobj;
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
        return;
    }
    std::unique_ptr<engine::SceneObject> clone = pageTemplate->clone();
    clone->setName(key + "(Show)");
    clone->transform().setLocalPosition({0, 0, 0});
    engine::SceneObject& visual = page->sceneObject().addChild(std::move(clone));
    page->mUIShowObj = &visual;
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
    engine::Scene* scene = currentScene();
    if (scene == nullptr) {
        return nullptr;
    }
    engine::SceneObject& holder = scene->createObject(path);
    holder.addComponent<engine::RectLayout>();
    return &holder;
}

void UIManager::requestLooseVisual(UIBase& page, const std::string& path) {
    if (ResourceLoadManager* loader = resourceLoadManager.get()) {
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
    if (pageTemplate == nullptr) {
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
    auto found = _mdicUIUnderRoot.find(name);
    return found == _mdicUIUnderRoot.end() ? nullptr : found->second.get();
}

void UIManager::openPage(UIBase* page) {
    if (page == nullptr) {
        return;
    }
    const engine::Weak<UIBase> handle(page);
    engine::Log::info("打开了" + page->sceneObject().name());
    page->sceneObject().setActive(true);
    _SuperpositionUIList.push_back(handle);
    mCurOpenUI = handle;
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
    page->sceneObject().setActive(false);
    if (!handle) {
        return;
    }
    engine::Log::info(page->sceneObject().name());
    auto found = std::find(_SuperpositionUIList.begin(), _SuperpositionUIList.end(), handle);
    if (found != _SuperpositionUIList.end()) {
        _SuperpositionUIList.erase(found);
    }
    if (!_SuperpositionUIList.empty()) {
        mCurOpenUI = _SuperpositionUIList.back();
    }
}

void UIManager::sendCall(UIBase* page, const std::string& name, const std::string& funcName,
                         std::any param) {
    if (page == nullptr) {
        LogManager::LogError("该UI不存在于当前场景:" + name + "   func:" + funcName);
        return;
    }
    FuncInfo call(funcName, std::move(param));
    if (page->bShowUILoaded()) {
        invoke(*page, call);
        return;
    }
    _mdicUIFuncCache[page].push_back(std::move(call));
}

void UIManager::_DoCacheFunc(UIBase& ui) {
    const engine::Weak<UIBase> handle(&ui);
    auto found = _mdicUIFuncCache.find(&ui);
    if (found == _mdicUIFuncCache.end()) {
        return;
    }
    // Calls added while delivering are delivered in the same pass; copy each entry out
    // first, since a call may add to the very list being walked.
    for (size_t i = 0; handle && i < _mdicUIFuncCache[&ui].size(); ++i) {
        const FuncInfo call = _mdicUIFuncCache[&ui][i];
        invoke(ui, call);
    }
    if (handle) {
        _mdicUIFuncCache[&ui].clear();
    }
}

void UIManager::invoke(UIBase& page, const FuncInfo& call) {
    // A page without the method ignores the call; an argument of the wrong type is a
    // programming slip worth a line in the log.
    if (page.uiHandlers().invoke(page, call.name, call.param) ==
        UIHandlerTable::Outcome::WrongArgument) {
        engine::Log::error("call " + call.name + " on " + page.sceneObject().name() +
                           " has an argument of another type; ignored");
    }
}

// ---- removal ------------------------------------------------------------------------------

void UIManager::removeUIFromUIRoot(const std::string& uiname) {
    auto found = _mdicUIUnderRoot.find(uiname);
    if (found == _mdicUIUnderRoot.end()) {
        return;
    }
    const engine::Weak<UIBase> handle = found->second;
    _mdicUIUnderRoot.erase(found);
    UIBase* page = handle.get();
    if (page == nullptr) {
        return;
    }
    page->OnAutoRelease();
    if (!handle) {
        return;
    }
    // Nothing may keep the page once it is gone.
    std::erase(_SuperpositionUIList, handle);
    if (mCurOpenUI == handle) {
        mCurOpenUI =
            _SuperpositionUIList.empty() ? engine::Weak<UIBase>() : _SuperpositionUIList.back();
    }
    _mdicUIFuncCache.erase(page);
    engine::SceneObject& holder = page->sceneObject();
    std::erase(mUIList, engine::Weak<engine::SceneObject>(&holder));
    holder.destroyImmediate();
}

void UIManager::resetPages() {
    _mUIRoot.reset();
    _mdicUIUnderRoot.clear();
    _SuperpositionUIList.clear();
    mUICamera.reset();
    mReferenceResolution = {1280, 720};
    mCurOpenUI.reset();
    eventSystem.reset();
    _mdicUIFuncCache.clear();
    mUIList.clear();
}

void UIManager::resetStatics() {
    resourceLoadManager.reset();
    assetLoadManager.reset();
    musicManager.reset();
    Pool.reset();
    voiceRoot.reset();
    resetPages();
}

std::string UIManager::simpleTypeName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    const size_t separator = name.rfind("::");
    return separator == std::string::npos ? name : name.substr(separator + 2);
}
