// Pages under the UI root: registration, loading, opening and closing, calls by name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventDispatcher.h"
#include "engine/ui/Text.h"
#include "ui/UIManager.h"
#include "ui/UiWorld.h"

namespace {

/// What the test pages saw, in order.
std::vector<std::string> g_events;
/// Page_Alpha's release destroys its own holder, as a page that tears itself down would.
bool g_destroyOnRelease = false;

/// A page that records its lifecycle and the calls it receives.
class Page_Alpha : public UIBase {
public:
    void OnAutoLoadedUIObj() override {
        // Recorded before the base step runs, so whatever that step sets off stands after "loaded"
        // in the list.
        g_events.push_back("loaded");
        OnLoadedUIObj();
    }
    void refresh() override {
        // Two different words let a test see whether the page was opened before or after its
        // visual arrived.
        g_events.push_back(bShowUILoaded() ? "refresh" : "refresh-unloaded");
    }
    void OnAutoRelease() override {
        OnRelease();
        // Recorded before the holder may be destroyed, since destroying it runs onDisable, which
        // adds "hidden"; the list thus shows the release coming first.
        g_events.push_back("released");
        if (g_destroyOnRelease) {
            // The component belongs to the holder and dies with it, so no member may be touched
            // from here on.
            sceneObject().destroyImmediate();  // the page is gone after this line
        }
    }
    void OnRelease() override {}
    void setData(int score) { g_events.push_back("setData " + std::to_string(score)); }
    void ping() { g_events.push_back("ping"); }
    /// A call that brings its own page up, as a page showing itself once its data is in.
    void showSelf() {
        g_events.push_back("showSelf");
        // Opening a page also delivers its waiting calls, so this runs a delivery inside a
        // delivery when showSelf was itself queued.
        UIManager::openUI<Page_Alpha>();
    }

    // Maps the names used by setUIDoFunc to methods. The table is a local static: it is built on
    // the first call and shared by all pages of the class, and the returned reference stays good.
    const UIHandlerTable& uiHandlers() const override {
        static const UIHandlerTable table = UIHandlerTable()
                                                .add("setData", &Page_Alpha::setData)
                                                .add("ping", &Page_Alpha::ping)
                                                .add("showSelf", &Page_Alpha::showSelf);
        return table;
    }

protected:
    // Runs when the holder is switched off and also when an active holder is destroyed, so
    // "hidden" appears for closing and for removal.
    void onDisable() override { g_events.push_back("hidden"); }
};

/// A page whose visual has no canvas.
class Page_Beta : public UIBase {
public:
    void OnAutoRelease() override {}
    void OnRelease() override {}
};

/// Never registered.
class Page_Missing : public UIBase {
public:
    void OnAutoRelease() override {}
    void OnRelease() override {}
};

class UIManagerTest : public UiWorld {
protected:
    void SetUp() override {
        // These are globals and outlast a test, so they are reset before the base class builds the
        // UI.
        g_events.clear();
        g_destroyOnRelease = false;
        UiWorld::SetUp();
    }

    // The page component exists as soon as the class is registered, so the pointer can be used
    // before the visual is there.
    Page_Alpha* addAlpha() {
        UIManager::addUIToRoot<Page_Alpha>("gameui/Page_Alpha");
        return UIManager::_getUIUnderRoot<Page_Alpha>();
    }

