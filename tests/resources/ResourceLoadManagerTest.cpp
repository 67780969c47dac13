/*
 * Drives the resource loader through requestRes and getRes and checks when its callbacks run, how
 * often and with what result. A request takes either the built-in route or the bundle route, is
 * answered from the frame loop, and on success leaves its asset in a cache keyed by the path as it
 * was asked for. A later request for a cached path is answered inside the call itself, so tests
 * pump frames for a first load and check at once for a second. ObjLoadManager is tested on top of
 * the same cache, where it turns templates into scene objects.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BundleWorld.h"
#include "engine/assets/MaterialAsset.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/RawBytesAsset.h"
#include "engine/assets/SpriteDisplay.h"
#include "engine/log/Log.h"
#include "resources/ObjLoadManager.h"
#include "support/OnFirstUpdate.h"

namespace {

using engine::AssetKind;
using engine::ObjectTemplate;

/// What one request's callback saw.
struct Outcome {
    int calls = 0;
    // Starts as a failure, so only a callback can turn it into a success. A test that expects
    // Load_Failed has to check calls as well, to know that the callback ran.
    eLoadedNotify notify = Load_Failed;
    std::any param;
};

// The callback keeps a reference to the outcome, which must therefore stay alive until the request
// has been answered. Counting calls, not just setting a flag, lets a test catch a callback that
// runs twice.
ResFunc recordInto(Outcome& outcome) {
    return [&outcome](std::any obj, eLoadedNotify notify) {
        ++outcome.calls;
        outcome.notify = notify;
        outcome.param = std::move(obj);
    };
}

// std::any_cast needs the exact stored type, so requests pass their parameter as a std::string: a
// const char* inside the any would throw std::bad_any_cast. An empty any, as failed requests
// deliver, is reported as text instead of throwing.
std::string paramText(const Outcome& outcome) {
    return outcome.param.has_value() ? std::any_cast<std::string>(outcome.param) : "<nothing>";
}

class ResourceLoadManagerTest : public BundleWorld {};

TEST_F(ResourceLoadManagerTest, BuiltInRouteLoadsOnALaterFrameAndCaches) {
    Outcome table;
    loader->requestRes<engine::RawBytesAsset>("Proto_Byte/TaskDataConfig", AssetKind::RawBytes,
                                              recordInto(table), std::string("tables"));
    // The request alone must not call back; it takes a frame of the loop to produce the answer.
    EXPECT_EQ(table.calls, 0);
    app->frames(1);
    ASSERT_EQ(table.calls, 1);
    EXPECT_EQ(table.notify, Load_OneSuccessfull);
    EXPECT_EQ(paramText(table), "tables");
    auto bytes = std::dynamic_pointer_cast<engine::RawBytesAsset>(
        loader->getRes("Proto_Byte/TaskDataConfig"));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->text(), "task table bytes");

    // Cached: answered inside the call, through the task's first step.
    Outcome again;
    loader->requestRes<engine::RawBytesAsset>("Proto_Byte/TaskDataConfig", AssetKind::RawBytes,
                                              recordInto(again), std::string("again"));
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(paramText(again), "again");
}

/// When a request's callback ran: the frame, and whether the call that asked had returned.
struct Arrival {
    uint64_t frame = 0;
    bool afterTheCall = false;
};

// What is read from local files (the built-in resources, bundles in the streaming folder) is
// answered in the frame that asked for it: from the frame loop, once the asking call has
// returned, also when the asking is itself done by a callback.
TEST_F(ResourceLoadManagerTest, LocalFilesAreAnsweredInTheFrameThatAskedOnceTheCallReturned) {
    const struct {
        const char* name;
        const char* first;
        AssetKind firstKind;
        const char* then;  // asked for from the first one's callback, or nullptr
    } cases[] = {
        {"built-in table", "Proto_Byte/TaskDataConfig", AssetKind::RawBytes, nullptr},
        {"page from a bundle not yet fetched", "gameui/Page_Game", AssetKind::Any, nullptr},
        {"page asked for by the UI root's callback", "UnAssetBundle/UIRoot", AssetKind::Any,
         "gameui/Page_End"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts over, so what an earlier round loaded does not decide how the next one
        // is answered.
        AssetManager::ResetAll();
        start();
        std::vector<Arrival> arrivals;
        bool returned = false;
        bool thenReturned = false;
        uint64_t askedOn = 0;
        // Copies the flag as it stands when the callback runs. The flag is set on the line after
        // requestRes, so false here means that requestRes was still on the stack.
        const auto arrive = [&](bool& callReturned) {
            arrivals.push_back({app->app().runtime().clock().frameCount, callReturned});
        };
        auto& requester =
            app->scene().createObject("Requester").addComponent<testing_support::OnFirstUpdate>();
        // The request is made from a component's first update so that it happens inside a frame.
        // Asked from the test body, it would have no asking frame to compare the arrival with.
        requester.action = [&] {
            askedOn = app->app().runtime().clock().frameCount;
            loader->requestRes<engine::Asset>(
                c.first, c.firstKind, [&](std::any, eLoadedNotify notify) {
                    EXPECT_EQ(notify, Load_OneSuccessfull);
                    arrive(returned);
                    if (c.then == nullptr) {
                        return;
                    }
                    loader->requestRes<ObjectTemplate>(
                        c.then, AssetKind::Any, [&](std::any, eLoadedNotify thenNotify) {
                            EXPECT_EQ(thenNotify, Load_OneSuccessfull);
                            arrive(thenReturned);
                        });
                    // Set inside the outer callback, right after the nested requestRes returns.
                    // The nested callback sees true only if it waited for that, even though both
                    // belong to the same frame.
                    thenReturned = true;
                });
            returned = true;
        };
        // One frame has to be enough for the whole chain: if the request goes out on frame n, the
        // UI root and the page asked for by its callback must both arrive on n.
        app->frames(1);
        // Stops here on a wrong count, because the loop below would pass without checking anything
        // if no arrival had been recorded.
        ASSERT_EQ(arrivals.size(), c.then == nullptr ? 1u : 2u);
        for (const Arrival& arrival : arrivals) {
            EXPECT_EQ(arrival.frame, askedOn);
            EXPECT_TRUE(arrival.afterTheCall) << "called back inside the call that asked";
        }
    }
}

TEST_F(ResourceLoadManagerTest, RequestsOfOneFrameAreAnsweredInTheOrderTheyWereMade) {
    std::vector<std::string> order;
    auto& requester =
        app->scene().createObject("Requester").addComponent<testing_support::OnFirstUpdate>();
    requester.action = [&] {
        for (const char* path : {"gameui/Page_Exit", "gameui/Page_Game", "def/64@obj"}) {
            // path is captured by value because the loop has moved on by the time the callbacks
            // run. order is captured by reference and outlives the frame that fills it.
            loader->requestRes<ObjectTemplate>(
                path, AssetKind::Any,
                [&order, path](std::any, eLoadedNotify) { order.emplace_back(path); });
        }
    };
    app->frames(1);
    EXPECT_EQ(order,
              (std::vector<std::string>{"gameui/Page_Exit", "gameui/Page_Game", "def/64@obj"}));
}

TEST_F(ResourceLoadManagerTest, RouteIsChosenByPathAndKind) {
    // The UI root comes from the built-in resources whatever its kind; so does every
    // raw-bytes request, even on a bundle-like path. No bundle is fetched for either.
    Outcome root;
    Outcome raw;
    loader->requestRes<engine::Asset>("UnAssetBundle/UIRoot", AssetKind::Any, recordInto(root));
    loader->requestRes<engine::RawBytesAsset>("gameui/Page_Game", AssetKind::RawBytes,
                                              recordInto(raw));
    app->frames(2);
    EXPECT_EQ(root.notify, Load_OneSuccessfull);
    auto uiRoot = std::dynamic_pointer_cast<ObjectTemplate>(loader->getRes("UnAssetBundle/UIRoot"));
    ASSERT_NE(uiRoot, nullptr);
    EXPECT_NE(uiRoot->root().find("UICamera"), nullptr);
    EXPECT_EQ(raw.calls, 1);
    // Other tests load gameui/Page_Game from its bundle, so failing here shows that the raw-bytes
    // kind kept the request on the built-in route, which has nothing at this path.
    EXPECT_EQ(raw.notify, Load_Failed);
    EXPECT_TRUE(AssetManager::m_LoadedAssetBundles().empty());
    EXPECT_TRUE(AssetManager::m_DownloadingWWWs().empty());
}

TEST_F(ResourceLoadManagerTest, BundleRouteTakesTheLastTwoPiecesAndCaches) {
    Outcome first;
    // The last piece names the asset and the one before it, in lower case, the bundle:
    // x/GameUI/Page_Game reads Page_Game from gameui, and the leading x is ignored. The cache key
    // stays the full path with its original case.
    loader->requestRes<ObjectTemplate>("x/GameUI/Page_Game", AssetKind::Any, recordInto(first),
                                       std::string("first"));
    ASSERT_TRUE(app->runUntil([&] { return first.calls > 0; }));
    EXPECT_EQ(first.notify, Load_OneSuccessfull);
    EXPECT_EQ(paramText(first), "first");
    EXPECT_NE(std::dynamic_pointer_cast<ObjectTemplate>(loader->getRes("x/GameUI/Page_Game")),
              nullptr);
    EXPECT_TRUE(AssetManager::m_LoadedAssetBundles().contains("gameui"));

    Outcome second;
    loader->requestRes<ObjectTemplate>("x/GameUI/Page_Game", AssetKind::Any, recordInto(second),
                                       std::string("second"));
    // No frame has run since the request, so this answer can only have come from the cache.
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(paramText(second), "second");
}

TEST_F(ResourceLoadManagerTest, OverlappingRequestsKeepTheirOwnParameters) {
    Outcome a;
    Outcome b;
    loader->requestRes<ObjectTemplate>("gameui/Page_End", AssetKind::Any, recordInto(a),
                                       std::string("a"));
    // Sent before the first request is answered, so both are open for one path at the same time.
    // Each must get one call with its own parameter, not the parameter of whichever came last.
    loader->requestRes<ObjectTemplate>("gameui/Page_End", AssetKind::Any, recordInto(b),
                                       std::string("b"));
    ASSERT_TRUE(app->runUntil([&] { return a.calls > 0 && b.calls > 0; }));
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(paramText(a), "a");
    EXPECT_EQ(paramText(b), "b");
    EXPECT_EQ(b.notify, Load_OneSuccessfull);
}

TEST_F(ResourceLoadManagerTest, FailuresReportNothingAndCacheNothing) {
    // The failures are an asset missing from a bundle, a missing built-in resource, missing raw
    // bytes, and a path with no slash, which has no piece to name a bundle.
    const struct {
        const char* path;
        AssetKind kind;
    } cases[] = {{"gameui/Page_Missing", AssetKind::Any},
                 {"UnAssetBundle/UIResourceLoading", AssetKind::Any},
                 {"Proto_Byte/Absent", AssetKind::RawBytes},
                 {"NoSlash", AssetKind::Any}};
    for (const auto& c : cases) {
        Outcome outcome;
        loader->requestRes<ObjectTemplate>(c.path, c.kind, recordInto(outcome), std::string("p"));
        ASSERT_TRUE(app->runUntil([&] { return outcome.calls > 0; })) << c.path;
        EXPECT_EQ(outcome.calls, 1) << c.path;
        EXPECT_EQ(outcome.notify, Load_Failed) << c.path;
        EXPECT_FALSE(outcome.param.has_value()) << c.path;
        // Opened only after the request has finished, so the count covers what getRes logs about
        // the missing entry and not the messages of the failed load.
        engine::LogCapture log;
        EXPECT_EQ(loader->getRes(c.path), nullptr);
        EXPECT_EQ(log.count("---------------------"), 1) << c.path;
        // getRes would also give null for a null entry under this path; this check rules out that
        // such an entry was stored.
        EXPECT_FALSE(loader->_mdicUIUnderRoot.contains(c.path));
    }
}

TEST_F(ResourceLoadManagerTest, RequestsWithoutCallbackStillFillTheCache) {
    loader->requestRes<engine::MaterialAsset>("Sprite/etc1alpha", AssetKind::Material);
    // With no callback to signal the end, the cache entry itself is what the test waits for.
    ASSERT_TRUE(
        app->runUntil([&] { return loader->_mdicUIUnderRoot.contains("Sprite/etc1alpha"); }));
    EXPECT_EQ(loader->getRes("Sprite/etc1alpha")->kind(), AssetKind::Material);
}

/// Every Lifeline alive now, by address. A callback that captures one can ask whether it is
/// still alive while it runs without reading its own (possibly freed) captures.
std::set<const void*> gLiveLifelines;

// Both constructors register the new address because a callable can be copied while it is stored
// and passed on. Declaring the copy constructor suppresses the implicit move, so a moved closure
// registers its new address too.
struct Lifeline {
    Lifeline() { gLiveLifelines.insert(this); }
    Lifeline(const Lifeline&) { gLiveLifelines.insert(this); }
    ~Lifeline() { gLiveLifelines.erase(this); }
    bool alive() const { return gLiveLifelines.contains(this); }
};

TEST_F(ResourceLoadManagerTest, ACallbackAnsweredAtOnceSurvivesARequestMadeFromInsideIt) {
    // A page that loads another page from its load handler: the nested request reuses the
    // loader's hand-off fields while the outer callback is still running.
    Outcome ready;
    // Puts Page_End in the cache, so that the first case below is answered inside requestRes. The
    // second case is answered there too, because a stopped loader fails a built-in request at
    // once.
    loader->requestRes<ObjectTemplate>("gameui/Page_End", AssetKind::Any, recordInto(ready));
    ASSERT_TRUE(app->runUntil([&] { return ready.calls > 0; }));
    const struct {
        const char* name;
        bool loaderActive;
        eLoadedNotify expected;
    } cases[] = {{"cached bundle path", true, Load_OneSuccessfull},
                 {"built-in path on a stopped loader", false, Load_Failed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loader->setEnabled(c.loaderActive);
        const std::string path = c.loaderActive ? "gameui/Page_End" : "UnAssetBundle/UIRoot";
        // A static is used without being captured, so the callback can still write it after its
        // captures are destroyed. Its initializer would run only once, hence the separate reset in
        // each round.
        static bool destroyedWhileRunning;
        destroyedWhileRunning = false;
        Outcome inner;
        Outcome outer;
        loader->requestRes<ObjectTemplate>(
            path, AssetKind::Any,
            [&, life = Lifeline()](std::any obj, eLoadedNotify notify) {
                loader->requestRes<ObjectTemplate>(path, AssetKind::Any, recordInto(inner));
                if (!life.alive()) {
                    destroyedWhileRunning = true;
                    return;  // its captures are gone: touch nothing
                }
                recordInto(outer)(std::move(obj), notify);
            },
            std::string("outer"));
        EXPECT_FALSE(destroyedWhileRunning) << "the callback was destroyed while it ran";
        // Checked without running a frame: the outer and inner callbacks must both have run by the
        // time the outer requestRes returned.
        EXPECT_EQ(outer.calls, 1);
        EXPECT_EQ(outer.notify, c.expected);
        EXPECT_EQ(inner.calls, 1);
        EXPECT_EQ(inner.notify, c.expected);
    }
    loader->setEnabled(true);
}

TEST_F(ResourceLoadManagerTest, ObjLoadManagerHandsBackAFreshCloneOfTemplatesOnly) {
    std::vector<std::unique_ptr<engine::SceneObject>> clones;
    // Takes ownership of each clone, so the size of clones doubles as the number of callbacks so
    // far.
    auto keep = [&](std::unique_ptr<engine::SceneObject> clone) {
        clones.push_back(std::move(clone));
    };
    ObjLoadManager::Instance().LoadObj("def/64@obj", keep);
    ASSERT_TRUE(app->runUntil([&] { return clones.size() == 1; }));
    ObjLoadManager::Instance().LoadObj("def/64@obj", keep);
    // The template is cached by now, so the second clone arrives inside LoadObj. The assert also
    // guards the access to clones[1] below.
    ASSERT_EQ(clones.size(), 2u);
    EXPECT_NE(clones[0].get(), clones[1].get());
    EXPECT_NE(clones[0]->getComponent<engine::SpriteDisplay>(), nullptr);
    // Ownership moves to the scene and leaves a null pointer in clones[0], but the vector keeps
    // its size of 2, which the last check relies on.
    app->scene().addRoot(std::move(clones[0]));

    // A path whose cached asset is not a template, and one that cannot load: nothing is called.
    Outcome image;
    loader->requestRes<engine::Asset>("def/64", AssetKind::Sprite, recordInto(image));
    ASSERT_TRUE(app->runUntil([&] { return image.calls > 0; }));
    ASSERT_EQ(image.notify, Load_OneSuccessfull);
    ObjLoadManager::Instance().LoadObj("def/64", keep);
    ObjLoadManager::Instance().LoadObj("def/65@obj", keep);
    // A load that calls nothing back gives no event to wait for, so the test runs ten frames and
    // checks that the count has not moved.
    app->frames(10);
    EXPECT_EQ(clones.size(), 2u);
}

}  // namespace
