// The start-up sequence: the render size, the first frame, the tables, the pages and the
// music, and what the player sees when something it needs does not load.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/MusicManager.h"
#include "channel/ChannelSdkManager.h"
#include "channel/LocalChannelSdk.h"
#include "core/GameConst.h"
#include "core/GameMain.h"
#include "core/LoadErrorNotice.h"
#include "core/StartupWorld.h"
#include "data/TalkDataConfigDB.h"
#include "data/TaskDataConfigDB.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/FileBytes.h"
#include "engine/assets/Sha256.h"
#include "engine/audio/AudioSystem.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Text.h"
#include "game/Page_Game.h"
#include "game/Page_JoystickTip.h"
#include "resources/AssetManager.h"
#include "resources/LoadSpriteManager.h"
#include "resources/PoolMgr.h"
#include "resources/ResourceLoadManager.h"
#include "startup/Launch.h"
#include "startup/StartupBackdrop.h"
#include "support/OnFirstUpdate.h"
#include "support/TestApp.h"
#include "ui/InputAddition.h"
#include "ui/UIManager.h"

namespace {

namespace fs = std::filesystem;

// Every row gets an app of its own, since the render size and the frame rate are state of its
// runtime. A row gives the screen size first, then the render size Launch should pick for it.
TEST(DesignContentScaleTest, WideScreensGetARenderSizeOfTheirShape) {
    struct Case {
        int width;
        int height;
        // Zero in both scale fields stands for a render size left alone; the checks below then
        // expect the screen's own size instead.
        int scaleWidth;
        int scaleHeight;
    };
    // The design size is 1280x720. At 2340x1080 the height stays 720 and the width becomes 720 *
    // 2340 / 1080 = 1560, then 1561. At 2560x1600 the width stays 1280, made 1281, and the height
    // becomes 1280 * 1600 / 2560 = 800.
    const Case cases[] = {
        {1920, 1080, 1281, 720},  // 16:9 exactly; the even width is made odd
        {2340, 1080, 1561, 720},  // wider: 1560, made odd
        {2560, 1600, 1281, 800},  // taller: 800 high
        // Not wider than the design size: nothing changes.
        {1280, 720, 0, 0},
        {1280, 800, 0, 0},
        {1024, 768, 0, 0},
        {1080, 2340, 0, 0},  // a phone held upright
    };
    for (const Case& c : cases) {
        engine::AppOptions options;
        options.width = c.width;
        options.height = c.height;
        testing_support::TestApp test(options);
        test.app().runtime().setTargetFrameRate(0);  // so that the 60 below is Launch's doing
        // No frame runs between attaching the component and the checks, so the size and the frame
        // rate have to be set while Launch is being attached.
        Launch& launch = test.scene().createObject("Launch").addComponent<Launch>();
        const std::string screen = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_TRUE(launch.tick) << screen;
        EXPECT_EQ(launch.scaleWidth, c.scaleWidth) << screen;
        EXPECT_EQ(launch.scaleHeight, c.scaleHeight) << screen;
        const engine::Screen& shown = test.app().runtime().screen();
        // The render size is what the game draws at, and it may differ from the screen: a
        // 1920x1080 screen renders at 1281x720 while width() still answers 1920.
        EXPECT_EQ(shown.renderWidth(), c.scaleWidth == 0 ? c.width : c.scaleWidth) << screen;
        EXPECT_EQ(shown.renderHeight(), c.scaleHeight == 0 ? c.height : c.scaleHeight) << screen;
        EXPECT_EQ(shown.width(), c.width) << "the screen itself keeps its size";
        EXPECT_EQ(test.app().runtime().targetFrameRate(), 60);
    }
}

TEST_F(StartupWorld, TheFirstFrameBringsUpTheManagersInOrder) {
    start();
    engine::SceneObject& launch = launchObject();
    // In the order they were attached; the music manager adds its own players between them.
    std::vector<std::string> components;
    // A count can't be -1, so a probe that never ran fails the check for 2 below.
    int loadNumAfterLaunch = -1;
    // The probe reads its values inside the first frame, because the tables arrive at the end of
    // that same frame and LoadNum is back at 0 by the time frames(1) returns. It keeps references
    // to the locals above, which outlive the frame.
    app->scene().createObject("Probe").addComponent<testing_support::OnFirstUpdate>().action = [&] {
        for (size_t i = 0; i < launch.componentCount(); ++i) {
            const std::string type = launch.component(i)->typeName();
            // The engine's own components and AudioCenter are left out, so the list compared below
            // holds just the game's managers in the order they were attached.
            if (type.find("engine::") == std::string::npos && type != "AudioCenter") {
                components.push_back(type);
            }
        }
        loadNumAfterLaunch = GameMain::LoadNum();
    };
    app->frames(1);
    EXPECT_EQ(components, (std::vector<std::string>{"Launch", "InputAddition", "AssetManager",
                                                    "ResourceLoadManager", "MusicManager",
                                                    "ChannelSdkManager"}));
    // The slots are compared by address: each must hold the very component attached to the
    // start-up object, not a second instance of the same type.
    EXPECT_EQ(UIManager::assetLoadManager().get(), launch.getComponent<AssetManager>());
    EXPECT_EQ(UIManager::resourceLoadManager().get(), launch.getComponent<ResourceLoadManager>());
    EXPECT_EQ(UIManager::musicManager().get(), launch.getComponent<MusicManager>());
    ASSERT_TRUE(UIManager::Pool());
    EXPECT_EQ(UIManager::Pool()->name(), "Pool");
    // The pool has to be inactive itself, because that is what keeps whatever is parked under it
    // out of the active scene.
    EXPECT_FALSE(UIManager::Pool()->activeSelf());
    ASSERT_TRUE(UIManager::voiceRoot());
    EXPECT_EQ(UIManager::voiceRoot()->name(), "VoiceRoot");
    EXPECT_EQ(UIManager::mReferenceResolution(), (engine::Vec2{1280, 720}));
    EXPECT_TRUE(launch.keptAcrossScenes());
    EXPECT_EQ(ChannelSdkManager::Instance().get(), launch.getComponent<ChannelSdkManager>());
    EXPECT_EQ(loadNumAfterLaunch, 2) << "both tables are on their way";

    // The scene change is followed by a frame so that it has taken place before the search;
    // finding the object by name in the new scene then shows that the flag checked above has its
    // effect.
    app->app().loadScene("Next");
    app->frames(1);
    EXPECT_NE(app->scene().find("Launch"), nullptr) << "the start-up object outlives the scene";
}

TEST_F(StartupWorld, TheFirstFrameShowsTheGamesNameUntilTheFirstPageOpens) {
    start();
    app->frames(1);
    ASSERT_TRUE(StartupBackdrop::isShown(app->scene()));
    const engine::Renderer* renderer = app->app().runtime().stage<engine::Renderer>();
    ASSERT_NE(renderer, nullptr);
    // The commands are examined before any further frame runs, since lastFrame tells of the latest
    // frame and this test is about the first.
    const engine::UiFrame& first = renderer->lastFrame();
    ASSERT_FALSE(first.commands.empty()) << "the first frame is black";
    // A solid fill counts as soon as one channel is above zero, so a plain black rectangle does
    // not pass for a backdrop.
    const bool coloured = std::any_of(first.commands.begin(), first.commands.end(), [](auto& c) {
        return c.kind == engine::DrawCommand::Kind::Solid &&
               (c.color.r > 0 || c.color.g > 0 || c.color.b > 0);
    });
    EXPECT_TRUE(coloured) << "no backdrop drawn on the first frame";
    const bool named = std::any_of(first.commands.begin(), first.commands.end(), [](auto& c) {
        return c.kind == engine::DrawCommand::Kind::Text && c.text == StartupBackdrop::kGameName;
    });
    EXPECT_TRUE(named) << "the game's name is not on the first frame";

    // No page is current at first, hence the null check. An open page is not enough either: its
    // visual must have loaded, or the backdrop would give way to an empty screen.
    ASSERT_TRUE(app->runUntil([] {
        const UIBase* page = UIManager::mCurOpenUI().get();
        return page != nullptr && page->bShowUILoaded();
    }));
    // One more frame lets the backdrop react to the page that has just finished loading.
    app->frames(1);
    EXPECT_FALSE(StartupBackdrop::isShown(app->scene())) << "the backdrop outstays the first page";
}

TEST_F(StartupWorld, TheTablesRegisterTheFivePagesHiddenAndStartTheMusic) {
    start();
    // The page list fills only after both tables have arrived, so once it is not empty the load
    // count must be back at 0 and both tables must say they are loaded.
    ASSERT_TRUE(app->runUntil([] { return !UIManager::mUIList().empty(); }));
    EXPECT_EQ(GameMain::LoadNum(), 0);
    EXPECT_TRUE(TaskDataConfigDB::Instance().isLoadTable());
    EXPECT_TRUE(TalkDataConfigDB::Instance().isLoadTable());
    EXPECT_EQ(holders(), (std::vector<std::string>{"Page_JoystickTip", "Page_Game", "Page_End",
                                                   "Page_Exit", "Page_Setting"}));
    // The record is held by reference and grows while the app runs, so the wait below sees new
    // entries. That wait is an ASSERT because back() must not be called on an empty record.
    const auto& record = engine::AudioSystem::of(app->app().runtime()).playRecord();
    ASSERT_TRUE(app->runUntil([&] { return !record.empty(); })) << "no music started";
    EXPECT_EQ(record.back().clip, "bgm");
    EXPECT_TRUE(record.back().loop);
    EXPECT_FLOAT_EQ(record.back().volume, 1.0f);
}

// The tables, the UI root and the page templates are local files: each arrives at the end of
// the frame that asked for it, and the title then waits only for the tip page's delayed fade.
TEST_F(StartupWorld, LocalFilesArriveInTheFrameThatAskedForThem) {
    start();
    app->frames(1);
    EXPECT_EQ(GameMain::LoadNum(), 0);
    EXPECT_EQ(holders(), (std::vector<std::string>{"Page_JoystickTip", "Page_Game", "Page_End",
                                                   "Page_Exit", "Page_Setting"}));
    for (const auto& [name, page] : UIManager::_mdicUIUnderRoot()) {
        EXPECT_TRUE(page && page->bShowUILoaded()) << name << " has no visual yet";
    }
    // The page is looked up afresh on each call and may still be null. Tran_Begin is tested before
    // it is used, and both must be active through all their parents, not just switched on
    // themselves.
    const auto titleShown = [] {
        const Page_Game* page = UIManager::_getUIUnderRoot<Page_Game>();
        return page != nullptr && page->sceneObject().activeInHierarchy() && page->Tran_Begin &&
               page->Tran_Begin->activeInHierarchy();
    };
    // Counting starts at 1 for the frame already run above. The limit of 100 ends the loop when
    // the title never shows, and the count then fails the check below.
    int frames = 1;
    while (!titleShown() && frames < 100) {
        app->frames(1);
        ++frames;
    }
    // The delayed call's fixed step comes on frame 2 and the call on frame 3, where the half
    // second (30 frames) of fading out begins.
    EXPECT_EQ(frames, 32);
}

TEST_F(StartupWorld, TheTipPageOpensTheGamePageAndMarksTheFirstRun) {
    start();
    // The flag is checked before the wait because opening the game page clears it; afterwards it
    // must read false.
    ASSERT_TRUE(GameMain::isFirst());
    ASSERT_TRUE(app->runUntil([] { return UIManager::checkTargetUIActive<Page_Game>(); }));
    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_JoystickTip>());
    EXPECT_FALSE(GameMain::isFirst());
    // The mark is also stored in the settings, which is how a later run knows of it. With 0 as the
    // default, a key that was never written fails here.
    EXPECT_EQ(app->app().runtime().settings().getInt("isFirst", 0), 1);
    Page_Game* page = UIManager::_getUIUnderRoot<Page_Game>();
    // The page becomes active before its title does, so the title gets a wait of its own, with
    // Tran_Begin tested for null first.
    ASSERT_TRUE(app->runUntil([&] {
        return page->Tran_Begin && page->Tran_Begin->activeInHierarchy();
    })) << "the title screen never showed";
}