    // A failed ASSERT here leaves just this helper; the calling test records the failure but goes
    // on with its next line.
    void waitLoaded(UIBase* page) {
        ASSERT_TRUE(app->runUntil([&] { return page->bShowUILoaded(); }))
            << "the page never loaded";
    }
};

TEST_F(UIManagerTest, RegisteringMakesAHiddenHolderAndLoadsTheVisualLater) {
    Page_Alpha* page = addAlpha();
    ASSERT_NE(page, nullptr);
    engine::SceneObject& holder = page->sceneObject();
    EXPECT_EQ(holder.name(), "Page_Alpha");
    EXPECT_EQ(holder.parent(), UIManager::_mUIRoot().get());
    EXPECT_FALSE(holder.activeSelf());
    ASSERT_EQ(UIManager::mUIList().size(), 1u);
    EXPECT_EQ(UIManager::mUIList()[0].get(), &holder);
    EXPECT_FALSE(page->bShowUILoaded()) << "bundle templates arrive on a later frame";
    // The holder was active when the page was added, so its deactivation ran once.
    EXPECT_EQ(g_events, std::vector<std::string>({"hidden"}));

    waitLoaded(page);
    engine::SceneObject* visual = page->mUIShowObj.get();
    ASSERT_NE(visual, nullptr);
    // The visual is a separate child of the holder, named after it with "(Show)" added. The holder
    // can therefore be switched on and off, and take calls, while the visual is still missing.
    EXPECT_EQ(visual->name(), "Page_Alpha(Show)");
    EXPECT_EQ(visual->parent(), &holder);
    EXPECT_EQ(g_events.back(), "loaded");
}

TEST_F(UIManagerTest, TheLoadedVisualGetsItsCanvasOrderCameraAndControlMaps) {
    Page_Alpha* page = addAlpha();
    waitLoaded(page);
    engine::Canvas* canvas = page->_mCanvas.get();
    ASSERT_NE(canvas, nullptr);
    // The order the canvas came with is kept as the base, and later orders are added to it.
    EXPECT_EQ(page->_miOriginOder, 2);
    EXPECT_EQ(canvas->sortingOrder(), 2);
    EXPECT_EQ(canvas->camera().get(), UIManager::mUICamera().get());
    EXPECT_NE(UIManager::mUICamera().get(), nullptr);

    // Btn_Ok carries both a button and an image, so it is listed in both maps under the same name.
    EXPECT_EQ(page->mDicBtns.count("Btn_Ok"), 1u);
    EXPECT_EQ(page->mDicImages.count("Btn_Ok"), 1u);
    EXPECT_EQ(page->mDicImages.count("Img_Icon"), 1u) << "inactive controls are collected too";
    ASSERT_EQ(page->mDicTexts.count("Txt_Title"), 1u);
    // Of two texts with one name, the first in depth-first order wins.
    EXPECT_EQ(page->mDicTexts["Txt_Title"]->getComponent<engine::Text>()->text(), "one");

    page->setCanvasOder(5);
    EXPECT_EQ(canvas->sortingOrder(), 7);
    // The new order replaces the old one instead of adding up: 2 + 1 = 3, not 7 + 1.
    page->setCanvasOder(1);
    EXPECT_EQ(canvas->sortingOrder(), 3);
}

// The request is remembered while there is no canvas to take it, and is added to the canvas's own
// order on arrival: 2 + 4 = 6.
TEST_F(UIManagerTest, AnOrderAskedForBeforeTheVisualIsAppliedWhenItArrives) {
    Page_Alpha* page = addAlpha();
    page->setCanvasOder(4);
    waitLoaded(page);
    EXPECT_EQ(page->_mCanvas->sortingOrder(), 6);
}

TEST_F(UIManagerTest, AVisualWithoutCanvasStillGetsItsControlMaps) {
    UIManager::addUIToRoot<Page_Beta>("gameui/Page_Beta");
    Page_Beta* page = UIManager::_getUIUnderRoot<Page_Beta>();
    waitLoaded(page);
    // A missing canvas is an accepted state: the pointer stays null, and the collecting of
    // controls must not depend on it.
    EXPECT_EQ(page->_mCanvas.get(), nullptr);
    EXPECT_EQ(page->mDicBtns.count("Btn_Back"), 1u);
}

// The second registration must neither replace the component, which would leave first dangling,
// nor add a second holder or list entry.
TEST_F(UIManagerTest, RegisteringAClassTwiceChangesNothing) {
    Page_Alpha* first = addAlpha();
    UIManager::addUIToRoot<Page_Alpha>("gameui/Page_Alpha");
    EXPECT_EQ(UIManager::_getUIUnderRoot<Page_Alpha>(), first);
    EXPECT_EQ(UIManager::mUIList().size(), 1u);
    EXPECT_EQ(UIManager::_mUIRoot()->childCount(), 3u) << "camera, event system, one holder";
}

TEST_F(UIManagerTest, OpeningTwiceListsThePageTwiceAndOneCloseRemovesOneEntry) {
    Page_Alpha* page = addAlpha();
    waitLoaded(page);
    engine::LogCapture log;
    UIManager::openUI<Page_Alpha>();
    UIManager::openUI<Page_Alpha>();
    EXPECT_EQ(log.count("打开了Page_Alpha"), 2);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "refresh"), 2);
    // The list of open pages records openings, not pages, so one page can stand in it twice.
    EXPECT_EQ(UIManager::_SuperpositionUIList().size(), 2u);
    EXPECT_TRUE(UIManager::checkTargetUIActive<Page_Alpha>());

    // One close hides the page although an earlier opening is still listed. That remaining entry
    // is the same page, so it stays the current one while hidden.
    UIManager::closeUIInRoot<Page_Alpha>();
    EXPECT_FALSE(page->sceneObject().activeSelf());
    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Alpha>());
    EXPECT_EQ(UIManager::_SuperpositionUIList().size(), 1u);
    EXPECT_EQ(UIManager::mCurOpenUI().get(), page);
}

