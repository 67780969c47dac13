#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ServiceSlots.h"
#include "engine/base/Vectors.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"
#include "resources/eLoadedNotify.h"
#include "ui/FuncInfo.h"
#include "ui/UIBase.h"

namespace engine {
class Camera;
class EventDispatcher;
}  // namespace engine

/// The page manager: owns the UI root, registers pages under it, opens and closes them,
/// knows the page on top, and delivers calls to pages by method name once they have loaded.
/// Its service slots (`UIManager::musicManager()` and so on) come from ServiceSlots, at the
/// bottom of the game's folders.
class UIManager : public ServiceSlots {
public:
    // ---- pages ----------------------------------------------------------------------------
    /// The calls waiting for one page.
    struct PageCalls {
        engine::Weak<UIBase> page;
        std::vector<FuncInfo> calls;
        /// The calls are being delivered: a delivery asked for meanwhile (a call that opens
        /// its own page) is left to the pass under way, which also takes calls added to it.
        bool delivering = false;
    };
    /// The pages and the root, as the current game state holds them.
    struct State {
        engine::Weak<engine::SceneObject> _mUIRoot;
        std::map<std::string, engine::Weak<UIBase>, std::less<>> _mdicUIUnderRoot;
        std::vector<engine::Weak<UIBase>> _SuperpositionUIList;
        engine::Weak<engine::Camera> mUICamera;
        engine::Vec2 mReferenceResolution{1280, 720};
        engine::Weak<UIBase> mCurOpenUI;
        engine::Weak<engine::EventDispatcher> eventSystem;
        std::vector<PageCalls> _mdicUIFuncCache;
        std::vector<engine::Weak<engine::SceneObject>> mUIList;
        std::vector<std::string> _failedTemplates;
    };

    /// The UI root, once its template has loaded.
    static engine::Weak<engine::SceneObject>& _mUIRoot();
    /// Registered pages by class name.
    static std::map<std::string, engine::Weak<UIBase>, std::less<>>& _mdicUIUnderRoot();
    /// Open pages in the order they were opened; the last is on top.
    static std::vector<engine::Weak<UIBase>>& _SuperpositionUIList();
    /// The camera every page canvas is bound to.
    static engine::Weak<engine::Camera>& mUICamera();
    /// The design resolution.
    static engine::Vec2& mReferenceResolution();
    /// The page on top.
    static engine::Weak<UIBase>& mCurOpenUI();
    /// The input event dispatcher of the UI root.
    static engine::Weak<engine::EventDispatcher>& eventSystem();
    /// Calls waiting per page, in the order they were asked for. Keyed by a weak handle: a
    /// page's calls go with the page, and a new page never inherits those of one that is gone.
    static std::vector<PageCalls>& _mdicUIFuncCache();
    /// Every page holder made by addUIToRoot, in creation order.
    static std::vector<engine::Weak<engine::SceneObject>>& mUIList();
    /// The template paths of the UI root and of registered pages that could not be loaded
    /// (or are no object template, or lack a node their page finds), in the order they
    /// failed: such a page never shows.
    static std::vector<std::string>& _failedTemplates();

    /// How long a page takes to come in and to go, in seconds: short enough that nobody
    /// waits for it, and input reaches the page on top at once all the same. Going is the
    /// quicker: the player has already moved on to what is under it.
    static constexpr float kOpenSeconds = 0.15f;
    static constexpr float kCloseSeconds = 0.08f;

    UIManager() = default;

    /// Stores the design resolution and builds the UI root.
    static void init(engine::Vec2 Resolution);

    /// Registers a page of class T and starts loading its template from `spath`.
    template <class T>
    static void addUIToRoot(const std::string& spath) {
        if (_getUIUnderRoot<T>() != nullptr) {
            return;
        }
        engine::SceneObject* holder = makeHolder(pageName<T>());
        if (holder == nullptr) {
            return;
        }
        T& page = holder->addComponent<T>();
        registerHolder(*holder, page, spath);
    }

    /// Shows the registered page of class T.
    template <class T>
    static void openUI() {
        openPage(findPage(pageName<T>()));
    }

