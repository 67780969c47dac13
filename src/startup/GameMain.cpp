/*
 * Starts the game after its two data tables have reported in. LoadData requests both, and each
 * reports to LoadSucc, which counts down the shared counter and runs StartGame once LoadingData()
 * is false. StartGame registers the pages, requests the tip page's template and starts the
 * background music. PreLoadImgTile stands apart from that chain: its callback fills the shared
 * pool with tile clones. missingTables and failedTables tell a caller how the table loads stand.
 */
#include "core/GameMain.h"

#include <any>
#include <memory>

#include "audio/MusicManager.h"
#include "data/TalkDataConfigDB.h"
#include "data/TaskDataConfigDB.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/log/Log.h"
#include "game/Page_End.h"
#include "game/Page_Exit.h"
#include "game/Page_Game.h"
#include "game/Page_JoystickTip.h"
#include "resources/PoolMgr.h"
#include "resources/ResourceLoadManager.h"
#include "settings/Page_Setting.h"
#include "startup/StartupTimings.h"
#include "ui/UIManager.h"

// The start-up operations of GameMain. They register every page and so see every folder of the
// game: they are defined here, at the top, while the flags they share live with the class in
// core/ (core/GameMain.cpp).

namespace {

// The same strings serve as load paths and as the entries that missingTables and failedTables
// return.
constexpr const char* kTaskTable = "Proto_Byte/TaskDataConfig";
constexpr const char* kTalkTable = "Proto_Byte/TalkDataConfig";
constexpr const char* kTipPage = "gameui/Page_JoystickTip";
constexpr const char* kTilePath = "GameUI/Img_tile";
constexpr int kPreloadedTiles = 20;

// The tip page opens the game page when its fades end. Should its template not load, nothing
// would ever open the game page, so the game page opens at once instead.
void onTipTemplate(std::any, eLoadedNotify notify) {
    if (notify == Load_OneSuccessfull) {
        return;
    }
    engine::Log::error(std::string("the tip page ") + kTipPage +
                       " could not be loaded; opening the game page without it");
    UIManager::openUI<Page_Game>();
}

void onTileLoaded(std::any, eLoadedNotify notify) {
    if (notify != Load_OneSuccessfull) {
        return;
    }
    // The slot is read again here rather than carried over from the request, and an empty one
    // leaves the pool unfilled.
    ResourceLoadManager* loader = UIManager::resourceLoadManager().get();
    if (loader == nullptr) {
        return;
    }
    for (int i = 0; i < kPreloadedTiles; ++i) {
        // The cast gives null both for an absent resource and for one of another type; either ends
        // the loop.
        const auto tile =
            std::dynamic_pointer_cast<engine::ObjectTemplate>(loader->getRes(kTilePath));
        if (tile == nullptr) {
            engine::Log::error(std::string(kTilePath) + " is not an object template");
            return;
        }
        std::unique_ptr<engine::SceneObject> clone = tile->clone();
        // The name is set before the push, because the move leaves `clone` empty.
        clone->setName("Img_tile");
        PoolMgr::Instance().pushToPool(std::move(clone));
    }
}

}  // namespace

void GameMain::LoadData() {
    TaskDataConfigDB::Instance().LoadTable(kTaskTable, &GameMain::LoadSucc);
    TalkDataConfigDB::Instance().LoadTable(kTalkTable, &GameMain::LoadSucc);
}

void GameMain::LoadSucc() {
    --LoadNum();
    if (!LoadingData()) {
        // Reached before StartGame, so the time spent registering pages falls after this
        // milestone.
        StartupTimings::reach(StartupTimings::Milestone::TablesLoaded);
        StartGame();
    }
}

void GameMain::StartGame() {
    UIManager::addUIToRoot<Page_JoystickTip>(kTipPage);
    if (ResourceLoadManager* loader = UIManager::resourceLoadManager().get()) {
        loader->requestRes<engine::ObjectTemplate>(kTipPage, engine::AssetKind::Any,
                                                   &onTipTemplate);
    }
    UIManager::addUIToRoot<Page_Game>("gameui/Page_Game");
    UIManager::addUIToRoot<Page_End>("gameui/Page_End");
    UIManager::addUIToRoot<Page_Exit>("gameui/Page_Exit");
    UIManager::addUIToRoot<Page_Setting>("gameui/Page_Setting");
    // The slot is empty when GameStartup::bringUpManagers ran without `needs.music`; the game then
    // starts without background music.
    if (MusicManager* music = UIManager::musicManager().get()) {
        music->PlayBacksound("bgm", true, 1.0f);
    }
    StartupTimings::reach(StartupTimings::Milestone::PagesRegistered);
}

void GameMain::PreLoadImgTile() {
    if (ResourceLoadManager* loader = UIManager::resourceLoadManager().get()) {
        loader->requestRes<engine::ObjectTemplate>(kTilePath, engine::AssetKind::Any,
                                                   &onTileLoaded);
    }
}

// Lists each table that is not loaded, whether it is still loading or has stopped.
std::vector<std::string> GameMain::missingTables() {
    std::vector<std::string> missing;
    if (!TaskDataConfigDB::Instance().isLoadTable()) {
        missing.emplace_back(kTaskTable);
    }
    if (!TalkDataConfigDB::Instance().isLoadTable()) {
        missing.emplace_back(kTalkTable);
    }
    return missing;
}

// Leaves out tables still loading, unlike missingTables: with the task table loaded and the talk
// table under way, missingTables returns the talk path and this returns an empty list.
std::vector<std::string> GameMain::failedTables() {
    std::vector<std::string> failed;
    if (!TaskDataConfigDB::Instance().isLoadTable() && !TaskDataConfigDB::Instance().isLoading()) {
        failed.emplace_back(kTaskTable);
    }
    if (!TalkDataConfigDB::Instance().isLoadTable() && !TalkDataConfigDB::Instance().isLoading()) {
        failed.emplace_back(kTalkTable);
    }
    return failed;
}