TEST_F(UIManagerTest, ClosingTheTopPageMakesThePreviousOneCurrent) {
    Page_Alpha* alpha = addAlpha();
    UIManager::addUIToRoot<Page_Beta>("gameui/Page_Beta");
    Page_Beta* beta = UIManager::_getUIUnderRoot<Page_Beta>();
    // Neither visual is awaited: the order of open pages is kept by their components and does not
    // depend on loading.
    UIManager::openUI<Page_Alpha>();
    UIManager::openUI<Page_Beta>();
    EXPECT_EQ(UIManager::mCurOpenUI().get(), beta);
    UIManager::closeUIInRoot<Page_Beta>();
    EXPECT_EQ(UIManager::mCurOpenUI().get(), alpha);
    UIManager::closeUIInRoot<Page_Alpha>();
    EXPECT_TRUE(UIManager::_SuperpositionUIList().empty());
    // Closing the last page empties the list but does not clear the current page, so a non-null
    // mCurOpenUI does not prove that a page is showing.
    EXPECT_EQ(UIManager::mCurOpenUI().get(), alpha) << "the last closed page stays current";
}

// Opening, closing and calling a class that was never registered must all pass without effect: no
// opening is logged and no list entry is made.
TEST_F(UIManagerTest, UnregisteredPagesAreIgnored) {
    engine::LogCapture log;
    UIManager::openUI<Page_Missing>();
    UIManager::closeUIInRoot<Page_Missing>();
    UIManager::setUIDoFunc<Page_Missing>("setData", 120);
    EXPECT_FALSE(log.contains("打开了"));
    EXPECT_TRUE(UIManager::_SuperpositionUIList().empty());
    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Missing>());
}

TEST_F(UIManagerTest, CallsBeforeTheLoadWaitAndRunInOrderAfterIt) {
    Page_Alpha* page = addAlpha();
    // Both calls come before the visual, so they are queued for the page and run in the order they
    // were made, after "loaded".
    UIManager::setUIDoFunc<Page_Alpha>("setData", 120);
    UIManager::setUIDoFunc<Page_Alpha>("ping");
    EXPECT_EQ(g_events, std::vector<std::string>({"hidden"})) << "nothing runs before the load";
    waitLoaded(page);
    EXPECT_EQ(g_events, std::vector<std::string>({"hidden", "loaded", "setData 120", "ping"}));
    // The queue is emptied but its entry remains, so the lookup gives an empty queue and not null.
    ASSERT_NE(UIManager::_callsFor(*page), nullptr);
    EXPECT_TRUE(UIManager::_callsFor(*page)->empty());

    UIManager::setUIDoFunc<Page_Alpha>("setData", 7);
    EXPECT_EQ(g_events.back(), "setData 7") << "a loaded page is called at once";
}