    /// Hides the registered page of class T.
    template <class T>
    static void closeUIInRoot() {
        closePage(_getUIUnderRoot<T>(), pageName<T>());
    }

    /// Shows or hides a dialog inside a page (a prompt over its title, say) with the pages'
    /// own transitions: it comes in whole, and goes as a picture that melts away.
    static void showDialog(engine::SceneObject* dialog, bool shown);

    /// The same by page name, for pages whose class the caller does not know; false (and an
    /// error line naming the page) when no page of that name is registered.
    static bool openUI(std::string_view name);
    static bool closeUIInRoot(std::string_view name);
    static bool setUIDoFunc(std::string_view name, const std::string& funcName, std::any param);

    /// Calls the method `funname` of the page now, or once its visual has loaded.
    template <class T>
    static void setUIDoFunc(const std::string& funname) {
        setUIDoFunc<T>(funname, std::any());
    }
    template <class T>
    static void setUIDoFunc(const std::string& funcName, std::any param) {
        sendCall(_getUIUnderRoot<T>(), pageName<T>(), funcName, std::move(param));
    }

    /// A page of class T is registered and its holder is active in the scene.
    template <class T>
    static bool checkTargetUIActive() {
        UIBase* page = findPage(pageName<T>());
        return page != nullptr && page->sceneObject().activeInHierarchy();
    }

    /// Builds an unregistered page and starts loading its template; the page comes back at
    /// once, before its visual exists.
    template <class T>
    static T* createUI(const std::string& path) {
        engine::SceneObject* holder = makeLooseHolder(path);
        if (holder == nullptr) {
            return nullptr;
        }
        T& page = holder->addComponent<T>();
        requestLooseVisual(page, path);
        return &page;
    }

    /// Releases and destroys a registered page.
    static void removeUIFromUIRoot(const std::string& uiname);

    /// The page registered under the name of T, if it is a T.
    template <class T>
    static T* _getUIUnderRoot() {
        return dynamic_cast<T*>(findPage(pageName<T>()));
    }
    static void _registUI(const std::string& uiname, UIBase& uiobj);
    static void _DoCacheFunc(UIBase& ui);
    /// The calls waiting for `page` (an emptied list stays), or nullptr when it never had any.
    static std::vector<FuncInfo>* _callsFor(const UIBase& page);
    /// Forgets the calls waiting for `page`, and those of every page that is gone.
    static void _dropCalls(const UIBase& page);
    static void _OnLoadedUIAddToRoot(std::any o, eLoadedNotify loadedNotify);
    static void _OnLoadedUI(std::any o, eLoadedNotify loadedNotify);

    /// The simple class name of a page class ("Page_Game").
    template <class T>
    static std::string pageName() {
        return simpleTypeName(typeid(T).name());
    }

    /// Forgets every page and the root, for a fresh App (the service slots stay as they are).
    static void resetPages();

private:
    static State& state();
    static std::string simpleTypeName(const char* mangled);
    static UIBase* findPage(std::string_view name);
    static engine::SceneObject* makeHolder(const std::string& name);
    static engine::SceneObject* makeLooseHolder(const std::string& path);
    static void registerHolder(engine::SceneObject& holder, UIBase& page, const std::string& spath);
    static void requestLooseVisual(UIBase& page, const std::string& path);
    static void openPage(UIBase* page);
    static void closePage(UIBase* page, const std::string& name);
    static void rememberFocus(UIBase& page);
    /// The page's picture comes in, or melts away over what is under it.
    static void fadeIn(UIBase& page);
    static void leaveAfterimage(UIBase& page);
    static void handFocusBack(UIBase& page);
    static void sendCall(UIBase* page, const std::string& name, const std::string& funcName,
                         std::any param);
    static void invoke(UIBase& page, const FuncInfo& call);
    static void refuseCall(const UIBase& page, const std::string& name, const FuncInfo& call);
    static std::vector<FuncInfo>& queueFor(UIBase& page);
    static PageCalls* queueOf(const UIBase& page);
    static void forgetPage(const engine::Weak<UIBase>& page);
    static void onRootLoaded(std::any o, eLoadedNotify loadedNotify);
    static void noteFailedTemplate(const std::string& path);
};