TEST_F(StartupWorld, ATableThatDoesNotLoadIsNamedOnScreen) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& resources)> damage;
        // Tables are listed by their resource path without the .bytes ending, as both the notice
        // and the log write them.
        std::vector<std::string> missing;
    };
    // ASSERT_TRUE needs a function returning void, which this lambda is. A failed write ends the
    // lambda alone: it is recorded, and the row goes on.
    const auto write = [](const fs::path& file, const std::string& text) {
        ASSERT_TRUE(
            engine::FileBytes::writeAtomically(file, std::vector<uint8_t>(text.begin(), text.end()))
                .ok());
    };
    const Case cases[] = {
        {"talk table missing",
         [](const fs::path& r) { fs::remove(r / "Proto_Byte/TalkDataConfig.bytes"); },
         {"Proto_Byte/TalkDataConfig"}},
        {"task table malformed",
         [&](const fs::path& r) { write(r / "Proto_Byte/TaskDataConfig.bytes", "\xff\xff\xff"); },
         {"Proto_Byte/TaskDataConfig"}},
        {"both missing",
         [](const fs::path& r) { fs::remove_all(r / "Proto_Byte"); },
         {"Proto_Byte/TaskDataConfig", "Proto_Byte/TalkDataConfig"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startup_world::resetGame();
        app.reset();
        // The assets left by the row before are removed first, so that a table deleted or broken
        // there does not count against this row.
        fs::remove_all(user.path() / "assets");
        const fs::path assets = copyOfGameData();
        c.damage(assets / "Resources");
        // The capture has to exist before the game starts, or the errors written during loading
        // would be missed.
        engine::LogCapture log;
        start(assets);
        // Half a second beyond the time Launch waits for its tables, so the notice is due by the
        // time its text is read.
        app->app().runFor(Launch::kTableWaitSeconds + 0.5);
        const std::string shown = noticeText();
        EXPECT_NE(shown.find("游戏数据无法加载"), std::string::npos) << shown;
        for (const std::string& table : c.missing) {
            EXPECT_NE(shown.find(table), std::string::npos) << table << " in\n" << shown;
            EXPECT_TRUE(log.contains(table)) << table;
        }
        // The notice has two line breaks besides one for each missing table: 3 for a single table,
        // 4 for both. Naming an intact table as well would add a line and fail here.
        EXPECT_EQ(c.missing.size() + 2, std::count(shown.begin(), shown.end(), '\n'))
            << "only the tables that did not load are named:\n"
            << shown;
        EXPECT_TRUE(UIManager::mUIList().empty()) << "no page starts without its tables";
    }
}

TEST_F(StartupWorld, AGamePageOpensEvenWhenTheTipPageCannotLoad) {
    const fs::path assets = copyOfGameData();
    const fs::path streaming = assets / "StreamingAssets";
    // The page bundle again, without the tip page, and the manifest with its new hash.
    auto entries =
        engine::BundlePacker::entriesOf(fs::path(VORNEX_BUILD_DIR) / "assets/gameui/gameui");
    ASSERT_TRUE(entries.ok()) << entries.error();
    // Only the tip page's template goes. The bundle stays valid and still holds the other pages,
    // so the failure is confined to that one asset.
    std::erase_if(entries.value(),
                  [](const auto& entry) { return entry.first == "Page_JoystickTip.json"; });
    auto archive = engine::BundlePacker::pack(entries.value());
    ASSERT_TRUE(archive.ok());
    ASSERT_TRUE(engine::FileBytes::writeAtomically(streaming / "gameui", archive.value()).ok());
    // The manifest is itself an asset inside a bundle, so it is opened, changed and packed again
    // like any other.
    auto manifestBundle = engine::Bundle::open("StreamingAssets", streaming / "StreamingAssets");
    ASSERT_TRUE(manifestBundle.ok());
    auto manifestAsset = manifestBundle.value()->loadAsset(engine::BundleManifest::kAssetName,
                                                           engine::AssetKind::Manifest, {});
    ASSERT_TRUE(manifestAsset.ok());
    auto manifest = std::dynamic_pointer_cast<engine::BundleManifest>(manifestAsset.value());
    // The hash is taken from the newly packed bytes. With the old one the whole bundle would be
    // refused, and the game page would be lost along with the tip page. The dependencies are read
    // from the existing record before the new one is added.
    manifest->add(
        {"gameui", engine::Sha256::hex(archive.value()), manifest->dependencies("gameui")});
    auto manifestArchive = engine::BundlePacker::packManifest(*manifest);
    ASSERT_TRUE(manifestArchive.ok());
    ASSERT_TRUE(
        engine::FileBytes::writeAtomically(streaming / "StreamingAssets", manifestArchive.value())
            .ok());

    engine::LogCapture log;
    start(assets);
    ASSERT_TRUE(app->runUntil([] { return UIManager::checkTargetUIActive<Page_Game>(); }))
        << "the game page never opened";
    EXPECT_TRUE(log.contains("gameui/Page_JoystickTip"));
    Page_Game* page = UIManager::_getUIUnderRoot<Page_Game>();
    // Being active and having its visual are separate steps for a page, so the visual is waited
    // for on its own.
    EXPECT_TRUE(app->runUntil([&] { return page->bShowUILoaded(); }));
}

// The counterpart of the damaged tables: the same stretch of time passes, and the end of the wait
// alone must not raise a notice.
TEST_F(StartupWorld, TablesThatLoadInTimeShowNoNotice) {
    start();
    app->app().runFor(Launch::kTableWaitSeconds + 0.5);
    EXPECT_EQ(noticeText(), "");
}

TEST_F(StartupWorld, PreloadedTilesWaitInThePool) {
    start();
    ASSERT_TRUE(app->runUntil([] { return !UIManager::mUIList().empty(); }));
    GameMain::PreLoadImgTile();
    // The key appears in the pool only once the tiles have been loaded, and at() below throws for
    // a key that is absent, so the wait must succeed first.
    ASSERT_TRUE(app->runUntil([] { return PoolMgr::Instance().objPool.contains("Img_tile"); }));
    EXPECT_EQ(PoolMgr::Instance().objPool.at("Img_tile").size(), 20u);
    for (const auto& tile : PoolMgr::Instance().objPool.at("Img_tile")) {
        ASSERT_TRUE(tile);
        // The tiles hang under the inactive pool object, so they are inactive in the hierarchy
        // whatever their own switch says.
        EXPECT_EQ(tile->parent(), UIManager::Pool().get());
        EXPECT_FALSE(tile->activeInHierarchy());
    }
}

}  // namespace