TEST_F(UIManagerTest, ACallThatOpensItsOwnPageDoesNotDeliverTheQueueAgain) {
    Page_Alpha* page = addAlpha();
    UIManager::setUIDoFunc<Page_Alpha>("setData", 1);
    // When the queue is delivered, this call opens the page, and opening would deliver the same
    // queue again. Each call has to be taken out before it runs, or setData 1 would repeat and
    // showSelf would call itself without end.
    UIManager::setUIDoFunc<Page_Alpha>("showSelf");
    UIManager::setUIDoFunc<Page_Alpha>("setData", 2);
    // Drops the "hidden" from registering, so the list below starts with the load.
    g_events.clear();

    waitLoaded(page);

    // The refresh comes from the opening inside showSelf. The last call waits until showSelf has
    // returned and runs once, so the order of the queue holds.
    EXPECT_EQ(g_events, std::vector<std::string>(
                            {"loaded", "setData 1", "showSelf", "refresh", "setData 2"}));
    ASSERT_NE(UIManager::_callsFor(*page), nullptr);
    EXPECT_TRUE(UIManager::_callsFor(*page)->empty());
}

TEST_F(UIManagerTest, OpeningBeforeTheLoadDeliversTheCallsCachedSoFar) {
    Page_Alpha* page = addAlpha();
    UIManager::setUIDoFunc<Page_Alpha>("setData", 1);
    // Opening delivers at once what waits, even without a visual: setData 1 runs before "loaded".
    UIManager::openUI<Page_Alpha>();
    // The page is still not loaded, so a call made after the opening waits again and runs only
    // once the visual is in.
    UIManager::setUIDoFunc<Page_Alpha>("setData", 2);
    waitLoaded(page);
    EXPECT_EQ(g_events, std::vector<std::string>(
                            {"hidden", "refresh-unloaded", "setData 1", "loaded", "setData 2"}));
}

TEST_F(UIManagerTest, UnknownMethodsAreIgnoredSilently) {
    Page_Alpha* page = addAlpha();
    waitLoaded(page);
    // Cleared after the load, so any event seen below could come only from the unknown call.
    g_events.clear();
    engine::LogCapture log;
    UIManager::setUIDoFunc<Page_Alpha>("noSuchMethod", 3);
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(UIManagerTest, CallsThatDoNotMatchTheirMethodAreRefusedWithTheReason) {
    const struct {
        const char* name;
        const char* method;
        // An empty std::any stands for a call without an argument. The type must match exactly:
        // 120.0 is refused for an int parameter and not converted.
        std::any param;
        const char* reason;
    } cases[] = {
        {"argument missing", "setData", std::any(),
         "setData takes one int argument, the call has none"},
        {"argument of another type", "setData", std::any(std::string("120")),
         "setData takes one int argument, the call has one std::string argument"},
        {"a number of another kind", "setData", std::any(120.0),
         "setData takes one int argument, the call has one double argument"},
        {"argument to a method without one", "ping", std::any(3),
         "ping takes no argument, the call has one int argument"},
    };
    Page_Alpha* page = addAlpha();
    waitLoaded(page);
    // Refused whether the page could take the call now or would only later: nothing waits.
    for (const bool ready : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (ready ? ", ready page" : ", page not ready"));
            // Setting the flag by hand puts a loaded page back into the state in which calls wait,
            // so both paths use the same page.
            page->isPreLoaded = ready;
            g_events.clear();
            engine::LogCapture log;

            UIManager::setUIDoFunc<Page_Alpha>(c.method, c.param);
            page->isPreLoaded = true;
            // A refused call must not sit in the queue either. If it did, this opening would run
            // it, and the events would hold more than "refresh".
            UIManager::openUI<Page_Alpha>();  // delivers whatever waits

            EXPECT_EQ(g_events, std::vector<std::string>({"refresh"}));
            std::vector<std::string> errors;
            for (const engine::LogLine& line : log.lines()) {
                // Opening a page writes a log line of its own, so just the lines of error level
                // are compared.
                if (line.level == engine::LogLevel::Error) {
                    errors.push_back(line.text);
                }
            }
            // Comparing the whole list also proves that the refusal is reported once, not again at
            // the opening.
            EXPECT_EQ(errors,
                      std::vector<std::string>({std::string("call \"") + c.method +
                                                "\" to page Page_Alpha refused: " + c.reason}));
        }
    }
}

TEST_F(UIManagerTest, RemovingAnOpenPageLeavesNoReferenceBehind) {
    Page_Alpha* page = addAlpha();
    UIManager::setUIDoFunc<Page_Alpha>("ping");
    UIManager::openUI<Page_Alpha>();
    // The opening above has already delivered "ping", so this call is the one still waiting when
    // the page is removed; it must vanish without running.
    UIManager::setUIDoFunc<Page_Alpha>("setData", 5);
    // The weak handle is taken before the removal, because the page pointer may not be used
    // afterwards.
    const engine::Weak<engine::SceneObject> holder(&page->sceneObject());

    g_events.clear();
    UIManager::removeUIFromUIRoot("Page_Alpha");
    // No "setData 5" appears between the two events: the waiting call is dropped, not delivered on
    // the way out.
    EXPECT_EQ(g_events, std::vector<std::string>({"released", "hidden"}))
        << "the page releases its references before its holder goes";
    EXPECT_FALSE(holder) << "the holder is destroyed at once";
    EXPECT_EQ(UIManager::_getUIUnderRoot<Page_Alpha>(), nullptr);
    EXPECT_TRUE(UIManager::_SuperpositionUIList().empty());
    EXPECT_EQ(UIManager::mCurOpenUI().get(), nullptr);
    EXPECT_TRUE(UIManager::mUIList().empty());
    EXPECT_TRUE(UIManager::_mdicUIFuncCache().empty());
    // The template still arrives later; with no page registered it goes nowhere.
    app->frames(20);
    UIManager::removeUIFromUIRoot("Page_Alpha");  // a second removal finds nothing
}

TEST_F(UIManagerTest, CallsQueuedForAPageThatIsGoneNeverReachAnotherPage) {
    const struct {
        const char* name;
        // The ways are lambdas that capture nothing, so they fit a plain function pointer; that is
        // also why the release flag is a global.
        void (*end)(Page_Alpha& page);
    } ways[] = {
        {"removed, its release destroying its holder",
         [](Page_Alpha&) {
             // The flag is on for this removal alone. The holder then disappears in the middle of
             // the removal, inside the page's own release, and the manager must still drop the
             // queue.
             g_destroyOnRelease = true;
             UIManager::removeUIFromUIRoot("Page_Alpha");
             g_destroyOnRelease = false;
         }},
        {"its holder destroyed", [](Page_Alpha& page) { page.sceneObject().destroyImmediate(); }},
    };
    // Loading once up front keeps the template held, so the pages registered in the loop have
    // their visual at once.
    waitLoaded(addAlpha());
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Fetched anew on each turn, because the page of the turn before has been destroyed and
        // replaced.
        Page_Alpha* page = UIManager::_getUIUnderRoot<Page_Alpha>();
        ASSERT_NE(page, nullptr);
        page->isPreLoaded = false;  // not ready: the call waits
        UIManager::setUIDoFunc<Page_Alpha>("setData", 120);

        way.end(*page);
        // The queue goes with the page at once. Were it kept under the class name, the next
        // Page_Alpha would receive setData 120.
        EXPECT_TRUE(UIManager::_mdicUIFuncCache().empty()) << "the call went with the page";

        // A page registered afterwards (its template is held: it loads at once) gets only
        // its own calls.
        g_events.clear();
        Page_Alpha* next = addAlpha();
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(next->bShowUILoaded());
        EXPECT_EQ(g_events, std::vector<std::string>({"hidden", "loaded"}));
    }
}

TEST_F(UIManagerTest, APageRegisteredAgainWhileItsTemplateLoadsGetsOneVisual) {
    addAlpha();  // its template is still on its way
    UIManager::removeUIFromUIRoot("Page_Alpha");
    // Two requests for one template are now under way, and both answers find a Page_Alpha
    // registered. Only one of them may build a visual, or the page would have two and be told
    // twice that it had loaded.
    Page_Alpha* page = addAlpha();  // asks for the same template again
    g_events.clear();

    waitLoaded(page);
    // The extra frames give the second answer time to arrive; checking right after the first could
    // miss a duplicate.
    app->frames(10);  // both answers have arrived

    size_t visuals = 0;
    for (size_t i = 0; i < page->sceneObject().childCount(); ++i) {
        visuals += page->sceneObject().child(i)->name() == "Page_Alpha(Show)" ? 1 : 0;
    }
    EXPECT_EQ(visuals, 1u);
    EXPECT_EQ(g_events, std::vector<std::string>({"loaded"}));
}

TEST_F(UIManagerTest, CreateUiBuildsALoosePageNamedAfterItsTemplate) {
    Page_Beta* page = UIManager::createUI<Page_Beta>("gameui/Page_Beta");
    ASSERT_NE(page, nullptr);
    // Until the template is in, the loose page carries the full path as its name; loading shortens
    // it to the last part. Its visual gets that same name, without the "(Show)" of registered
    // pages.
    EXPECT_EQ(page->sceneObject().name(), "gameui/Page_Beta");
    EXPECT_EQ(page->sceneObject().parent(), nullptr);
    EXPECT_EQ(UIManager::_getUIUnderRoot<Page_Beta>(), nullptr) << "loose pages are unregistered";
    waitLoaded(page);
    EXPECT_EQ(page->sceneObject().name(), "Page_Beta");
    ASSERT_NE(page->mUIShowObj.get(), nullptr);
    EXPECT_EQ(page->mUIShowObj->name(), "Page_Beta");
    EXPECT_EQ(page->mDicBtns.count("Btn_Back"), 1u);
}

TEST_F(UIManagerTest, ANewRootIsNotBuiltTwice) {
    engine::SceneObject* root = UIManager::_mUIRoot().get();
    // With a root in place, a second init takes over the new reference resolution and builds
    // nothing.
    UIManager::init({1920, 1080});
    app->frames(5);
    EXPECT_EQ(UIManager::_mUIRoot().get(), root);
    EXPECT_EQ(UIManager::mReferenceResolution(), (engine::Vec2{1920, 1080}));
    // The root has to outlive a change of scene, since the pages and the event system hang below
    // it.
    EXPECT_TRUE(root->keptAcrossScenes());
    EXPECT_NE(UIManager::eventSystem().get(), nullptr);
}

TEST_F(UIManagerTest, InitTwiceWhileTheRootLoadsStillBuildsOneRoot) {
    // The root goes first, then the manager's record of pages, then the loader's held template.
    // With the template gone, init has to wait for a load, which leaves a gap for a second init to
    // fall into.
    UIManager::_mUIRoot()->destroyImmediate();
    UIManager::resetPages();
    loader->_mdicUIUnderRoot.clear();  // a fresh run: the root template is not read yet

    UIManager::init({1280, 720});
    // No root exists yet, so checking for one is not enough here: the manager must also know that
    // one is already being built.
    UIManager::init({1280, 720});
    ASSERT_TRUE(app->runUntil([] { return static_cast<bool>(UIManager::_mUIRoot()); }));
    app->frames(5);

    // Roots are counted by name among the scene's top objects, after a few more frames in which a
    // late second one would show up.
    size_t roots = 0;
    for (size_t i = 0; i < app->scene().rootCount(); ++i) {
        roots += app->scene().root(i)->name() == "UIRoot" ? 1 : 0;
    }
    EXPECT_EQ(roots, 1u) << "a second root would bring a second event dispatcher";
    EXPECT_EQ(UIManager::eventSystem()->sceneObject().parent(), UIManager::_mUIRoot().get());
}

TEST_F(UIManagerTest, BuildingTheRootRemovesEveryOtherEventDispatcher) {
    engine::SceneObject& stray = app->scene().createObject("StrayEvents");
    stray.addComponent<engine::EventDispatcher>();
    const engine::Weak<engine::SceneObject> strayHandle(&stray);
    // resetPages makes the manager forget its root, so a handle of the test's own is needed to see
    // what becomes of the object.
    const engine::Weak<engine::SceneObject> oldRoot = UIManager::_mUIRoot();
    UIManager::resetPages();
    UIManager::init({1280, 720});
    EXPECT_FALSE(strayHandle) << "destroyed at once, before the new root loads";
    ASSERT_TRUE(app->runUntil([] { return static_cast<bool>(UIManager::_mUIRoot()); }));
    EXPECT_NE(UIManager::eventSystem().get(), nullptr);
    // The old root's event system sits on a child object, so removing that object leaves the root
    // itself standing.
    EXPECT_TRUE(oldRoot) << "only the dispatcher's object goes, the old root object stays";
}

// A remote's focus goes back to the control that had it when a page opened (the button that
// opened it, as a rule) once that page closes; it never lands on something a player cannot see.
TEST_F(UIManagerTest, AClosedPageGivesTheFocusBackToWhatHadItWhenItOpened) {
    // The second case matters because at the repeated opening the focus is already inside Beta;
    // what was remembered at the first opening must not be overwritten by it.
    const struct {
        const char* name;
        /// Done while Beta is open, before it closes.
        void (*meanwhile)(engine::SceneObject& opener, engine::SceneObject& other);
        /// What holds the focus after Beta closes: "opener", "other" or "nothing".
        const char* focused;
    } cases[] = {
        {"the opener is still shown", [](engine::SceneObject&, engine::SceneObject&) {}, "opener"},
        {"Beta opened again while it shows",
         [](engine::SceneObject&, engine::SceneObject&) { UIManager::openUI<Page_Beta>(); },
         "opener"},
        {"the opener was hidden meanwhile",
         [](engine::SceneObject& opener, engine::SceneObject&) { opener.setActive(false); },
         "nothing"},
        {"the page's action focused another shown control",
         [](engine::SceneObject&, engine::SceneObject& other) {
             UIManager::eventSystem()->setSelected(&other);
         },
         "other"},
    };
    Page_Alpha* alpha = addAlpha();
    UIManager::addUIToRoot<Page_Beta>("gameui/Page_Beta");
    Page_Beta* beta = UIManager::_getUIUnderRoot<Page_Beta>();
    // Both visuals have to be in before the controls below can be looked up in them.
    waitLoaded(alpha);
    waitLoaded(beta);
    engine::SceneObject& opener = *alpha->mUIShowObj->find("Btn_Ok");
    engine::SceneObject& other = alpha->mUIShowObj->createChild("Btn_Other");
    engine::SceneObject& inside = *beta->mUIShowObj->find("Btn_Back");
    engine::EventDispatcher& events = *UIManager::eventSystem();
    // Turns the focused object into the word used in the table; for an unexpected object it gives
    // the real name, so a failure says where the focus went.
    const auto name = [&](const engine::SceneObject* at) -> std::string {
        return at == &opener   ? "opener"
               : at == &other  ? "other"
               : at == nullptr ? "nothing"
                               : at->name();
    };
    for (const auto& c : cases) {
        // An earlier case may have hidden the opener, so it is shown again before the next one
        // starts.
        opener.setActive(true);
        UIManager::openUI<Page_Alpha>();
        // The focus must be on the opener before Beta opens, since it is the opening that
        // remembers it. It then moves into Beta, as a player's would, so that closing has
        // something to give back.
        events.setSelected(&opener);
        UIManager::openUI<Page_Beta>();
        events.setSelected(&inside);
        c.meanwhile(opener, other);
        // Closes until Beta no longer shows, however often the case has opened it.
        while (UIManager::checkTargetUIActive<Page_Beta>()) {
            UIManager::closeUIInRoot<Page_Beta>();
        }
        app->frames(1);
        EXPECT_EQ(name(events.selected()), c.focused) << c.name;
        // Alpha is closed and the focus cleared, so that no case inherits the focus of the one
        // before.
        UIManager::closeUIInRoot<Page_Alpha>();
        events.setSelected(nullptr);
    }
}

// A page comes in and goes as a picture only: on its first frame its objects are as they stay
// and a click lands; once closed it takes no pointer while its picture melts away.
TEST_F(UIManagerTest, APageFadesInAndMeltsAwayInThePictureOnly) {
    Page_Alpha* alpha = addAlpha();
    waitLoaded(alpha);
    engine::SceneObject& visual = *alpha->mUIShowObj;
    UIManager::openUI<Page_Alpha>();
    app->frames(1);
    // The fade is done by a group on the visual, above the page's controls, so their own values
    // stay untouched while the picture is faint.
    auto* group = visual.getComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr) << "a page of its own fades in whole";
    EXPECT_GT(group->alpha(), 0);
    EXPECT_LT(group->alpha(), 1);
    EXPECT_EQ(visual.find("Txt_Title")->getComponent<engine::Text>()->text(), "one");
    // The ray hits whatever lies in front at that point, usually some control deep in the page, so
    // its parents are climbed until the visual is met or the top is passed.
    const auto onThePage = [&visual] {
        for (const engine::SceneObject* at = UIManager::eventSystem()->raycast({640, 360});
             at != nullptr; at = at->parent()) {
            if (at == &visual) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(onThePage()) << "the pointer reaches the page at once";
    // Seconds times 60 gives the frames of the fade; one more makes up for the cut to a whole
    // number.
    app->frames(static_cast<int>(UIManager::kOpenSeconds * 60) + 1);
    EXPECT_FLOAT_EQ(group->alpha(), 1);

    UIManager::closeUIInRoot<Page_Alpha>();
    // The picture is an object of its own under the root, apart from the page. The weak handle
    // turns empty once it is destroyed, which the check after the closing time relies on.
    const engine::Weak<engine::SceneObject> afterimage =
        UIManager::_mUIRoot()->find("Page_Alpha(Show)(Afterimage)");
    ASSERT_TRUE(afterimage) << "the closed page leaves its picture";
    EXPECT_FALSE(onThePage()) << "the picture left behind takes no pointer";
    app->frames(static_cast<int>(UIManager::kCloseSeconds * 60) + 2);
    EXPECT_FALSE(afterimage) << "and the picture goes";

    UIManager::openUI<Page_Alpha>();
    UIManager::openUI<Page_Alpha>();
    // Lets the fade of the fresh opening run out first, so the group is at 1 before the page is
    // opened once more.
    app->frames(static_cast<int>(UIManager::kOpenSeconds * 60) + 1);
    UIManager::openUI<Page_Alpha>();
    // One frame is enough: a fade that had started again would leave the alpha below 1 here, as it
    // did after the first opening.
    app->frames(1);
    EXPECT_FLOAT_EQ(group->alpha(), 1) << "a page that shows already does not fade again";
}

}  // namespace
